// Per-channel volume of wave output device 0, in percent.
//
// Setting scales a percentage by 327 (100 % is 0x7FBC, a little under half the
// device's range); reading divides by 65,536. A channel set to p % therefore
// reads back as about p / 2. Nothing is cached; a failing device reads as 0.
#pragma once

#include <cstdint>

#include "platform/multimedia/mixer_multimedia.h"

namespace tunebrix::mixer {

using multimedia::Multimedia;

// right × 65,536 + (left AND 0xFFFF) on signed 32-bit integers; callers keep
// right at most 32,767.
std::int32_t MakeVolumeWord(std::int32_t left, std::int32_t right);

// Clamps both percentages to 0..100 in the caller's variables, then sets the
// device; a failing device goes unnoticed.
void SetWaveVolume(Multimedia& multimedia, std::int16_t& left, std::int16_t& right);
std::int32_t GetWaveVolumeLeft(Multimedia& multimedia);
std::int32_t GetWaveVolumeRight(Multimedia& multimedia);

// A channel's reading (GetWaveVolumeLeft/Right) in the scale SetWaveVolume
// takes, to the nearest percent and at most 100. Readings are coarser than
// settings (30 % and 31 % both read 15), so a host that must give back exactly
// what it set remembers it; this serves a volume changed elsewhere.
std::int32_t WaveVolumeSetting(std::int32_t reading);

}  // namespace tunebrix::mixer
