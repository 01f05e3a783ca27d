// What the control tells about an opened file: stream facts and ID3v1 tag,
// for people (a short block of lines) and for programs (JSON).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tunebrix/player_interface.h"

namespace tunebrix::cli {

struct TagTexts {
    std::string title, artist, album, year, comment;
};

struct FileFacts {
    std::string path;
    std::int32_t length_ms = 0;
    std::string time_length;  // "hh:nn:ss" as the control gives it
    std::int32_t frequency = 0;
    std::int32_t bitrate = 0;
    std::int16_t layer = 0;
    std::string stereo_mode;
    bool seekable = false;
    std::optional<TagTexts> tag;  // none when the file has no tag
};

// A tag field as text: the NUL and blank padding of its field dropped.
std::string tag_text(const WideString& field);

// Reads the facts of the file the control has open.
FileFacts read_facts(PlayerInterface& player, const std::string& path);

void print_facts(const FileFacts& facts);
void print_tag(const std::optional<TagTexts>& tag);
nlohmann::ordered_json facts_json(const FileFacts& facts);
nlohmann::ordered_json tag_json(const std::optional<TagTexts>& tag);

}  // namespace tunebrix::cli
