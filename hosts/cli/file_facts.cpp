/*
 * Gathers an opened file's stream facts and ID3v1 fields from the control's getters into a
 * FileFacts, then renders that value either as indented text lines on standard output or as
 * ordered JSON. read_facts must run while the control has the file open; the printing and JSON
 * functions work only on the gathered value.
 */
#include "hosts/cli/file_facts.h"

#include <cstdio>

#include "hosts/cli/play_time.h"
#include "platform/automation/date_time.h"

namespace tunebrix::cli {

using namespace std::string_view_literals;

std::string tag_text(const WideString& field) {
    // The string_view literal keeps the embedded NUL in the set of trimmed characters; as a plain
    // pointer the set would end at it. u"Song\0\0 " keeps "Song"; a field of padding only gives
    // npos and so "".
    const auto end = field.find_last_not_of(u"\0 "sv);
    return narrow_utf8(field.substr(0, end == WideString::npos ? 0 : end + 1));
}

FileFacts read_facts(PlayerInterface& player, const std::string& path) {
    FileFacts facts;
    facts.path = path;
    facts.length_ms = player.get_MP3GetLength();
    facts.time_length = format_time_of_day(player.get_MP3GetTimeLength());
    facts.frequency = player.get_MP3GetFrequency();
    facts.bitrate = player.get_MP3GetBitrate();
    facts.layer = player.get_MP3GetLayer();
    facts.stereo_mode = narrow_utf8(player.get_MP3GetStereoMode());
    facts.seekable = is_true(player.get_MP3Seekable());
    // Without a tag the optional stays empty, which prints as "tag: none" and turns into JSON
    // null.
    if (is_true(player.get_MP3HasTaggedInfo())) {
        facts.tag = TagTexts{tag_text(player.get_MP3Title()), tag_text(player.get_MP3Interpret()),
                             tag_text(player.get_MP3Album()), tag_text(player.get_MP3Year()),
                             tag_text(player.get_MP3Comment())};
    }
    return facts;
}

void print_tag(const std::optional<TagTexts>& tag) {
    if (!tag) {
        std::printf("  tag:       none\n");
        return;
    }
    std::printf(
        "  title:     %s\n  artist:    %s\n  album:     %s\n  year:      %s\n"
        "  comment:   %s\n",
        tag->title.c_str(), tag->artist.c_str(), tag->album.c_str(), tag->year.c_str(),
        tag->comment.c_str());
}

void print_facts(const FileFacts& f) {
    std::printf("%s\n", printable_file_name(f.path).c_str());
    std::printf("  length:    %s (%d ms)\n", format_play_time(f.length_ms).c_str(), f.length_ms);
    // The bitrate is divided by 1000 for the kbit/s label, so 128000 prints as 128; the
    // not-seekable note is added only when it applies.
    std::printf("  stream:    MPEG layer %d, %d Hz, %d kbit/s, %s%s\n", f.layer, f.frequency,
                f.bitrate / 1000, f.stereo_mode.c_str(), f.seekable ? "" : ", not seekable");
    print_tag(f.tag);
}

nlohmann::ordered_json tag_json(const std::optional<TagTexts>& tag) {
    // Null keeps the "tag" key present in facts_json even for untagged files.
    if (!tag) return nullptr;
    return {{"title", tag->title},
            {"artist", tag->artist},
            {"album", tag->album},
            {"year", tag->year},
            {"comment", tag->comment}};
}

nlohmann::ordered_json facts_json(const FileFacts& f) {
    // ordered_json keeps the keys in this order in the output; the path goes through
    // printable_file_name as it does in print_facts.
    return {{"path", printable_file_name(f.path)},
            {"length_ms", f.length_ms},
            {"time_length", f.time_length},
            {"frequency", f.frequency},
            {"bitrate", f.bitrate},
            {"layer", f.layer},
            {"stereo_mode", f.stereo_mode},
            {"seekable", f.seekable},
            {"tag", tag_json(f.tag)}};
}

}  // namespace tunebrix::cli
