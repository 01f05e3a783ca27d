/*
 * Reads an M3U or M3U8 playlist into the local files it names. The file's bytes are kept if they
 * are valid UTF-8 and otherwise read as Latin-1, and a byte-order mark is dropped. Each trimmed
 * line is then either skipped, as a blank line or a '#' comment, or resolved by EntryPath: a file:
 * URL is resolved as a local path, another URL is dropped, and anything else is taken relative to
 * the playlist's folder.
 */
#include "hosts/playlist/playlist.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace tunebrix::hosts {

namespace {

namespace fs = std::filesystem;

bool IsUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives the sequence length: 0xxxxxxx means 1 byte, 110xxxxx 2, 1110xxxx 3
        // and 11110xxx 4; any other lead, such as a stray 10xxxxxx, fails the test, and each byte
        // after the lead must be 10xxxxxx.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 0x2) return false;
        }
        i += length;
    }
    return true;
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            // Each byte from 0x80 up becomes two bytes: 0xE9 gives 0xC3 0xA9.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

std::string DecodeText(std::string bytes) {
    std::string text = IsUtf8(bytes) ? std::move(bytes) : Latin1ToUtf8(bytes);
    // The mark is stripped after decoding, so it is removed only when the file was read as UTF-8.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

std::string_view Trimmed(std::string_view text) {
    // isspace also matches the '\r' that a CRLF file leaves at the end of every line after
    // getline.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

std::string PercentDecoded(std::string_view text) {
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            // "%2F" gives 2 × 16 + 15 = 47, a '/'; a '%' not followed by two hex digits stays as
            // it is.
            decoded += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// The local file of a file: URL ("file:///a", "file://localhost/a",
// "file:/a"); none for one on another host.
std::optional<fs::path> LocalFileOfUrl(std::string_view url) {
    std::string_view rest = url.substr(std::string_view("file:").size());
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        // The size check together with the prefix test makes this a case-insensitive match of the
        // whole host name.
        const bool this_host =
            host.empty() || (host.size() == std::string_view("localhost").size() &&
                             StartsWithNoCase(host, "localhost"));
        if (!this_host) return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/')) return std::nullopt;
    return fs::path(PercentDecoded(rest)).lexically_normal();
}

// None for an entry that names no local file.
std::optional<fs::path> EntryPath(std::string_view entry, const fs::path& folder) {
    if (StartsWithNoCase(entry, "file:")) return LocalFileOfUrl(entry);
    // Another scheme ("http://..."): a stream, not a file.
    if (entry.find("://") != std::string_view::npos) return std::nullopt;
    std::string path(entry);
    // Backslashes become slashes so that entries written with them still resolve; an absolute
    // entry replaces folder in the join.
    std::replace(path.begin(), path.end(), '\\', '/');
    return (folder / path).lexically_normal();
}

}  // namespace

bool IsPlaylist(const fs::path& path) {
    std::string suffix = path.extension().string();
    // The suffix is compared in lower case, so "Mix.M3U" counts as a playlist.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return suffix == ".m3u" || suffix == ".m3u8";
}

std::vector<fs::path> ReadPlaylist(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A playlist that cannot be opened gives no files, just as one without entries does.
    if (!file) return {};
    const std::string text = DecodeText(
        std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    std::error_code error;
    // On failure, absolute gives an empty path, and relative entries then stay relative.
    const fs::path folder = fs::absolute(path, error).parent_path();
    std::vector<fs::path> files;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::string_view entry = Trimmed(line);
        if (entry.empty() || entry.starts_with('#')) continue;
        if (auto entry_path = EntryPath(entry, folder)) files.push_back(std::move(*entry_path));
    }
    return files;
}

}  // namespace tunebrix::hosts
