#include "platform/automation/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tunebrix {

namespace {

struct IconvCloser {
    void operator()(iconv_t* cd) const {
        iconv_close(*cd);
        delete cd;
    }
};
using IconvHandle = std::unique_ptr<iconv_t, IconvCloser>;

IconvHandle open_iconv(const std::string& to, const std::string& from) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("code page " + from + " -> " + to + " is not available");
    }
    return IconvHandle(new iconv_t(cd));
}

// Converts one complete input; returns false when the input is invalid or
// incomplete somewhere.
bool convert_all(iconv_t cd, const char* in, std::size_t in_size, std::string& out) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.assign(in_size * 4 + 16, '\0');
    char* in_ptr = const_cast<char*>(in);
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    const std::size_t result = iconv(cd, &in_ptr, &in_size, &out_ptr, &out_left);
    if (result == static_cast<std::size_t>(-1)) return false;
    if (iconv(cd, nullptr, nullptr, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
        return false;
    }
    out.resize(out.size() - out_left);
    return true;
}

WideString utf16le_bytes_to_wide(const std::string& bytes) {
    WideString wide(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return wide;
}

std::string wide_to_utf16le_bytes(WideStringView wide) {
    std::string bytes(wide.size() * 2, '\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
        bytes[2 * i] = static_cast<char>(wide[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(wide[i] >> 8);
    }
    return bytes;
}

// The wide text split into whole characters (a surrogate pair stays together).
std::vector<WideStringView> characters_of(WideStringView wide) {
    std::vector<WideStringView> chars;
    for (std::size_t i = 0; i < wide.size();) {
        std::size_t n = 1;
        if (wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size() &&
            wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            n = 2;
        }
        chars.push_back(wide.substr(i, n));
        i += n;
    }
    return chars;
}

// A code page number from the environment variable `name`, or `fallback`
// when it is unset or not a number.
unsigned code_page_from_environment(const char* name, unsigned fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*end != '\0' || value == 0 || value > 65535) return fallback;
    return static_cast<unsigned>(value);
}

// Built once and kept for the life of the process; a number the system
// cannot convert falls back to `fallback`.
const CodePage* code_page_for(const char* name, unsigned fallback) {
    try {
        return new CodePage(code_page_from_environment(name, fallback));
    } catch (const std::runtime_error&) {
        return new CodePage(fallback);
    }
}

}  // namespace

const CodePage& CodePage::system() {
    // Linux names are UTF-8 whatever the locale says, as Qt and GLib take them.
    static const CodePage* const instance = code_page_for("TUNEBRIX_CODEPAGE", 65001);
    return *instance;
}

const CodePage& CodePage::tags() {
    static const CodePage* const instance = code_page_for("TUNEBRIX_TAG_CODEPAGE", 1252);
    return *instance;
}

CodePage::CodePage(unsigned number) : number_(number) {
    if (is_utf8()) return;
    iconv_name_ = "CP" + std::to_string(number);
    auto to_wide = open_iconv("UTF-16LE", iconv_name_);
    open_iconv(iconv_name_, "UTF-16LE");  // both directions must exist
    single_byte_ = true;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        std::string out;
        if (convert_all(*to_wide, &byte, 1, out) && out.size() == 2) {
            byte_to_wide_[b] = utf16le_bytes_to_wide(out)[0];
            wide_to_byte_.emplace(byte_to_wide_[b], byte);
            continue;
        }
        // A hole of the code page stands for itself; a lead byte of a
        // multi-byte code page makes the page multi-byte.
        byte_to_wide_[b] = static_cast<char16_t>(b);
        wide_to_byte_.emplace(byte_to_wide_[b], byte);
        const char pair[2] = {byte, 'A'};
        if (convert_all(*to_wide, pair, 2, out)) single_byte_ = false;
    }
}

CodePage::~CodePage() = default;

std::string CodePage::to_ansi(WideStringView wide) const {
    std::string out;
    out.reserve(wide.size());
    if (single_byte_) {
        for (const WideStringView ch : characters_of(wide)) {
            const auto found = ch.size() == 1 ? wide_to_byte_.find(ch[0]) : wide_to_byte_.end();
            out += found != wide_to_byte_.end() ? found->second : '?';
        }
        return out;
    }
    if (is_utf8()) {
        // A stray-byte escape (U+DC80..U+DCFF) is its byte again; any other
        // lone surrogate has no encoding.
        for (const WideStringView ch : characters_of(wide)) {
            const bool lone_surrogate = ch.size() == 1 && ch[0] >= 0xD800 && ch[0] <= 0xDFFF;
            const bool escape = lone_surrogate && ch[0] >= 0xDC80 && ch[0] <= 0xDCFF;
            out += lone_surrogate && !escape ? std::string("?") : narrow_file_name(ch);
        }
        return out;
    }
    auto cd = open_iconv(iconv_name_, "UTF-16LE");
    for (const WideStringView ch : characters_of(wide)) {
        const std::string in = wide_to_utf16le_bytes(ch);
        std::string converted;
        out += convert_all(*cd, in.data(), in.size(), converted) ? converted : std::string("?");
    }
    return out;
}

WideString CodePage::from_ansi(std::string_view ansi) const {
    if (single_byte_) {
        WideString out(ansi.size(), u'\0');
        for (std::size_t i = 0; i < ansi.size(); ++i) {
            out[i] = byte_to_wide_[static_cast<unsigned char>(ansi[i])];
        }
        return out;
    }
    if (is_utf8()) return widen_file_name(ansi);
    auto cd = open_iconv("UTF-16LE", iconv_name_);
    WideString out;
    std::size_t i = 0;
    while (i < ansi.size()) {
        // Longest run that converts; a byte that starts no valid character
        // stands for itself.
        std::size_t n = 1;
        std::string converted;
        bool ok = false;
        for (; n <= 4 && i + n <= ansi.size(); ++n) {
            if (convert_all(*cd, ansi.data() + i, n, converted)) {
                ok = true;
                break;
            }
        }
        if (ok) {
            out += utf16le_bytes_to_wide(converted);
            i += n;
        } else {
            out += static_cast<char16_t>(static_cast<unsigned char>(ansi[i]));
            ++i;
        }
    }
    return out;
}

std::string CodePage::to_ansi_fitting(WideStringView wide, std::size_t max_bytes) const {
    std::string out;
    for (const WideStringView ch : characters_of(wide)) {
        const std::string bytes = to_ansi(ch);
        if (out.size() + bytes.size() > max_bytes) break;
        out += bytes;
    }
    return out;
}

}  // namespace tunebrix
