#include "tags/tag_text.h"

namespace tunebrix::tags {

namespace {

bool has_non_ascii(std::string_view bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

// Where a UTF-8 character starts that the last bytes do not finish (a tagger
// that cut the text at the field's width), or npos.
std::size_t unfinished_character(std::string_view bytes) {
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back ? bytes.size() - back : std::string_view::npos;
    }
    return std::string_view::npos;
}

}  // namespace

WideString DecodeTagText(std::string_view bytes, const CodePage& code_page) {
    // Tag text is no file name: a byte that is not UTF-8 is shown as U+FFFD.
    if (code_page.is_utf8()) return widen_utf8(bytes);
    // NUL padding after the text stays as it is in either reading.
    const std::size_t text_end = bytes.find_last_not_of('\0') + 1;
    std::string_view text = bytes.substr(0, text_end);
    if (const std::size_t cut = unfinished_character(text); cut != std::string_view::npos) {
        text = text.substr(0, cut);
    }
    if (has_non_ascii(text) && is_utf8(text)) {
        return widen_utf8(text) + WideString(bytes.size() - text_end, u'\0');
    }
    return code_page.from_ansi(bytes);
}

EncodedTagText EncodeTagText(WideStringView text, std::size_t width, const CodePage& code_page) {
    EncodedTagText encoded;
    encoded.bytes = code_page.to_ansi_fitting(text, width);
    const WideString held = code_page.from_ansi(encoded.bytes);
    if (text.substr(0, held.size()) == held) {
        encoded.kept = held.size();
        return encoded;
    }
    static const CodePage utf8(65001);
    encoded.bytes = utf8.to_ansi_fitting(text, width);
    encoded.kept = widen_file_name(encoded.bytes).size();
    encoded.in_utf8 = true;
    return encoded;
}

}  // namespace tunebrix::tags
