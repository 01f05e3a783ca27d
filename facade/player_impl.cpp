/*
 * Serves as the control's event sink. It routes the control's reports, reacts when a play finishes
 * or the mode changes, and tells the host's callbacks of tracks, position and length. ReturnError
 * sends a report to the vector a member call installed in `collecting`; failing that, to on_error;
 * failing that, to `unhandled`, for Run to throw afterwards. PlayFinished and PlaymodeChanged ask
 * end_rule whether the play has ended, then call Ended, which clears the play flags and so stops
 * the position timer. Described attaches a kind, a file and a reason to reports 22003, 22007 and
 * 22009.
 */
#include "facade/player_impl.h"

#include "engine/engine_library.h"
#include "facade/reasons/end_problem.h"

namespace tunebrix::detail {

namespace {
// Described explains this code from the control's last end error and the position where the play
// ended.
constexpr std::int32_t kCannotPlay = 22003;
// Both creation codes are explained by the last engine load problem, when one is known.
constexpr std::int32_t kCreationFailed = 22007;
constexpr std::int32_t kCannotCreateEngine = 22009;
}  // namespace

PlayerCore::PlayerCore(std::unique_ptr<Site> new_site)
    : base_directory(std::filesystem::current_path()), site(std::move(new_site)) {}

void PlayerCore::ReturnError(std::int32_t& code, WideString& text) {
    Error error = Described(code, narrow_utf8(text));
    // A member call's own vector comes first, so a report raised inside Guarded is thrown by that
    // call and never reaches on_error.
    if (collecting != nullptr) {
        collecting->push_back(std::move(error));
    } else if (on_error) {
        on_error(error);
    } else {
        // Kept for Run, which throws the first of these after its body returns.
        unhandled.push_back(std::move(error));
    }
}

void PlayerCore::PlayFinished() {
    if (end_rule.PlayFinished()) Ended();
}

void PlayerCore::PlaymodeChanged() {
    expected_mode.reset();  // the control has looked: its mode holds from now
    // Cleared as well, so position() reads the control again instead of answering the range start.
    just_started = false;
    const std::int16_t mode = site->control().get_MP3GetPlayerMode();
    if (on_mode_changed) on_mode_changed(static_cast<PlayMode>(mode));
    // Only when end_rule counts this mode as the end of the play does the player stop and end.
    if (!end_rule.PlaymodeChanged(mode)) return;
    // Back to "stopped", so that the next file opens; what the stop
    // reports belongs to no call.
    {
        std::vector<Error> ignored;
        // Swaps `collecting` to the local vector for this block and restores the previous target
        // when the block closes.
        ReportsTo stop_reports(collecting, &ignored);
        site->control().MP3Stop();
    }
    Ended();
}

Error PlayerCore::Described(std::int32_t code, const std::string& text) {
    if (code == kCannotPlay) {
        const std::int32_t end_error = site->LastEndError();
        reasons::Problem problem = reasons::EndProblem(end_error, site->LastEndPosition());
        // A WAV file that cannot be written is the file concerned; for
        // a lost server, the MP3 that played.
        const bool output = problem.kind == ErrorKind::cannot_write_output;
        // For example, a default errno maps to cannot_write_output and names the WAV path when one
        // is set; ECONNRESET maps to sound_server_lost and names playing_file.
        std::string file = output && !wav_file.empty() ? wav_file : playing_file;
        return Error(code, text, problem.kind, std::move(file), std::move(problem.text));
    }
    if (code == kCreationFailed || code == kCannotCreateEngine) {
        const std::optional<EngineLoadProblem> problem = LastEngineLoadProblem();
        // With no recorded load problem the kind stays engine_unavailable, with no file and no
        // reason.
        if (!problem) return Error(code, text, ErrorKind::engine_unavailable, {}, {});
        return Error(code, text, ErrorKind::engine_unavailable, problem->file, problem->reason);
    }
    // Any other code keeps only its number and text.
    return Error(code, text);
}

void PlayerCore::Ended() {
    ended = true;
    awaiting_end = false;
    paused = false;
    // Runs after the flags are cleared, so awaiting_end is false and the position timer stops.
    FollowPlay();
    if (on_play_finished) on_play_finished();
}

void PlayerCore::LookOnNotice() {
    site->PollOnNotice();
    const std::vector<WideString> started = site->TakeStartedFiles();
    for (const WideString& file : started) {
        if (on_track_changed) on_track_changed(std::filesystem::path(narrow_utf8(file)));
    }
    // The last file that started is the player's file now.
    if (!started.empty()) TellLength();
}

void PlayerCore::TellPosition() {
    // Nothing is told unless a play awaits its end, is not paused, and a callback is set.
    if (!awaiting_end || paused || !on_position) return;
    const std::int32_t position = site->EnginePosition();
    // A negative engine position is skipped rather than told.
    if (position < 0) return;
    // A copy: the callback may set another one.
    const auto tell = on_position;
    try {
        tell(std::chrono::milliseconds(position));
    } catch (...) {
        // Only the first failure is kept until Run rethrows and clears it; later ones are dropped.
        if (!tick_failure) tick_failure = std::current_exception();
    }
}

void PlayerCore::TellLength() {
    if (!on_length_changed) return;
    const auto tell = on_length_changed;
    tell(std::chrono::milliseconds(site->control().get_MP3GetLength()));
}

void PlayerCore::Expect(PlayMode mode) {
    // Records the control's current mode; mode() answers `mode` only while the control still reads
    // that value.
    expected_mode = ExpectedMode{mode, site->control().get_MP3GetPlayerMode()};
    just_started = false;
}

void PlayerCore::ForgetPause() {
    // std::exchange clears paused and returns the old value, so the resuming MP3Pause is sent at
    // most once per pause.
    if (!std::exchange(paused, false)) return;
    Quietly([](PlayerInterface& c) { c.MP3Pause(); });
}

void PlayerCore::StopQuietly() {
    // No play, pause or end since the last stop: no MP3Stop is sent.
    if (!awaiting_end && !paused && !ended) return;
    Quietly([](PlayerInterface& c) { c.MP3Stop(); });
    ForgetPause();
    awaiting_end = false;
    FollowPlay();
}

}  // namespace tunebrix::detail
