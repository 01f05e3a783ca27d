// The status poll, one per tick of tmeMain: the engine's mode, the position
// while it plays, the end of a play and the two events.
#include <algorithm>
#include <cmath>
#include <utility>

#include "control/error_table.h"
#include "control/player_mode.h"
#include "control/tunebrix_player.h"
#include "platform/automation/date_time.h"
#include "platform/automation/numeric.h"

namespace tunebrix {

void TunebrixPlayer::Poll() {
    // A tick arrives from the message loop, where nobody could take a failure:
    // the poll reports nothing and stops at the first failing step.
    try {
        PollOnce();
    } catch (const std::exception&) {
    }
}

void TunebrixPlayer::PollOnce() {
    const std::int16_t mode = static_cast<std::int16_t>(engine().GetPlayerMode());
    state_.MP3GetPlayerMode = mode;
    // Cleared before the handlers run: a play they start belongs to the next poll.
    const bool play_started = std::exchange(state_.PlayStartedSincePoll, false);

    if (mode == kPlaying) {
        std::int32_t position = engine().GetCurrentPos();
        // Just after a start the engine may report a stale or wild value; a
        // position inside the file is kept, however long the file.
        if (position < 0 || position > state_.LengthMs) position = 0;
        state_.MP3GetCurrentPos = position;
        state_.TimePosition = time_of_day_from_milliseconds(position);
        state_.MP3GetSliderPosition =
            state_.LengthMs > 0
                ? round_to_i32(100.0 * (static_cast<double>(position) / state_.LengthMs))
                : 0;
    }

    // A play ends on the first poll below "playing" after one that saw it
    // playing, and also on the first poll that sees "ended" for it: a play
    // that starts and ends between two polls finishes too, also right after
    // another such play, when the poll before read "ended" as well.
    const std::int16_t previous = state_.PreviousPlayerMode;
    const bool unseen_play_ended = mode == kEnded && (previous != kEnded || play_started);
    const bool ended = (previous == kPlaying && mode < kPlaying) || unseen_play_ended;
    if (ended && !is_true(state_.IsPaused)) {
        // The engine tells every queued file that started before it tells the
        // end; a notice taken before this poll read the mode may have missed
        // the last ones, which are counted now, before the play finishes.
        if (!queued_files_.empty()) TakeEngineNotice();
        // Read before Stop: the reason of a failed play, told before the play
        // is reported finished, so that a host waiting for the end knows it
        // failed when the end comes.
        state_.LastEndError = EngineEndError();
        engine().Stop();
        state_.LastEndPositionMs =
            state_.LastEndError != 0 ? std::max(engine().GetCurrentPos(), 0) : 0;
        state_.MP3GetSliderPosition = 0;
        state_.TimePosition = Date{0.0};
        state_.TimeLength = Date{0.0};
        state_.MP3GetCurrentPos = 0;
        if (state_.LastEndError != 0) events_.RaiseReturnError(errors::kCannotPlay);
        events_.RaisePlayFinished();
    }
    // "ended" after "ended" is a change all the same: the mode went through
    // "playing" in between.
    if (mode != previous || unseen_play_ended) events_.RaisePlaymodeChanged();
    state_.PreviousPlayerMode = mode;
}

std::int32_t TunebrixPlayer::EnginePosition() {
    // Asked from a host's timer, where nobody could take a failure.
    try {
        return std::max(engine().GetCurrentPos(), -1);
    } catch (const std::exception&) {
        return -1;
    }
}

std::int32_t TunebrixPlayer::EngineEndError() {
    // An engine without the function has no reason to give; the end is still
    // an end.
    try {
        const std::int32_t error = engine().GetEndError();
        return error > 0 ? error : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace tunebrix
