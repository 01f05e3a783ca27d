#include "playback/poll_reading.h"

#include "engine/engine_enums.h"
#include "platform/automation/numeric.h"

namespace tunebrix::playback {

std::int32_t PositionInFile(std::int32_t position, std::int32_t length_ms) {
    // However long the file, a position inside it is kept.
    return position < 0 || position > length_ms ? 0 : position;
}

std::int32_t SliderPosition(std::int32_t position, std::int32_t length_ms) {
    if (length_ms <= 0) return 0;
    return round_to_i32(100.0 * (static_cast<double>(position) / length_ms));
}

ModeStep ReadModeStep(std::int16_t previous, std::int16_t mode, bool play_started) {
    // A play ends on the first poll below "playing" after one that saw it
    // playing, and also on the first poll that sees "ended" for it: a play
    // that starts and ends between two polls finishes too, also right after
    // another such play, when the poll before read "ended" as well.
    const bool unseen_play_ended = mode == kEnded && (previous != kEnded || play_started);
    const bool ended = (previous == kPlaying && mode < kPlaying) || unseen_play_ended;
    // "ended" after "ended" is a change all the same: the mode went through
    // "playing" in between.
    return {ended, mode != previous || unseen_play_ended};
}

}  // namespace tunebrix::playback
