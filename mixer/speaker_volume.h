// The speaker volume: set on the mixer's speaker line, read from the
// auxiliary master device. The two are different platform objects and are
// not related here.
#pragma once

#include <cstdint>

#include "platform/multimedia/mixer_api.h"
#include "platform/multimedia/mixer_multimedia.h"

namespace tunebrix::mixer {

using multimedia::MixerControlRecord;
using multimedia::Multimedia;

// Clamps `volume` to 0..100, scales it by 655.36 (100 % is 65,536), leaves
// the scaled value in the caller's variable and writes it to the record's
// control, whatever its bounds; the mixer's answer is ignored.
void SetSpeakerVolume(Multimedia& multimedia, std::uint32_t mixer_handle,
                      const MixerControlRecord& record, std::int32_t& volume);

// The average of the channel percentages of the last auxiliary device, in
// index order, whose upper-cased name contains "MAST"; 0 without one.
std::int16_t GetSpeakerVolume(Multimedia& multimedia);

}  // namespace tunebrix::mixer
