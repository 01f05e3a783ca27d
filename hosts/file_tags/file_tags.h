// The ID3v2 tag of an MP3 file and its playing time, as the hosts show them
// (queue, title line, `tunebrix info`). The control's own tag members stay
// ID3v1; this reads what most files carry today.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tunebrix::file_tags {

struct CoverArt {
    std::string mime_type;  // "image/jpeg", "image/png"
    std::vector<unsigned char> data;
};

struct Id3v2Tag {
    int version = 0;  // 2, 3 or 4: the tag's major version
    std::string title;
    std::string artist;
    std::string album;
    std::string year;
    std::string comment;
    std::string genre;
    int track = 0;  // 0: none
    std::optional<CoverArt> cover;
};

struct FileTags {
    std::optional<Id3v2Tag> id3v2;  // empty: the file has no ID3v2 tag
    std::int64_t length_ms = 0;     // 0: TagLib could not read the stream
};

// Never throws; a file TagLib cannot read gives an empty result.
FileTags ReadFileTags(const std::filesystem::path& file);

}  // namespace tunebrix::file_tags
