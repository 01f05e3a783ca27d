// The system ANSI code page: every text the control hands to files, to the
// engine or to the platform's "A" functions is converted here, one place for
// the whole product.
//
// The code page comes from TUNEBRIX_CODEPAGE (a Windows code page number;
// 65001 is UTF-8), read once per process. It defaults to 65001 whatever the
// locale, because Linux file names are UTF-8. Under 65001 a name's stray
// bytes (not UTF-8) travel as the escapes U+DC80..U+DCFF of wide_string.h:
// byte 0xE9 is U+DCE9 in wide text and 0xE9 again in ANSI, so every name on
// disk survives wide -> ANSI -> host path. Under another code page,
// characters it cannot represent become "?" on the way to ANSI; bytes it does
// not define become the code unit of the same value on the way back, as
// Windows does for the holes of 1252.
//
// ID3v1 text has a code page of its own, TUNEBRIX_TAG_CODEPAGE (default 1252,
// what older collections hold), read once per process too.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "tunebrix/wide_string.h"

namespace tunebrix {

class CodePage {
  public:
    // The process's code page, from the environment.
    static const CodePage& system();
    // The code page of ID3v1 text, from the environment.
    static const CodePage& tags();

    // Any code page iconv knows ("CP<n>", or UTF-8 for 65001). Throws
    // std::runtime_error for a number the system cannot convert.
    explicit CodePage(unsigned number);
    ~CodePage();
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    unsigned number() const { return number_; }
    bool is_utf8() const { return number_ == 65001; }
    // True when every character takes one byte (1252 and the like).
    bool is_single_byte() const { return single_byte_; }

    std::string to_ansi(WideStringView wide) const;
    WideString from_ansi(std::string_view ansi) const;
    // True when `wide` comes back from ANSI as it went: no character became
    // "?" (a name that does not is some other file's name).
    bool carries(WideStringView wide) const { return from_ansi(to_ansi(wide)) == wide; }

    // The longest prefix of `wide` whose ANSI form fits in `max_bytes` without
    // splitting a character.
    std::string to_ansi_fitting(WideStringView wide, std::size_t max_bytes) const;

  private:
    unsigned number_;
    bool single_byte_ = false;
    char16_t byte_to_wide_[256] = {};
    std::unordered_map<char16_t, char> wide_to_byte_;
    std::string iconv_name_;
};

// Shorthands for the system code page.
inline std::string to_ansi(WideStringView wide) {
    return CodePage::system().to_ansi(wide);
}
inline WideString from_ansi(std::string_view ansi) {
    return CodePage::system().from_ansi(ansi);
}
inline bool code_page_carries(WideStringView wide) {
    return CodePage::system().carries(wide);
}

}  // namespace tunebrix
