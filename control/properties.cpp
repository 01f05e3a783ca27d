// The property members: read-only status values, and the settable properties
// with their range rules. Every let stores its argument, applies its rule and
// then notifies the container, also when nothing changed; a rule that
// overflows leaves the argument stored and notifies nothing.
#include "control/tunebrix_player.h"
#include "control/type_library.h"
#include "platform/automation/date_time.h"
#include "platform/automation/numeric.h"

namespace tunebrix {

// The notification uses the let's own id from its type-library row. A get and a let of one
// property share that id, so hosts see the change under the id they read with.
void TunebrixPlayer::NotifyChanged(const typelib::Member& let) {
    container_.PropertyChanged(let.id, let.name);
}

std::int32_t TunebrixPlayer::get_MP3GetFrequency() {
    return state_.MP3GetFrequency;
}
std::int32_t TunebrixPlayer::get_MP3GetBitrate() {
    return state_.MP3GetBitrate;
}
std::int16_t TunebrixPlayer::get_MP3GetPlayerMode() {
    return state_.MP3GetPlayerMode;
}
std::int16_t TunebrixPlayer::get_MP3GetLayer() {
    return state_.MP3GetLayer;
}
std::int32_t TunebrixPlayer::get_MP3GetCurrentPos() {
    return state_.MP3GetCurrentPos;
}
std::int32_t TunebrixPlayer::get_MP3GetLength() {
    return state_.MP3GetLength;
}
Date TunebrixPlayer::get_MP3GetTimeLength() {
    return state_.TimeLength;
}
Date TunebrixPlayer::get_MP3GetTimePosition() {
    return state_.TimePosition;
}
std::int32_t TunebrixPlayer::get_MP3GetSliderPosition() {
    return state_.MP3GetSliderPosition;
}
// Any nonzero flag reads as true. InitProperties sets the flag to 0.
VariantBool TunebrixPlayer::get_MP3Seekable() {
    return to_variant_bool(state_.SeekableFlag != 0);
}

// Only the codes 0 to 3 have names. Any other value, negative ones included, reads as "Unknown
// Stereomode", so this get never fails on a code it does not know.
WideString TunebrixPlayer::get_MP3GetStereoMode() {
    switch (state_.MP3GetStereoModeLong) {
        case 0:
            return u"Stereo";
        case 1:
            return u"Joint Stereo";
        case 2:
            return u"Dual Channel";
        case 3:
            return u"Mono";
        default:
            return u"Unknown Stereomode";
    }
}

std::int32_t TunebrixPlayer::get_MP3GetStereoModeLong() {
    return state_.MP3GetStereoModeLong;
}
WideString TunebrixPlayer::get_MP3Title() {
    return state_.MP3Title;
}
WideString TunebrixPlayer::get_MP3Interpret() {
    return state_.MP3Interpret;
}
WideString TunebrixPlayer::get_MP3Album() {
    return state_.MP3Album;
}
WideString TunebrixPlayer::get_MP3Year() {
    return state_.MP3Year;
}
WideString TunebrixPlayer::get_MP3Comment() {
    return state_.MP3Comment;
}
VariantBool TunebrixPlayer::get_MP3IsSpeakerControlAvailable() {
    return state_.MP3IsSpeakerControlAvailable;
}
VariantBool TunebrixPlayer::get_MP3IsPeakmeterAvailable() {
    return state_.MP3IsPeakmeterAvailable;
}
VariantBool TunebrixPlayer::get_MP3HasTaggedInfo() {
    return state_.MP3HasTaggedInfo;
}

// MP3OutputPath has a let only; the table has no get for it. The path is stored unchecked and is
// read at the next MP3Play through playback::OutputPathText.
void TunebrixPlayer::put_MP3OutputPath(WideString New_outPath) {
    state_.MP3OutputPath = std::move(New_outPath);
    NotifyChanged(typelib::property_let("MP3OutputPath"));
}

std::int32_t TunebrixPlayer::get_MP3SetPlayerPriority() {
    return state_.MP3SetPlayerPriority;
}
// No check against the sPriority range is made here. MP3Play converts the value when a play
// starts, so a change made during a play does not reach it.
void TunebrixPlayer::put_MP3SetPlayerPriority(std::int32_t New_SetPlayerPriority) {
    state_.MP3SetPlayerPriority = New_SetPlayerPriority;
    NotifyChanged(typelib::property_let("MP3SetPlayerPriority"));
}

std::int32_t TunebrixPlayer::get_MP3SetOutputDevice() {
    return state_.MP3SetOutputDevice;
}
void TunebrixPlayer::put_MP3SetOutputDevice(std::int32_t New_SetOutputDevice) {
    state_.MP3SetOutputDevice = New_SetOutputDevice;
    NotifyChanged(typelib::property_let("MP3SetOutputDevice"));
}

std::int32_t TunebrixPlayer::get_MP3PlayStartPosition() {
    return state_.MP3PlayStartPosition;
}
// There is no rule here. A start raised to or past a stored stop is kept as given, because only
// the stop's let compares the two.
void TunebrixPlayer::put_MP3PlayStartPosition(std::int32_t New_MP3PlayStartPosition) {
    state_.MP3PlayStartPosition = New_MP3PlayStartPosition;
    NotifyChanged(typelib::property_let("MP3PlayStartPosition"));
}

std::int32_t TunebrixPlayer::get_MP3PlayStopPosition() {
    return state_.MP3PlayStopPosition;
}
void TunebrixPlayer::put_MP3PlayStopPosition(std::int32_t New_MP3PlayStopPosition) {
    state_.MP3PlayStopPosition = New_MP3PlayStopPosition;
    // Only a nonzero stop is checked; zero is kept as given. Example: with start 5000, a stop of
    // 3000 or 5000 is stored as 5001.
    if (New_MP3PlayStopPosition != 0 && state_.MP3PlayStartPosition >= New_MP3PlayStopPosition) {
        state_.MP3PlayStopPosition = checked_add(state_.MP3PlayStartPosition, 1);
    }
    NotifyChanged(typelib::property_let("MP3PlayStopPosition"));
}

Date TunebrixPlayer::get_MP3PlayStartPositionTime() {
    return state_.MP3PlayStartPositionTime;
}
void TunebrixPlayer::put_MP3PlayStartPositionTime(Date New_MP3PlayStartPositionTime) {
    state_.MP3PlayStartPositionTime = New_MP3PlayStartPositionTime;
    // The check is on the day count, so for example -0.5 becomes 0.0, while 0.0 and every positive
    // value are kept.
    if (New_MP3PlayStartPositionTime.days < 0.0) state_.MP3PlayStartPositionTime = Date{0.0};
    NotifyChanged(typelib::property_let("MP3PlayStartPositionTime"));
}

Date TunebrixPlayer::get_MP3PlayStopPositionTime() {
    return state_.MP3PlayStopPositionTime;
}
void TunebrixPlayer::put_MP3PlayStopPositionTime(Date New_MP3PlayStopPositionTime) {
    state_.MP3PlayStopPositionTime = New_MP3PlayStopPositionTime;
    // This follows the same pattern as the millisecond rule. A nonzero stop at or before the start
    // is replaced by add_seconds(start, 1), and a stop of exactly 0.0 days is kept as given.
    if (New_MP3PlayStopPositionTime.days != 0.0 &&
        New_MP3PlayStopPositionTime <= state_.MP3PlayStartPositionTime) {
        state_.MP3PlayStopPositionTime = add_seconds(state_.MP3PlayStartPositionTime, 1);
    }
    NotifyChanged(typelib::property_let("MP3PlayStopPositionTime"));
}

VariantBool TunebrixPlayer::get_MP3PlayLong() {
    return state_.MP3PlayLong;
}
// The flag is stored as given. MP3Play hands it to playback::ChooseRange as in_milliseconds,
// together with both the millisecond pair and the time pair.
void TunebrixPlayer::put_MP3PlayLong(VariantBool New_MP3PlayLong) {
    state_.MP3PlayLong = New_MP3PlayLong;
    NotifyChanged(typelib::property_let("MP3PlayLong"));
}

}  // namespace tunebrix
