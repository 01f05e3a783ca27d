// The output level while a file plays: the peak meter of the mixer's
// wave-output source line, as a percentage of the meter's maximum.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/engine_enums.h"
#include "platform/multimedia/mixer_multimedia.h"

namespace tunebrix::mixer {

using multimedia::Multimedia;

// 0 at once, without asking the mixer, unless `player_mode` is playing.
// Nothing when the line, its meter or the meter's reading cannot be had, or
// the percentage cannot be computed (a maximum of 0, an overflow): the
// caller reports that and answers 0.
std::optional<std::int32_t> GetVolume(Multimedia& multimedia, std::uint32_t mixer_handle,
                                      std::int16_t player_mode);

}  // namespace tunebrix::mixer
