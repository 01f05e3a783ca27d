// The code-page conversions on arbitrary bytes and UTF-16 text.
//
// Input: byte 0 picks the code page and byte 1 a byte budget; the rest is
// read both as ANSI bytes and as UTF-16 code units.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/automation/code_page.h"
#include "tests/fuzz/fuzz_support.h"

namespace tunebrix::fuzz {
namespace {

// Single-byte, multi-byte and UTF-8 pages.
constexpr unsigned kCodePages[] = {1252, 65001, 1250, 1251, 437, 850, 932, 936, 949, 950};

const CodePage& code_page(std::size_t index) {
    static std::unique_ptr<CodePage> pages[std::size(kCodePages)];
    if (!pages[index]) pages[index] = std::make_unique<CodePage>(kCodePages[index]);
    return *pages[index];
}

WideString as_utf16(const std::string& bytes) {
    WideString wide(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return wide;
}

}  // namespace
}  // namespace tunebrix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tunebrix;
    using namespace tunebrix::fuzz;
    if (size < 2) return 0;
    const CodePage& page = code_page(data[0] % std::size(kCodePages));
    const std::size_t budget = data[1];
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

    // ANSI to wide and back: single-byte pages give every byte back, and so
    // does UTF-8, whose stray bytes travel as U+DC80..U+DCFF.
    const WideString wide = page.from_ansi(bytes);
    const std::string back = page.to_ansi(wide);
    if (page.is_single_byte()) {
        FUZZ_CHECK(wide.size() == bytes.size());
        if (page.number() == 1252) FUZZ_CHECK(back == bytes);
    }
    if (page.is_utf8()) FUZZ_CHECK(back == bytes);

    // Any UTF-16, lone surrogates included, converts; the fitting form is the
    // longest whole-character prefix within the budget.
    const WideString text = as_utf16(bytes);
    const std::string ansi = page.to_ansi(text);
    const std::string fitting = page.to_ansi_fitting(text, budget);
    FUZZ_CHECK(fitting.size() <= budget);
    FUZZ_CHECK(ansi.compare(0, fitting.size(), fitting) == 0);
    if (ansi.size() <= budget) FUZZ_CHECK(fitting == ansi);
    return 0;
}
