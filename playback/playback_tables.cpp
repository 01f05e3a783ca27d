#include "playback/playback_tables.h"

#include <array>

#include "control/player_mode.h"

namespace tunebrix::playback {

std::int32_t WindowsThreadPriority(std::int32_t player_priority) {
    // Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical.
    constexpr std::array<std::int32_t, 7> kWindowsPriorities = {-15, -2, -1, 0, 1, 2, 15};
    if (player_priority < 0 ||
        player_priority >= static_cast<std::int32_t>(kWindowsPriorities.size())) {
        return 0;
    }
    return kWindowsPriorities[static_cast<std::size_t>(player_priority)];
}

WideString OutputPathText(std::int32_t output_device, const WideString& output_path) {
    switch (output_device) {
        case kWaveMapper:
        case kDirectSound:
            return u"0";
        case kPcmFile:
            return output_path.empty() ? WideString(u"C:\\MP3toWAV.wav") : output_path;
        default:
            return WideString();
    }
}

}  // namespace tunebrix::playback
