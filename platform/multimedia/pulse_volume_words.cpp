/*
 * Converts between 16-bit levels, two-level volume words and PulseAudio per-channel volumes.
 * word_from_volume folds a channel map into a left and a right level through side_of, and
 * volume_from_word spreads the two levels back over the channels. Both level conversions round to
 * nearest, so a level survives the trip through a volume.
 */
#include "platform/multimedia/pulse_volume_words.h"

#include <algorithm>
#include <cmath>

namespace tunebrix::multimedia {
namespace {

enum class Side { Left, Right, Middle };

// Any position not listed here, such as mono, centre or LFE, counts as Middle.
Side side_of(pa_channel_position_t position) {
    switch (position) {
        case PA_CHANNEL_POSITION_FRONT_LEFT:
        case PA_CHANNEL_POSITION_REAR_LEFT:
        case PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER:
        case PA_CHANNEL_POSITION_SIDE_LEFT:
        case PA_CHANNEL_POSITION_TOP_FRONT_LEFT:
        case PA_CHANNEL_POSITION_TOP_REAR_LEFT:
            return Side::Left;
        case PA_CHANNEL_POSITION_FRONT_RIGHT:
        case PA_CHANNEL_POSITION_REAR_RIGHT:
        case PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER:
        case PA_CHANNEL_POSITION_SIDE_RIGHT:
        case PA_CHANNEL_POSITION_TOP_FRONT_RIGHT:
        case PA_CHANNEL_POSITION_TOP_REAR_RIGHT:
            return Side::Right;
        default:
            return Side::Middle;
    }
}

}  // namespace

pa_volume_t volume_from_level(std::uint32_t level) {
    // Scales by PA_VOLUME_NORM over 0xFFFF and rounds half away from zero: level 0x8000 gives
    // about 32768.5, stored as 32769, and 0xFFFF gives PA_VOLUME_NORM.
    return static_cast<pa_volume_t>(std::lround(level * double{PA_VOLUME_NORM} / 0xFFFF));
}

std::uint32_t level_from_volume(pa_volume_t volume) {
    // Volumes above PA_VOLUME_NORM are clamped to 0xFFFF. Volume 32769 scales back to just under
    // 32768.5, which rounds to 32768, the level it came from.
    return static_cast<std::uint32_t>(
        std::min(std::lround(volume * 65535.0 / PA_VOLUME_NORM), long{0xFFFF}));
}

std::uint32_t word_from_volume(const pa_cvolume& volume, const pa_channel_map& map) {
    pa_volume_t left = PA_VOLUME_MUTED;
    pa_volume_t right = PA_VOLUME_MUTED;
    bool has_left = false;
    bool has_right = false;
    // Only positions present in both the volume and the map are read.
    for (unsigned i = 0; i < volume.channels && i < map.channels; ++i) {
        Side side = side_of(map.map[i]);
        if (side == Side::Left) {
            left = std::max(left, volume.values[i]);
            has_left = true;
        } else if (side == Side::Right) {
            right = std::max(right, volume.values[i]);
            has_right = true;
        }
    }
    // A side with no channel of its own takes the loudest channel of the whole volume, so a mono
    // stream gives both sides its level.
    pa_volume_t loudest = pa_cvolume_max(&volume);
    if (!has_left) left = loudest;
    if (!has_right) right = loudest;
    return level_from_volume(left) | level_from_volume(right) << 16;
}

pa_cvolume volume_from_word(std::uint32_t word, const pa_channel_map& map) {
    pa_volume_t left = volume_from_level(word & 0xFFFF);
    pa_volume_t right = volume_from_level(word >> 16);
    pa_cvolume volume{};
    volume.channels = map.channels;
    for (unsigned i = 0; i < map.channels; ++i) {
        Side side = side_of(map.map[i]);
        // A middle channel gets the integer mean of the two volumes: left 0 and right
        // PA_VOLUME_NORM give half of PA_VOLUME_NORM.
        volume.values[i] = side == Side::Left    ? left
                           : side == Side::Right ? right
                                                 : (left + right) / 2;
    }
    return volume;
}

}  // namespace tunebrix::multimedia
