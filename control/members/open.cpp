// MP3Open: the existence test, the engine's Open, the tag and the stream
// facts, or one 22001 report with the tag texts set to "No information".
#include "control/file_existence.h"
#include "control/tunebrix_player.h"
#include "platform/automation/code_page.h"
#include "platform/automation/date_time.h"
#include "tags/tag_reader.h"

namespace tunebrix {

void TunebrixPlayer::MP3Open(WideString& mp3Path) {
    const std::string ansi_path = to_ansi(mp3Path);
    try {
        bool opened = false;
        if (ExistsAsPlainFile(ansi_path)) {
            // The path travels to the engine as ANSI text and comes back into
            // the caller's variable the same way.
            mp3Path = from_ansi(ansi_path);
            opened = engine().Open(ansi_path.c_str()) != 0;
        }
        if (opened) {
            TakeFileFacts(mp3Path);
            return;
        }
    } catch (const std::exception&) {
        // The failure path below reports every failing step alike.
    }
    for (WideString* text : {&state_.MP3Title, &state_.MP3Interpret, &state_.MP3Album,
                             &state_.MP3Year, &state_.MP3Comment}) {
        *text = tags::kNoInformation;
    }
    events_.RaiseReturnError(errors::kInvalidFile);
}

void TunebrixPlayer::TakeFileFacts(const WideString& mp3Path) {
    const tags::TagFields tag = tags::ReadTag(mp3Path, files());
    state_.MP3Title = tag.title;
    state_.MP3Interpret = tag.interpret;
    state_.MP3Album = tag.album;
    state_.MP3Year = tag.year;
    state_.MP3Comment = tag.comment;
    state_.MP3HasTaggedInfo = tag.has_tag;

    state_.LengthMs = engine().GetLength();
    state_.TimeLength = time_of_day_from_milliseconds(state_.LengthMs);
    state_.MP3GetLength = state_.LengthMs;
    state_.MP3GetFrequency = engine().GetFrequency();
    state_.MP3GetBitrate = engine().GetBitrate();
    state_.MP3GetLayer = static_cast<std::int16_t>(engine().GetLayer());
    state_.MP3GetStereoModeLong = static_cast<std::int16_t>(engine().GetStereoMode());
    state_.SeekableFlag = engine().Seekable();
    state_.IsOpen = VariantBool::True;
}

}  // namespace tunebrix
