// tunebrix::Player: the control in a small C++ class.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tunebrix/error.h"
#include "tunebrix/export.h"
#include "tunebrix/player_interface.h"
#include "tunebrix/variant.h"

namespace tunebrix {

namespace detail {
class Site;
}

/// What the player is doing.
enum class PlayMode : std::int16_t {
    no_engine = -1,  ///< the engine library could not be loaded
    no_file = 0,     ///< nothing is open
    stopped = 1,     ///< a file is open and not playing
    ended = 2,       ///< the play ran to its end
    playing = 3,
    paused = 4,
};

/// The priority of the thread that decodes and plays.
enum class Priority : std::int32_t {
    idle = 0,
    lowest = 1,
    below_normal = 2,
    normal = 3,
    above_normal = 4,
    highest = 5,
    time_critical = 6,
};

/// The five fields of an MP3 file's ID3v1 tag, as UTF-8 text.
struct Tag {
    std::string title;
    std::string artist;
    std::string album;
    std::string year;
    std::string comment;
};

/// How a late-bound call reaches its member.
enum class CallKind { method, property_get, property_put };

/// The control, created when the player is made and destroyed with it.
///
/// Text is UTF-8, times are std::chrono durations. A call the control refuses
/// throws tunebrix::Error with the control's code and text. Events arrive as
/// callbacks on the thread that made the player, while it runs its events:
/// in run_for(), wait_until_ended() or process_events() (a QtPlayerWidget's
/// player runs them on the Qt event loop). Every member is called from that
/// thread.
///
/// Relative paths are taken from the current directory as it was when the
/// player was made.
class TUNEBRIX_API Player {
  public:
    using milliseconds = std::chrono::milliseconds;

    /// Creates the control without a window; throws Error when creation fails.
    Player();
    /// Stops what plays and destroys the control.
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    /// @name Files
    ///@{
    /// Opens an MP3 file, closing the one open before.
    void open(const std::filesystem::path& file);
    /// Closes the open file.
    void close();
    ///@}

    /// @name Facts of the open file
    ///@{
    milliseconds length();
    /// Samples per second.
    std::int32_t frequency();
    /// Kilobits per second.
    std::int32_t bitrate();
    /// The MPEG audio layer: 1, 2 or 3.
    std::int32_t layer();
    /// "Stereo", "Joint stereo", "Dual channel" or "Mono".
    std::string stereo_mode();
    bool seekable();
    ///@}

    /// @name Transport
    ///@{
    /// Plays the range (the whole file when none is set).
    void play();
    /// Pauses a play; play() goes on from there.
    void pause();
    void stop();
    /// Moves the play to `position` from the start of the file.
    void seek(milliseconds position);
    /// What the control saw at its last look (it looks every 350 ms while
    /// events run), or what the last call left.
    PlayMode mode();
    /// Where the play is, from the start of the file.
    milliseconds position();
    /// The position as a percentage of the length, 0 to 100.
    std::int32_t slider_position();
    ///@}

    /// @name Range
    ///@{
    /// Plays from `from` to `to` from now on; `to` of zero plays to the end.
    void set_range(milliseconds from, milliseconds to);
    milliseconds range_start();
    milliseconds range_stop();
    void set_priority(Priority priority);
    Priority priority();
    ///@}

    /// @name Output
    ///@{
    /// Plays to the sound server (the default).
    void output_to_sound();
    /// Plays into a 16-bit PCM WAV file instead, as fast as it decodes.
    void output_to_wav(const std::filesystem::path& wav_file);
    ///@}

    /// @name Tags
    ///@{
    /// The open file's tag; fields the file does not have read "No information".
    Tag tag();
    bool has_tag();
    /// Writes the fields of `tag` into `file`'s tag (each cut to its width).
    void write_tag(const std::filesystem::path& file, const Tag& tag);
    /// Removes `file`'s tag.
    void delete_tag(const std::filesystem::path& file);
    ///@}

    /// @name Volumes and level
    ///@{
    /// The player's own volume, 0 to 100 for each channel.
    void set_wave_volume(std::int32_t left, std::int32_t right);
    std::int32_t wave_volume_left();
    std::int32_t wave_volume_right();
    /// The sound server's volume, 0 to 100.
    void set_speaker_volume(std::int32_t volume);
    std::int32_t speaker_volume();
    bool speaker_volume_available();
    /// The output's peak level now, 0 to 100.
    std::int32_t level();
    bool level_available();
    ///@}

    /// @name Search
    ///@{
    /// The MP3 files below `directory`, found recursively.
    std::vector<std::filesystem::path> find_files(const std::filesystem::path& directory);
    /// Ends a find_files() running on this thread (from a callback) early.
    void cancel_search();
    ///@}

    /// @name Events
    /// Each callback replaces the one set before; an empty function removes it.
    ///@{
    /// A failure raised while events run. Without this callback, the failure
    /// is thrown by the run_for(), wait_until_ended() or process_events() it
    /// was raised in.
    void on_error(std::function<void(const Error&)> callback);
    /// The play ended: by reaching its end, or for a play so short that it
    /// ended between two looks of the control.
    void on_play_finished(std::function<void()> callback);
    /// mode() changed.
    void on_mode_changed(std::function<void(PlayMode)> callback);
    ///@}

    /// @name Running events (for hosts without an event loop)
    ///@{
    /// Runs events until the play has ended or `timeout` has passed; true
    /// when it ended. Returns false at once when no play was started since
    /// the last open(), stop() or close(). A play that ended because its
    /// output failed (a WAV file that could not be written, a sound server
    /// that went away) throws Error 22003 instead (see on_error()), once.
    bool wait_until_ended(milliseconds timeout);
    /// Runs events for `duration`.
    void run_for(milliseconds duration);
    /// Runs the events that are due now, then returns.
    void process_events();
    ///@}

    /// @name The full interface
    ///@{
    /// The control's C++ interface, early bound. Its failures arrive as
    /// AutomationError exceptions and ReturnError reports (which the player
    /// hands to on_error, or throws from its next event run).
    PlayerInterface& control();
    /// The member id of `name` (any case); throws Error 438 when unknown.
    std::int32_t member_id(std::string_view name);
    /// Calls a member by id, with `args` in declared order; by-reference
    /// parameters write their final value back into `args`.
    Variant invoke(std::int32_t member, CallKind kind, std::vector<Variant>& args);
    /// Calls a member by name.
    Variant invoke(std::string_view name, CallKind kind, std::vector<Variant>& args);
    ///@}

  private:
    friend class QtPlayerWidget;
    struct Impl;

    explicit Player(std::unique_ptr<detail::Site> site);

    std::unique_ptr<Impl> impl_;
};

}  // namespace tunebrix
