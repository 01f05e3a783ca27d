// What MP3Play hands the engine for the stored priority and output settings.
#pragma once

#include <cstdint>

#include "tunebrix/wide_string.h"

namespace tunebrix::playback {

// sPriority to the Windows thread priority the engine takes; any value
// outside the enumeration plays at normal priority.
std::int32_t WindowsThreadPriority(std::int32_t player_priority);

// The path text for the output device: "0" for the sound devices, the WAV
// path (or "C:\MP3toWAV.wav" when it is empty) for a PCM file, and nothing for
// any other value, which the engine ignores.
WideString OutputPathText(std::int32_t output_device, const WideString& output_path);

}  // namespace tunebrix::playback
