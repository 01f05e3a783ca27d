// The ID3v2 tag of a file, beside the control's ID3v1 fields in
// `tunebrix info`: read with TagLib, as most files carry their tags today.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "hosts/file_tags/file_tags.h"

namespace tunebrix::cli {

// "  id3v2:     none", or the version and a line per field.
void print_id3v2(const std::optional<file_tags::Id3v2Tag>& tag);
// null, or {version, title, artist, album, year, comment, genre, track,
// cover: null or {mime_type, bytes}}.
nlohmann::ordered_json id3v2_json(const std::optional<file_tags::Id3v2Tag>& tag);

}  // namespace tunebrix::cli
