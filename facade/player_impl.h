// Player::Impl: the control's event sink and what the player keeps beside the
// control. Reports raised inside a member call are collected and thrown by
// that call; reports raised while events run go to on_error, or are thrown by
// the run when it has none. The members of Player are defined by purpose in
// player*.cpp; the sink and the callbacks it tells in player_impl.cpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "facade/end_of_play_rule.h"
#include "facade/site.h"
#include "tunebrix/automation_error.h"
#include "tunebrix/player.h"

namespace tunebrix {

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

struct Player::Impl final : PlayerEvents {
    explicit Impl(std::unique_ptr<detail::Site> new_site);
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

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
    // Last: the control goes before the sink it reports to.
    std::unique_ptr<detail::Site> site;
};

}  // namespace tunebrix
