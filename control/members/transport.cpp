// The transport commands: play (with the stored priority, output and range),
// pause, stop, seek and close. None of them touches the polled fields; the
// poll does.
#include "control/tunebrix_player.h"
#include "platform/automation/code_page.h"
#include "playback/playback_tables.h"

namespace tunebrix {

namespace {

playback::RangeSettings StoredRange(const ControlState& s) {
    return {.length_ms = s.LengthMs,
            .in_milliseconds = is_true(s.MP3PlayLong),
            .start_ms = s.MP3PlayStartPosition,
            .stop_ms = s.MP3PlayStopPosition,
            .start_time = s.MP3PlayStartPositionTime,
            .stop_time = s.MP3PlayStopPositionTime};
}

}  // namespace

void TunebrixPlayer::MP3Play() {
    // A file of less than a millisecond (length 0) plays all the same: its
    // play reaches its end at once and finishes like any other, so a host
    // that waits for PlayFinished is not left waiting.
    if (state_.LengthMs < 0 || !is_true(state_.IsOpen)) return;
    state_.LastEndError = 0;
    state_.LastEndPositionMs = 0;
    try {
        EngineApi& e = engine();
        e.SetPriority(playback::WindowsThreadPriority(state_.MP3SetPlayerPriority));
        const WideString path =
            playback::OutputPathText(state_.MP3SetOutputDevice, state_.MP3OutputPath);
        // A name the code page cannot carry would come out with "?" in it:
        // some other file than the one asked for.
        if (!code_page_carries(path)) {
            events_.RaiseReturnError(errors::kCannotPlay);
            return;
        }
        e.SetOutputDevice(state_.MP3SetOutputDevice, to_ansi(path).c_str());
        const playback::PlayRange range = playback::ChooseRange(StoredRange(state_));
        state_.PlayEndFlag = -1;
        if (e.Play(range.start, range.stop, &state_.PlayEndFlag) != 0) {
            state_.LastEndError = EngineEndError();
            events_.RaiseReturnError(errors::kCannotPlay);
        } else {
            state_.PlayStartedSincePoll = true;
        }
    } catch (const std::exception&) {
        events_.RaiseReturnError(errors::kCannotPlay);
    }
}

void TunebrixPlayer::MP3Pause() {
    if (!is_true(state_.IsOpen)) return;
    try {
        // The flag counts the calls; it does not follow the engine.
        std::int32_t answer = 0;
        if (!is_true(state_.IsPaused)) {
            answer = engine().Pause(0);
            state_.IsPaused = VariantBool::True;
        } else {
            answer = engine().Pause(1);
            state_.IsPaused = VariantBool::False;
        }
        if (answer == 0) events_.RaiseReturnError(errors::kPauseFailed);
    } catch (const std::exception&) {
        events_.RaiseReturnError(errors::kPauseFailed);
    }
}

void TunebrixPlayer::MP3Stop() {
    queued_files_.clear();
    if (!is_true(state_.IsOpen)) return;
    if (engine().Stop() == 0) events_.RaiseReturnError(errors::kStopFailed);
}

void TunebrixPlayer::MP3Seek(std::int32_t& sValue) {
    if (engine().Seek(sValue) == 0) events_.RaiseReturnError(errors::kSeekFailed);
}

void TunebrixPlayer::MP3Close() {
    queued_files_.clear();
    if (is_true(state_.IsOpen)) {
        engine().Stop();
        // A poll that is due runs here, with the host's handlers.
        container_.ProcessPendingMessages();
        if (engine().Close() == 0) events_.RaiseReturnError(errors::kCloseFailed);
    }
    state_.IsOpen = VariantBool::False;
}

}  // namespace tunebrix
