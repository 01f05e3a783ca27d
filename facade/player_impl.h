// Player::Impl: the control's event sink and what the player keeps beside the
// control. Reports raised inside a member call are collected and thrown by
// that call; reports raised while events run go to on_error, or are thrown by
// the run when it has none. The members of Player are defined by purpose in
// player*.cpp; the sink and the callbacks it tells in player_impl.cpp.
//
// The work is done in detail::PlayerCore, which Player::Impl only names: a
// member of a class nested in the exported Player would enter the library's
// export table, one of a type of the library's own stays hidden.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "facade/end_of_play_rule.h"
#include "facade/loop_timer.h"
#include "facade/site.h"
#include "tunebrix/automation_error.h"
#include "tunebrix/player.h"

namespace tunebrix {

namespace detail {

// Sends the control's reports to `target` for as long as it lives.
class ReportsTo {
  public:
    ReportsTo(std::vector<Error>*& slot, std::vector<Error>* target)
        : slot_(slot), outer_(std::exchange(slot, target)) {}
    ~ReportsTo() { slot_ = outer_; }
    ReportsTo(const ReportsTo&) = delete;
    ReportsTo& operator=(const ReportsTo&) = delete;

  private:
    std::vector<Error>*& slot_;
    std::vector<Error>* outer_;
};

struct PlayerCore : PlayerEvents {
    explicit PlayerCore(std::unique_ptr<Site> new_site);
    PlayerCore(const PlayerCore&) = delete;
    PlayerCore& operator=(const PlayerCore&) = delete;

    // ---- PlayerEvents
    void ReturnError(std::int32_t& code, WideString& text) override;
    void PlayFinished() override;
    void PlaymodeChanged() override;

    // The control's report with what the player knows of it: why a play
    // failed and the file it concerns, why the engine could not be had.
    Error Described(std::int32_t code, const std::string& text);

    void Ended();

    // Looks at once when the engine's notice says something happened, and
    // tells of the queued files that started.
    void LookOnNotice();

    // Tells on_position where the engine's play is heard (a tick of the
    // position timer).
    void TellPosition();
    // Tells on_length_changed the length of the player's file.
    void TellLength();
    // The position timer ticks while a play runs and is not paused.
    void FollowPlay() { position_timer.Run(awaiting_end && !paused); }

    // Runs `call` on the control; throws the first report it raised, and
    // turns the control's AutomationError into Error.
    template <typename Call>
    auto Guarded(Call&& call) {
        return Collected([&] { return call(site->control()); });
    }

    template <typename Body>
    auto Collected(Body&& body) {
        std::vector<Error> reports;
        ReportsTo to_this_call(collecting, &reports);
        try {
            if constexpr (std::is_void_v<decltype(body())>) {
                body();
                ThrowFirst(reports);
            } else {
                auto result = body();
                ThrowFirst(reports);
                return result;
            }
        } catch (const AutomationError& error) {
            throw Error(error.number(), error.what());
        }
    }

    // Runs events; the reports raised there that no handler took are thrown
    // after.
    template <typename Body>
    bool Run(Body&& body) {
        ReportsTo to_handler(collecting, nullptr);
        unhandled.clear();
        const bool result = body();
        if (tick_failure) std::rethrow_exception(std::exchange(tick_failure, nullptr));
        ThrowFirst(std::exchange(unhandled, {}));
        return result;
    }

    // Runs `call` on the control; its reports belong to no call of the host's.
    template <typename Call>
    void Quietly(Call&& call) {
        std::vector<Error> ignored;
        ReportsTo to_nowhere(collecting, &ignored);
        try {
            call(site->control());
        } catch (const AutomationError&) {
        }
    }

    // What mode() answers until the control next looks at the engine: a
    // transport call changes the engine at once, the control's mode at its
    // next poll.
    void Expect(PlayMode mode);

    // Ends a pause the way the control counts pauses (every other MP3Pause
    // resumes), after the play has stopped, so that nothing is heard.
    void ForgetPause();

    // Stops what plays or waits paused, before the file changes.
    void StopQuietly();

    static void ThrowFirst(const std::vector<Error>& reports) {
        if (!reports.empty()) throw reports.front();
    }

    WideString Path(const std::filesystem::path& path) const {
        return widen_utf8((base_directory / path).lexically_normal().string());
    }
    std::string HostPath(const std::filesystem::path& path) const {
        return (base_directory / path).lexically_normal().string();
    }

    std::filesystem::path base_directory;
    // The MP3 file open (as the host named it, made absolute) and the WAV
    // file plays go to ("" while they go to the sound server).
    std::string playing_file;
    std::string wav_file;
    std::function<void(const Error&)> on_error;
    std::function<void()> on_play_finished;
    std::function<void(const std::filesystem::path&)> on_track_changed;
    std::function<void(PlayMode)> on_mode_changed;
    std::function<void(std::chrono::milliseconds)> on_position;
    std::function<void(std::chrono::milliseconds)> on_length_changed;
    // What a tick's callback threw, for the run to throw: the message loop
    // the tick comes from cannot carry it.
    std::exception_ptr tick_failure;
    std::vector<Error>* collecting = nullptr;
    std::vector<Error> unhandled;
    EndOfPlayRule end_rule;
    // A play was started and has not ended, been stopped or closed.
    bool awaiting_end = false;
    bool ended = false;
    // The play is paused by pause().
    bool paused = false;
    // A file is open: as the control keeps it, a failed open leaves the one
    // before open.
    bool file_open = false;
    // play() started a play the control has not looked at yet.
    bool just_started = false;
    struct ExpectedMode {
        PlayMode mode;
        std::int16_t control_mode;  // the control's mode when it was expected
    };
    std::optional<ExpectedMode> expected_mode;
    // Each channel's last setting and what the control read right after it.
    struct WaveSetting {
        std::int32_t percent;
        std::int32_t reading;
    };
    std::optional<WaveSetting> wave_left, wave_right;
    // What a channel's volume reads as, on the scale the player sets it in.
    static std::int32_t WavePercent(const std::optional<WaveSetting>& set, std::int32_t reading);
    // After the rest: the control goes before the sink it reports to.
    std::unique_ptr<Site> site;
    // Last, so that it goes before the loop it ticks on.
    LoopTimer position_timer{site->message_loop()};
};

}  // namespace detail

struct Player::Impl final : detail::PlayerCore {
    using PlayerCore::PlayerCore;
};

}  // namespace tunebrix
