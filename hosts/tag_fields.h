// The five ID3v1 tag fields as the hosts offer them, in field-code order: the
// layout's name and width (tags/tag_layout.h) with the control's members that
// read the field of the opened file and write it, and the tag reader's member.
// The command line's options and the player's edit boxes are made from it.
#pragma once

#include <array>
#include <cctype>
#include <string>

#include "tags/tag_layout.h"
#include "tags/tag_reader.h"
#include "tunebrix/player_interface.h"

namespace tunebrix::hosts {

struct HostTagField {
    const tags::TagField& layout;
    WideString (PlayerInterface::*get)();
    void (PlayerInterface::*set)(WideString& mp3_file, WideString& text);
    WideString tags::TagFields::*read;

    // "Title", "Artist", ...: the layout's name as a label.
    std::string label() const {
        std::string text = layout.name;
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        return text;
    }
};

inline const std::array<HostTagField, tags::kTagFields.size()> kHostTagFields{{
    {tags::kTagFields[0], &PlayerInterface::get_MP3Title, &PlayerInterface::MP3SetTitle,
     &tags::TagFields::title},
    {tags::kTagFields[1], &PlayerInterface::get_MP3Interpret, &PlayerInterface::MP3SetInterpret,
     &tags::TagFields::interpret},
    {tags::kTagFields[2], &PlayerInterface::get_MP3Album, &PlayerInterface::MP3SetAlbum,
     &tags::TagFields::album},
    {tags::kTagFields[3], &PlayerInterface::get_MP3Year, &PlayerInterface::MP3SetYear,
     &tags::TagFields::year},
    {tags::kTagFields[4], &PlayerInterface::get_MP3Comment, &PlayerInterface::MP3SetComment,
     &tags::TagFields::comment},
}};

}  // namespace tunebrix::hosts
