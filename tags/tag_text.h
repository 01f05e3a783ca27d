// The text of an ID3v1 field in bytes and back. The tag has no field saying
// how its text is encoded: older taggers wrote the region's code page
// (CodePage::tags(), TUNEBRIX_TAG_CODEPAGE, 1252 unless set), newer ones
// write UTF-8. A field that is valid UTF-8 and holds a non-ASCII byte is
// almost never meant as code page text, so that decides how it is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/automation/code_page.h"
#include "tunebrix/wide_string.h"

namespace tunebrix::tags {

// The field's bytes as text: UTF-8 when they are valid UTF-8 with a non-ASCII
// byte (a last character cut short by the field's end is dropped), else
// decoded with `code_page`.
WideString DecodeTagText(std::string_view bytes, const CodePage& code_page);

struct EncodedTagText {
    std::string bytes;     // at most the field's width
    std::size_t kept = 0;  // how many code units of the text they hold
    bool in_utf8 = false;  // the code page could not hold the text
};

// The bytes to store for `text` in a field of `width` bytes: in `code_page`
// when it holds every character that fits (older players read that), else
// in UTF-8. Either way cut on a character boundary; a character is never
// replaced by "?".
EncodedTagText EncodeTagText(WideStringView text, std::size_t width, const CodePage& code_page);

}  // namespace tunebrix::tags
