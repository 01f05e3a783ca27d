/*
 * Converts between UTF-8 and UTF-16 WideString in two modes. decode_utf8 either replaces each
 * stray byte with U+FFFD or keeps it as an escape unit. walk_code_points turns wide text back into
 * code points and passes each escape unit on as the byte it stands for; narrow_file_name writes
 * that byte back raw and printable_file_name shows it as \xHH. narrow_utf8 writes strict UTF-8,
 * with escapes and other lone surrogates as U+FFFD.
 */
#include "tunebrix/wide_string.h"

#include <cstdint>

namespace tunebrix {

namespace {

// Expects a code point no greater than 0x10FFFF; every caller here replaces lone surrogates with
// U+FFFD before calling.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void append_utf16(WideString& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // Example: U+1F600 less 0x10000 is 0xF600, giving the pair 0xD83D, 0xDE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

}  // namespace

namespace {

// A byte that starts no valid character.
enum class StrayByte {
    Replace,  // U+FFFD; a sequence cut short by the end ends the text
    Escape,   // U+DC80..U+DCFF, one for each byte, so the bytes come back
};

constexpr char16_t kFirstEscape = 0xDC80;

WideString decode_utf8(std::string_view utf8, StrayByte stray) {
    WideString out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    const auto take_stray = [&] {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // Only bytes of 0x80 and above reach here, so escapes stay within U+DC80..U+DCFF: byte
        // 0xE9 becomes U+DCE9.
        out += stray == StrayByte::Escape ? static_cast<char16_t>(kFirstEscape + (byte - 0x80))
                                          : u'\uFFFD';
        ++i;
    };
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            take_stray();
            continue;
        }
        // True when the continuation bytes the lead calls for are not all present.
        if (i + static_cast<std::size_t>(extra) >= utf8.size()) {
            if (stray == StrayByte::Replace) {
                out += u'\uFFFD';  // truncated sequence at the end
                break;
            }
            // In escape mode only the lead is escaped; the bytes after it are examined again as
            // leads.
            take_stray();
            continue;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cont = static_cast<unsigned char>(utf8[i + k]);
            if ((cont & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (cont & 0x3F);
        }
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // Overlong forms (below kMinimum for their length), values past U+10FFFF and encoded
        // surrogates are rejected, so valid input never decodes into the escape range.
        if (!valid || cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // Only the lead byte is consumed: for 0xC3 0x28, the 0xC3 is stray and the 0x28 then
            // decodes as "(".
            take_stray();
            continue;
        }
        append_utf16(out, cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

bool is_escaped_byte(char16_t unit) {
    return unit >= kFirstEscape && unit <= 0xDCFF;
}

// Walks `wide` by code point; a lone escape unit goes to `on_escape`, any
// other lone surrogate counts as U+FFFD.
template <typename OnCodePoint, typename OnEscape>
void walk_code_points(WideStringView wide, OnCodePoint on_code_point, OnEscape on_escape) {
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t cp = wide[i];
        // A pair is taken first, so a low surrogate in the escape range that follows a high
        // surrogate belongs to a character, not to an escaped byte.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (is_escaped_byte(wide[i])) {
            on_escape(static_cast<unsigned char>(0x80 + (wide[i] - kFirstEscape)));
            continue;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        on_code_point(cp);
    }
}

}  // namespace

WideString widen_utf8(std::string_view utf8) {
    return decode_utf8(utf8, StrayByte::Replace);
}

WideString widen_file_name(std::string_view bytes) {
    return decode_utf8(bytes, StrayByte::Escape);
}

bool is_utf8(std::string_view bytes) {
    const WideString wide = widen_file_name(bytes);
    for (const char16_t unit : wide) {
        // Valid UTF-8 never yields an escape unit, so any escape marks a stray byte; empty input
        // counts as UTF-8.
        if (is_escaped_byte(unit)) return false;
    }
    return true;
}

std::string narrow_file_name(WideStringView wide) {
    std::string out;
    out.reserve(wide.size());
    // For text from widen_file_name this returns the original bytes: valid sequences re-encode as
    // they came and each escape becomes its byte again.
    walk_code_points(
        wide, [&](char32_t cp) { append_utf8(out, cp); },
        [&](unsigned char byte) { out += static_cast<char>(byte); });
    return out;
}

std::string printable_file_name(WideStringView wide) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(wide.size());
    walk_code_points(
        wide, [&](char32_t cp) { append_utf8(out, cp); },
        [&](unsigned char byte) {
            // Example: the escape U+DCE9 prints as \xE9, in upper-case hex.
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        });
    return out;
}

std::string printable_file_name(std::string_view host_name) {
    return printable_file_name(widen_file_name(host_name));
}

std::string narrow_utf8(WideStringView wide) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t cp = wide[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        append_utf8(out, cp);
    }
    return out;
}

}  // namespace tunebrix
