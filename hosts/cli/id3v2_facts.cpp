/*
 * Renders an optional ID3v2 tag read beside the ID3v1 fields, as indented lines on standard output
 * or as ordered JSON; a missing tag becomes "none" or null, and the cover picture is reported by
 * type and size only.
 */
#include "hosts/cli/id3v2_facts.h"

#include <cstdio>

namespace tunebrix::cli {

void print_id3v2(const std::optional<file_tags::Id3v2Tag>& tag) {
    if (!tag) {
        std::printf("  id3v2:     none\n");
        return;
    }
    // The tag holds the minor version, so 4 prints as "2.4".
    std::printf("  id3v2:     2.%d\n", tag->version);
    // Name and pointer pairs let one printf line, padded to eight columns, print every text field
    // in turn.
    const std::pair<const char*, const std::string*> fields[] = {
        {"title", &tag->title}, {"artist", &tag->artist},   {"album", &tag->album},
        {"year", &tag->year},   {"comment", &tag->comment}, {"genre", &tag->genre}};
    for (const auto& [name, text] : fields) std::printf("    %-8s %s\n", name, text->c_str());
    // The track line is left out when it is 0 or less, whereas the JSON always carries the number.
    if (tag->track > 0) std::printf("    %-8s %d\n", "track", tag->track);
    if (tag->cover)
        std::printf("    %-8s %s, %zu bytes\n", "cover", tag->cover->mime_type.c_str(),
                    tag->cover->data.size());
}

nlohmann::ordered_json id3v2_json(const std::optional<file_tags::Id3v2Tag>& tag) {
    if (!tag) return nullptr;
    nlohmann::ordered_json cover = nullptr;
    // Only the picture's type and byte count are reported, never its data.
    if (tag->cover)
        cover = {{"mime_type", tag->cover->mime_type}, {"bytes", tag->cover->data.size()}};
    return {{"version", tag->version}, {"title", tag->title}, {"artist", tag->artist},
            {"album", tag->album},     {"year", tag->year},   {"comment", tag->comment},
            {"genre", tag->genre},     {"track", tag->track}, {"cover", cover}};
}

}  // namespace tunebrix::cli
