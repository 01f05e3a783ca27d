// What MP3Play hands the engine for the stored priority, output and range
// settings.
#pragma once

#include <cstdint>

#include "tunebrix/variant.h"
#include "tunebrix/wide_string.h"

namespace tunebrix::playback {

// sPriority to the Windows thread priority the engine takes; any value
// outside the enumeration plays at normal priority.
std::int32_t WindowsThreadPriority(std::int32_t player_priority);

// The path text for the output device: "0" for the sound devices, the WAV
// path (or "C:\MP3toWAV.wav" when it is empty) for a PCM file, and nothing for
// any other value, which the engine ignores.
WideString OutputPathText(std::int32_t output_device, const WideString& output_path);

// The stored range of a play: in milliseconds when `in_milliseconds`
// (MP3PlayLong), else as times of day.
struct RangeSettings {
    std::int32_t length_ms = 0;
    bool in_milliseconds = false;
    std::int32_t start_ms = 0;
    std::int32_t stop_ms = 0;
    Date start_time;
    Date stop_time;
};

struct PlayRange {
    std::int32_t start;
    std::int32_t stop;
};

// The range the engine plays: the stored one, or the whole file when both of
// its ends are 0. The whole file starts at 1 ms: a start of 0 would leave the
// engine's start of the previous play in place, while 1 ms lies in the first
// frame.
PlayRange ChooseRange(const RangeSettings& settings);

}  // namespace tunebrix::playback
