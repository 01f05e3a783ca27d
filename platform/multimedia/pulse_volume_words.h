// Volume words (the left level in the low 16 bits, the right in the high,
// 0..0xFFFF each) and 16-bit levels onto PulseAudio's per-channel volumes and
// back. Levels map 0..0xFFFF onto 0..PA_VOLUME_NORM; the round trip of a
// level is exact.
#pragma once

#include <pulse/pulseaudio.h>

#include <cstdint>

namespace tunebrix::multimedia {

pa_volume_t volume_from_level(std::uint32_t level);
std::uint32_t level_from_volume(pa_volume_t volume);

// Each side is its loudest channel; a stream without sides (mono) gives its
// volume to both.
std::uint32_t word_from_volume(const pa_cvolume& volume, const pa_channel_map& map);

// Sides take their level, channels in the middle (mono, centre, LFE) the
// average of both.
pa_cvolume volume_from_word(std::uint32_t word, const pa_channel_map& map);

}  // namespace tunebrix::multimedia
