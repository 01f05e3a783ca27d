/*
 * Text helpers for the file search: path endings, fixed ANSI name buffers, the MP3 name test, and
 * upper-casing through kernel::upper_case.
 */
#include "search/search_text.h"

#include <cstring>

#include "platform/automation/code_page.h"
#include "platform/kernel/find_pattern.h"

namespace tunebrix::search {

WideString EnsureTrailingBackslash(WideStringView path) {
    WideString result(path);
    // An empty path becomes a lone backslash.
    if (result.empty() || result.back() != u'\\') result += u'\\';
    return result;
}

WideString AnsiBufferToString(const char (&file_name)[260]) {
    // A buffer with no NUL is taken whole, all 260 bytes, so the length never exceeds the array.
    const void* nul = std::memchr(file_name, '\0', sizeof file_name);
    const std::size_t length =
        nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - file_name)
                       : sizeof file_name;
    return from_ansi(std::string_view(file_name, length));
}

bool HasMp3Extension(WideStringView name) {
    constexpr WideStringView kExtension = u".MP3";
    if (name.size() < kExtension.size()) return false;
    const WideStringView tail = name.substr(name.size() - kExtension.size());
    for (std::size_t i = 0; i < kExtension.size(); ++i) {
        // Only the tail is upper-cased, so "song.mp3" and "SONG.Mp3" both match; a name shorter
        // than four characters is refused before this loop.
        if (kernel::upper_case(tail[i]) != kExtension[i]) return false;
    }
    return true;
}

WideString UpperCase(WideStringView text) {
    WideString upper(text);
    for (char16_t& c : upper) c = kernel::upper_case(c);
    return upper;
}

}  // namespace tunebrix::search
