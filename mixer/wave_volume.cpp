/*
 * Sets and reads the left and right levels of wave output device 0, packed into one 32-bit word
 * with left in the low half and right in the high half. Each Get call reads the device afresh.
 */
#include "mixer/wave_volume.h"

#include <algorithm>

#include "mixer/rounding.h"

namespace tunebrix::mixer {
namespace {

constexpr std::uint32_t kWaveDevice = 0;
constexpr std::int16_t kLevelPerPercent = 327;

std::uint32_t read_device_word(Multimedia& multimedia) {
    std::uint32_t word = 0;  // stays 0 when the device fails
    multimedia.waveOutGetVolume(kWaveDevice, &word);
    return word;
}

}  // namespace

std::int32_t MakeVolumeWord(std::int32_t left, std::int32_t right) {
    // Right is at most 32,700 here, so the product stays below 2^31 and the cast back to int32
    // keeps the value.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(right) * 65536u +
                                     static_cast<std::uint32_t>(left & 0xFFFF));
}

void SetWaveVolume(Multimedia& multimedia, std::int16_t& left, std::int16_t& right) {
    left = std::clamp<std::int16_t>(left, 0, 100);
    right = std::clamp<std::int16_t>(right, 0, 100);
    auto left_level = static_cast<std::int16_t>(left * kLevelPerPercent);
    auto right_level = static_cast<std::int16_t>(right * kLevelPerPercent);
    std::int32_t word = MakeVolumeWord(left_level, right_level);
    multimedia.waveOutSetVolume(kWaveDevice, static_cast<std::uint32_t>(word));
}

std::int32_t GetWaveVolumeLeft(Multimedia& multimedia) {
    return level_percent(read_device_word(multimedia) & 0xFFFF);
}

std::int32_t GetWaveVolumeRight(Multimedia& multimedia) {
    return level_percent(read_device_word(multimedia) >> 16);
}

std::int32_t WaveVolumeSetting(std::int32_t reading) {
    const double level = std::clamp(reading, 0, 100) * 65536.0 / 100.0;
    // A reading of 15 gives 9,830.4 / 327 = 30.06, so 30. A reading of 50 gives 100.2, which is
    // capped at 100.
    return std::min(*round_half_even<std::int32_t>(level / kLevelPerPercent), 100);
}

}  // namespace tunebrix::mixer
