/*
 * Reads an MP3 file's ID3v2 tag and stream length through TagLib, with TagLib's diagnostics
 * silenced. ReadFileTags fills FileTags step by step and stops at the first missing piece, so a
 * file with audio but no ID3v2 tag still gives its length. FrontCover picks one picture from the
 * tag's APIC frames.
 */
#include "hosts/file_tags/file_tags.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tdebuglistener.h>

namespace tunebrix::file_tags {

namespace {

std::string utf8(const TagLib::String& text) {
    // Passing true asks TagLib for UTF-8 rather than Latin-1.
    return text.to8Bit(true);
}

// TagLib prints what it finds odd in a file to standard error; a player
// reading a folder of damaged files should not.
class QuietListener final : public TagLib::DebugListener {
  public:
    void printMessage(const TagLib::String&) override {}
};

std::optional<CoverArt> FrontCover(const TagLib::ID3v2::Tag& tag) {
    const TagLib::ID3v2::FrameList& frames = tag.frameListMap()["APIC"];
    const TagLib::ID3v2::AttachedPictureFrame* chosen = nullptr;
    // With frames [back cover, front cover], the back cover is chosen first, then the front cover
    // replaces it and ends the loop; empty pictures are never chosen.
    for (const TagLib::ID3v2::Frame* frame : frames) {
        const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (picture == nullptr || picture->picture().isEmpty()) continue;
        // The front cover when there is one, else the first picture.
        if (chosen == nullptr ||
            picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) {
            chosen = picture;
            if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) break;
        }
    }
    if (chosen == nullptr) return std::nullopt;
    const TagLib::ByteVector& bytes = chosen->picture();
    CoverArt art;
    art.mime_type = utf8(chosen->mimeType());
    art.data.assign(bytes.begin(), bytes.end());
    return art;
}

}  // namespace

FileTags ReadFileTags(const std::filesystem::path& file) {
    // The listener is static because TagLib keeps the pointer process-wide after this call.
    static QuietListener quiet;
    TagLib::setDebugListener(&quiet);
    FileTags result;
    try {
        TagLib::MPEG::File mpeg(file.c_str(), true, TagLib::AudioProperties::Fast);
        if (!mpeg.isValid()) return result;
        if (const TagLib::AudioProperties* audio = mpeg.audioProperties())
            result.length_ms = audio->lengthInMilliseconds();
        if (!mpeg.hasID3v2Tag()) return result;
        const TagLib::ID3v2::Tag& tag = *mpeg.ID3v2Tag();
        Id3v2Tag v2;
        v2.version = static_cast<int>(tag.header()->majorVersion());
        v2.title = utf8(tag.title());
        v2.artist = utf8(tag.artist());
        v2.album = utf8(tag.album());
        // TagLib gives year 0 when the tag has none, and that is shown as empty text.
        v2.year = tag.year() == 0 ? std::string() : std::to_string(tag.year());
        v2.comment = utf8(tag.comment());
        v2.genre = utf8(tag.genre());
        v2.track = static_cast<int>(tag.track());
        v2.cover = FrontCover(tag);
        result.id3v2 = std::move(v2);
    } catch (const std::exception&) {
        // An exception also drops any length already read, so the whole result comes back empty.
        return {};
    }
    return result;
}

}  // namespace tunebrix::file_tags
