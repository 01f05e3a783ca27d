/*
 * Turns stored player settings into the values the engine takes: a priority index into a Windows
 * thread priority, the output device into its path text, and the stored range into start and stop
 * milliseconds.
 */
#include "playback/playback_tables.h"

#include <array>

#include "engine/engine_enums.h"
#include "platform/automation/date_time.h"

namespace tunebrix::playback {

std::int32_t WindowsThreadPriority(std::int32_t player_priority) {
    // Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical.
    constexpr std::array<std::int32_t, 7> kWindowsPriorities = {-15, -2, -1, 0, 1, 2, 15};
    // Indexes 0 to 6 map onto the table, so 6 gives 15; a negative index, or 7 and above, falls
    // back to 0.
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

PlayRange ChooseRange(const RangeSettings& s) {
    const PlayRange whole{1, s.length_ms};
    if (s.in_milliseconds) {
        if (s.start_ms == 0 && s.stop_ms == 0) return whole;
        return {s.start_ms, s.stop_ms};
    }
    // Times of day count as unset only when both are exactly zero days; otherwise each is
    // converted to milliseconds.
    if (s.start_time.days == 0.0 && s.stop_time.days == 0.0) return whole;
    return {milliseconds_of_time_text(s.start_time), milliseconds_of_time_text(s.stop_time)};
}

}  // namespace tunebrix::playback
