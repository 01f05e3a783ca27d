// The tag reader, field writer and eraser on arbitrary file contents, with and
// without a disk that fills up while a tag is appended.
//
// Input: byte 0 picks the field code (-1 to 5), byte 1 the text's length,
// byte 2 the room left on the disk (0: no limit); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/faulty_file_system.h"
#include "tags/tag_layout.h"
#include "tags/tag_reader.h"
#include "tags/tag_writer.h"
#include "tests/fuzz/fuzz_support.h"

namespace tunebrix::fuzz {
namespace {

constexpr std::size_t kHeader = 3;
// Files of this size or less have no search window and are never changed.
constexpr std::size_t kSmallestTaggable = 1001;

// As the writer takes it: a "TAG" inside an APEv2 tag's "APETAGEX" marker is
// no tag (the files this is asked of hold at least a window before it).
bool ends_in_tag(const std::string& file) {
    constexpr std::string_view kApeMarker = "APETAGEX";
    constexpr std::size_t kMarkerInApeMarker = 3;
    if (file.size() < tags::kTagSize + kMarkerInApeMarker) return false;
    const std::size_t tag = file.size() - tags::kTagSize;
    return file.compare(tag, 3, tags::kMarker) == 0 &&
           file.compare(tag - kMarkerInApeMarker, kApeMarker.size(), kApeMarker) != 0;
}

// Letters and digits only: the field reads back exactly what was written.
WideString text_of_length(std::size_t length, const std::string& file) {
    static constexpr char16_t kAlphabet[] =
        u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    WideString text;
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = i < file.size() ? static_cast<unsigned char>(file[i]) : i;
        text += kAlphabet[byte % (sizeof kAlphabet / sizeof kAlphabet[0] - 1)];
    }
    return text;
}

const WideString& field_of(const tags::TagFields& fields, std::int16_t code) {
    switch (code) {
        case 0:
            return fields.title;
        case 1:
            return fields.interpret;
        case 2:
            return fields.album;
        case 3:
            return fields.year;
        default:
            return fields.comment;
    }
}

void check_erased(const tags::TagFields& fields) {
    FUZZ_CHECK(fields.has_tag == VariantBool::True);
    for (std::int16_t code = 0; code < 5; ++code) {
        FUZZ_CHECK(field_of(fields, code) == tags::kNoInformation);
    }
}

}  // namespace
}  // namespace tunebrix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tunebrix;
    using namespace tunebrix::fuzz;
    if (size < kHeader) return 0;
    const auto code = static_cast<std::int16_t>(data[0] % 7) - 1;
    const std::size_t text_length = data[1] % 40;
    const std::size_t room = data[2];
    const std::string before(reinterpret_cast<const char*>(data) + kHeader, size - kHeader);

    static const std::string path = scratch_file("tagged.mp3");
    static const WideString wide_path = widen_utf8(path);
    write_file(path, before);
    kernel::FileSystem& real = kernel::real_file_system();
    const CodePage& code_page = CodePage::tags();

    // Reading never fails on a readable file; a small file is untagged.
    const tags::TagFields read = tags::ReadTag(wide_path, real, code_page);
    if (before.size() < kSmallestTaggable) FUZZ_CHECK(read.has_tag == VariantBool::False);

    WideString text = text_of_length(text_length, before);
    tags::CutToField(code, text, code_page);

    kernel::FaultyFileSystem faulty(real);
    if (room != 0) faulty.faults.disk_capacity = before.size() + room - 1;
    const std::int16_t written = tags::WriteTagField(code, text, wide_path, faulty, code_page);
    const std::string after = read_file(path);

    if (before.size() < kSmallestTaggable) {
        FUZZ_CHECK(written == 1);
        FUZZ_CHECK(after == before);
        FUZZ_CHECK(!tags::DeleteAllTags(wide_path, real));
        FUZZ_CHECK(read_file(path) == before);
        return 0;
    }
    if (written == 1) {
        // Only a tag that did not fit on the disk may fail, and then the file
        // is as it was.
        FUZZ_CHECK(room != 0 && !ends_in_tag(before));
        FUZZ_CHECK(after == before);
    } else {
        FUZZ_CHECK(written == 0);
        const std::size_t audio =
            ends_in_tag(before) ? before.size() - tags::kTagSize : before.size();
        // A blank tag is appended first, even for a code that names no field.
        FUZZ_CHECK(after.size() == audio + tags::kTagSize);
        FUZZ_CHECK(after.compare(0, audio, before, 0, audio) == 0);
        if (tags::field_by_code(code) != nullptr) {
            const tags::TagFields fields = tags::ReadTag(wide_path, real, code_page);
            FUZZ_CHECK(fields.has_tag == VariantBool::True);
            FUZZ_CHECK(field_of(fields, code) ==
                       (text.empty() ? WideString(tags::kNoInformation) : text));
        }
    }

    // Erasing keeps the length and every byte outside the five fields.
    const std::string before_erase = read_file(path);
    FUZZ_CHECK(tags::DeleteAllTags(wide_path, real));
    const std::string erased = read_file(path);
    FUZZ_CHECK(erased.size() == before_erase.size());
    if (ends_in_tag(before_erase)) {
        const std::size_t tag = erased.size() - tags::kTagSize;
        FUZZ_CHECK(erased.compare(0, tag + tags::kTextStart, before_erase, 0,
                                  tag + tags::kTextStart) == 0);
        FUZZ_CHECK(erased.compare(tag + tags::kTextStart, tags::kTextEnd - tags::kTextStart,
                                  std::string(tags::kTextEnd - tags::kTextStart, ' ')) == 0);
        FUZZ_CHECK(erased.compare(tag + tags::kTextEnd, std::string::npos, before_erase,
                                  tag + tags::kTextEnd) == 0);
        check_erased(tags::ReadTag(wide_path, real, code_page));
    } else {
        FUZZ_CHECK(erased == before_erase);
    }
    return 0;
}
