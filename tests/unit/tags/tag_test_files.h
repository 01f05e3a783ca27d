// Scratch files for the tag and file layer tests: a temporary directory, byte
// builders for audio and raw 128-byte tags, and whole-file input and output.
#pragma once

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tags/tag_reader.h"

namespace tunebrix::tags::testing {

// A directory of its own, removed with everything in it.
class ScratchDir {
  public:
    ScratchDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tunebrix-tags-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Bytes that look like audio data and never hold "TAG".
inline std::string audio(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<char>((i * 37 + 11) & 0xFF);
        bytes[i] = b == 'T' ? 'U' : b;
    }
    return bytes;
}

// `text` filled with `fill` up to `width` bytes.
inline std::string padded(std::string text, std::size_t width, char fill = ' ') {
    text.resize(width, fill);
    return text;
}

// A raw ID3v1.1 tag, every text field space-filled, laid out by hand (not
// from the product's table) so that a wrong offset there shows.
inline std::string raw_tag(const std::string& title, const std::string& artist,
                           const std::string& album, const std::string& year,
                           const std::string& comment, unsigned char track = 0,
                           unsigned char genre = 0xFF) {
    std::string tag = "TAG" + padded(title, 30) + padded(artist, 30) + padded(album, 30) +
                      padded(year, 4) + padded(comment, 28);
    tag += '\0';
    tag += static_cast<char>(track);
    tag += static_cast<char>(genre);
    return tag;
}

inline std::string little_endian32(std::uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// An APEv2 tag with header and footer, laid out by hand: each holds
// "APETAGEX", version 2000, the size of the items and footer, the item count
// and flags (bit 31: the tag has a header; bit 29: this is the header).
inline std::string ape_tag(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string body;
    for (const auto& [key, value] : items) {
        body += little_endian32(static_cast<std::uint32_t>(value.size())) + little_endian32(0) +
                key + '\0' + value;
    }
    const auto frame = [&](std::uint32_t flags) {
        return "APETAGEX" + little_endian32(2000) +
               little_endian32(static_cast<std::uint32_t>(body.size() + 32)) +
               little_endian32(static_cast<std::uint32_t>(items.size())) + little_endian32(flags) +
               std::string(8, '\0');
    };
    return frame(0xA0000000u) + body + frame(0x80000000u);
}

// What a setter appends to an untagged file.
inline std::string blank_tag_bytes() {
    return "TAG" + std::string(123, ' ') + '\0' + '\xFF';
}

// `file` with `bytes` written at offset `tag_offset` of the tag that ends it.
inline std::string with_tag_bytes(std::string file, std::size_t tag_offset,
                                  const std::string& bytes) {
    file.replace(file.size() - 128 + tag_offset, bytes.size(), bytes);
    return file;
}

inline std::optional<std::string> dosattrib(const std::string& path) {
    char value[256];
    const ssize_t size = ::getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value);
    if (size < 0) return std::nullopt;
    return std::string(value, static_cast<std::size_t>(size));
}

inline void set_dosattrib(const std::string& path, const std::string& value) {
    if (::setxattr(path.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) != 0) {
        throw std::runtime_error("setxattr failed on " + path);
    }
}

inline mode_t mode_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("stat failed on " + path);
    return st.st_mode & 07777;
}

}  // namespace tunebrix::tags::testing

namespace tunebrix::tags {

// Readable failure messages: the fields as UTF-8, NULs shown as \0.
inline void PrintTo(const TagFields& fields, std::ostream* os) {
    const auto show = [os](const WideString& text) {
        *os << '"';
        for (const char16_t c : text) {
            if (c == u'\0') {
                *os << "\\0";
            } else {
                *os << narrow_utf8(WideStringView(&c, 1));
            }
        }
        *os << '"';
    };
    *os << "{has_tag " << static_cast<int>(fields.has_tag) << ", ";
    show(fields.title);
    *os << ", ";
    show(fields.interpret);
    *os << ", ";
    show(fields.album);
    *os << ", ";
    show(fields.year);
    *os << ", ";
    show(fields.comment);
    *os << "}";
}

}  // namespace tunebrix::tags
