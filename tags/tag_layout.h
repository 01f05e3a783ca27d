// The ID3v1 tag: its 128-byte layout, the five text fields with their field
// codes, and the search window at the end of a file. The reader, the writer
// and the eraser take every offset and width from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tunebrix::tags {

inline constexpr std::size_t kTagSize = 128;
inline constexpr std::string_view kMarker = "TAG";

// The text fields, offsets from the marker's first byte, widths in bytes.
// The field code is the index into the table.
struct TagField {
    std::int16_t code;
    const char* name;
    std::size_t offset;
    std::size_t width;
};

inline constexpr std::array<TagField, 5> kTagFields{{
    {0, "title", 3, 30},
    {1, "artist", 33, 30},
    {2, "album", 63, 30},
    {3, "year", 93, 4},
    // Always 28 bytes: in a tag with a 30-byte comment the last two are not read.
    {4, "comment", 97, 28},
}};

// Offsets 3 to 124: the five fields back to back; the eraser blanks them.
inline constexpr std::size_t kTextStart = 3;
inline constexpr std::size_t kTextEnd = 125;

// The field with this code, or nothing for a code outside 0 to 4.
constexpr const TagField* field_by_code(std::int16_t code) {
    return code >= 0 && code < static_cast<std::int16_t>(kTagFields.size()) ? &kTagFields[code]
                                                                            : nullptr;
}

constexpr bool fields_are_back_to_back() {
    std::size_t next = kTextStart;
    for (std::size_t i = 0; i < kTagFields.size(); ++i) {
        if (kTagFields[i].code != static_cast<std::int16_t>(i) || kTagFields[i].offset != next) {
            return false;
        }
        next += kTagFields[i].width;
    }
    return next == kTextEnd;
}
static_assert(fields_are_back_to_back());

// The tag a setter appends to a file without one: the marker, spaces up to
// offset 125, then 0x00 and 0xFF (no track number, no genre).
inline std::string blank_tag() {
    std::string tag(kTagSize, ' ');
    tag.replace(0, kMarker.size(), kMarker);
    tag[126] = '\0';
    tag[127] = '\xFF';
    return tag;
}

// The search window: the 1000 bytes at file offsets L - 1001 to L - 2 (the
// last byte of the file is never in it). A file of 1000 bytes or fewer has
// none.
inline constexpr std::size_t kWindowSize = 1000;
inline constexpr std::uint64_t window_start(std::uint64_t file_length) {
    return file_length - kWindowSize - 1;
}
inline constexpr bool has_window(std::uint64_t file_length) {
    return file_length > kWindowSize;
}

// A tag that ends the file has its marker at this window index.
inline constexpr std::size_t kEndTagIndex = kWindowSize + 1 - kTagSize;
static_assert(kEndTagIndex == 873);

}  // namespace tunebrix::tags
