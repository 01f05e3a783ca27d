// The status poll, one per tick of tmeMain: the engine's mode, the position
// while it plays, the end of a play and the two events.
#include <algorithm>
#include <utility>

#include "control/error_table.h"
#include "control/player_mode.h"
#include "control/tunebrix_player.h"
#include "platform/automation/date_time.h"
#include "playback/poll_reading.h"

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
        const std::int32_t position =
            playback::PositionInFile(engine().GetCurrentPos(), state_.LengthMs);
        state_.MP3GetCurrentPos = position;
        state_.TimePosition = time_of_day_from_milliseconds(position);
        state_.MP3GetSliderPosition = playback::SliderPosition(position, state_.LengthMs);
    }

    const playback::ModeStep step =
        playback::ReadModeStep(state_.PreviousPlayerMode, mode, play_started);
    if (step.play_ended && !is_true(state_.IsPaused)) {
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
    if (step.mode_changed) events_.RaisePlaymodeChanged();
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
