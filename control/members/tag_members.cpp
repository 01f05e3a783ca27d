// The control's tag members: five field setters and the eraser.
#include "control/tunebrix_player.h"
#include "tags/tag_writer.h"

namespace tunebrix {

namespace {
// These codes are passed unchanged to tags::CutToField and tags::WriteTagField, so changing a
// value changes which field those calls work on.
enum FieldCode : std::int16_t { kTitle = 0, kInterpret = 1, kAlbum = 2, kYear = 3, kComment = 4 };
}

// The text is cut in place before the write, so the caller's by-reference argument comes back as
// CutToField left it. A write answer above zero raises kCannotSetTag; zero or below raises
// nothing.
void TunebrixPlayer::SetTagField(std::int16_t field_code, const WideString& mp3File,
                                 WideString& text) {
    tags::CutToField(field_code, text);
    if (tags::WriteTagField(field_code, text, mp3File, files()) > 0) {
        events_.RaiseReturnError(errors::kCannotSetTag);
    }
}

void TunebrixPlayer::MP3SetTitle(WideString& mp3File, WideString& title) {
    SetTagField(kTitle, mp3File, title);
}
void TunebrixPlayer::MP3SetInterpret(WideString& mp3File, WideString& interpret) {
    SetTagField(kInterpret, mp3File, interpret);
}
void TunebrixPlayer::MP3SetAlbum(WideString& mp3File, WideString& album) {
    SetTagField(kAlbum, mp3File, album);
}
void TunebrixPlayer::MP3SetYear(WideString& mp3File, WideString& year) {
    SetTagField(kYear, mp3File, year);
}
void TunebrixPlayer::MP3SetComment(WideString& mp3File, WideString& comment) {
    SetTagField(kComment, mp3File, comment);
}

void TunebrixPlayer::MP3DeleteAllTags(WideString& mp3File) {
    // Here success is a true answer, unlike the write's count above, and only false raises
    // kCannotDeleteTags.
    if (!tags::DeleteAllTags(mp3File, files())) events_.RaiseReturnError(errors::kCannotDeleteTags);
}

}  // namespace tunebrix
