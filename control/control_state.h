// ControlState: every datum of one control instance, in one record. Field
// names are the control's vocabulary; every part of the control works on them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/multimedia/mixer_api.h"
#include "search/search_state.h"
#include "tunebrix/variant.h"

namespace tunebrix {

struct ControlState {
    std::int16_t MP3GetPlayerMode = 0;
    std::int16_t MP3GetLayer = 0;
    std::int16_t MP3GetStereoModeLong = 0;
    std::int32_t SeekableFlag = 0;
    std::int32_t MP3GetSliderPosition = 0;
    std::int32_t MP3GetFrequency = 0;
    std::int32_t MP3GetBitrate = 0;
    std::int32_t MP3GetCurrentPos = 0;
    std::int32_t MP3GetLength = 0;
    std::int32_t MP3PlayStartPosition = 0;
    std::int32_t MP3PlayStopPosition = 0;
    Date MP3PlayStartPositionTime;
    Date MP3PlayStopPositionTime;
    Date TimeLength;
    Date TimePosition;
    WideString MP3Title;
    WideString MP3Interpret;
    WideString MP3Album;
    WideString MP3Comment;
    WideString MP3Year;
    WideString MP3OutputPath;
    VariantBool MP3IsSpeakerControlAvailable = VariantBool::False;
    VariantBool MP3IsPeakmeterAvailable = VariantBool::False;
    VariantBool MP3HasTaggedInfo = VariantBool::False;
    VariantBool MP3PlayLong = VariantBool::False;
    std::int32_t MP3SetPlayerPriority = 0;
    std::int32_t MP3SetOutputDevice = 0;
    std::int32_t LengthMs = 0;
    std::uint32_t MixerHandle = 0;
    multimedia::MixerControlRecord SpeakerVolumeControl{};
    VariantBool IsOpen = VariantBool::False;
    VariantBool IsPaused = VariantBool::False;
    // The engine's play thread writes this flag's low byte; the control only
    // hands out its address, so the record must not move while a play runs.
    std::int16_t PlayEndFlag = 0;
    VariantBool CancelRequested = VariantBool::False;
    std::vector<WideString> DriveRoots;
    std::int16_t PreviousPlayerMode = 0;
    // MP3Play has started a play since the last poll: an "ended" that poll
    // reads is that play's end, also after a poll that read "ended" too.
    bool PlayStartedSincePoll = false;
    // Why the last play failed, as the engine tells it (GetEndError): an errno
    // value or TUNEBRIX_END_SAME_FILE; 0 when it did not fail. Hosts read it
    // after a 22003 to say why.
    std::int32_t LastEndError = 0;
    // Where that play was when it failed, in milliseconds (the engine keeps
    // the position past the Stop); 0 when it did not fail.
    std::int32_t LastEndPositionMs = 0;
    search::SearchState SearchState{};
};

}  // namespace tunebrix
