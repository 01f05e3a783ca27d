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

/// The Tunebrix control and its C++ facade, tunebrix::Player.
namespace tunebrix {

namespace detail {
class Site;
}

/// What the player is doing (Player::mode()).
enum class PlayMode : std::int16_t {
    no_engine = -1,  ///< the engine library could not be loaded
    no_file = 0,     ///< nothing is open
    stopped = 1,     ///< a file is open and not playing
    ended = 2,       ///< the play ran to its end
    playing = 3,     ///< a play runs
    paused = 4,      ///< a play is paused
};

/// The priority of the engine's thread that decodes and plays
/// (Player::set_priority()): a nice value relative to the process's own, or
/// the idle scheduling class. A nice value the process may not take (below
/// its own, without the privilege) leaves the thread's as it was.
enum class Priority : std::int32_t {
    idle = 0,           ///< the idle scheduling class: runs when nothing else does
    lowest = 1,         ///< nice +10
    below_normal = 2,   ///< nice +5
    normal = 3,         ///< the process's nice value (the default)
    above_normal = 4,   ///< nice -5
    highest = 5,        ///< nice -10
    time_critical = 6,  ///< nice -20
};

/// The five fields of an MP3 file's ID3v1 tag, as UTF-8 text.
struct Tag {
    std::string title;    ///< up to 30 bytes in the file
    std::string artist;   ///< up to 30 bytes in the file
    std::string album;    ///< up to 30 bytes in the file
    std::string year;     ///< up to 4 bytes in the file
    std::string comment;  ///< up to 30 bytes in the file
};

/// How a late-bound call (Player::invoke()) reaches its member.
enum class CallKind {
    method,        ///< calls a method
    property_get,  ///< reads a property
    property_put,  ///< sets a property (its value is the last argument)
};

/// The control, created when the player is made and destroyed with it.
///
/// Text is UTF-8, times are std::chrono durations. A call the control refuses
/// throws tunebrix::Error with the control's code and text. The codes each
/// member's page names are the ones its own work raises; any member that calls
/// the control may also throw Error when the control itself fails (an engine
/// that could not be loaded, for instance).
///
/// <b>Thread.</b> Every member is called from the thread that made the
/// player. Events arrive as callbacks on that thread, while it runs its
/// events: in run_for(), wait_until_ended() or process_events() (a
/// QtPlayerWidget's player runs them on the Qt event loop). The engine decodes
/// and plays on a thread of its own.
///
/// <b>Position and length.</b> position() and length() answer what the
/// control last saw; a host that shows the play's progress sets
/// on_position(), told at an interval the host chooses, and
/// on_length_changed(), told when the player's file changes.
///
/// <b>Many players.</b> Each player has a player of its own in the engine:
/// any number of them, on one thread or on several (each used from the thread
/// that made it), open, play and convert at once without seeing each other's
/// file, mode or position, and destroying one leaves the others working.
///
/// Relative paths are taken from the current directory as it was when the
/// player was made.
class TUNEBRIX_API Player {
  public:
    /// Times and lengths, from the start of the file.
    using milliseconds = std::chrono::milliseconds;

    /// Creates the control without a window, with the engine deployed and
    /// loaded.
    /// @throws Error 22007 when the engine cannot be deployed or loaded
    Player();
    /// Stops what plays and destroys the control; the engine shuts down
    /// (for every player of the process).
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    /// @name Files
    //@{
    /// Opens an MP3 file, closing the one open before (a play of it stops
    /// first), and reads its facts and its tag.
    /// @param file the MP3 file; relative to the directory the player was made in
    /// @throws Error 22001 when the file is missing or holds no MPEG audio
    void open(const std::filesystem::path& file);
    /// Queues an MP3 file to follow the play: it plays whole after the play
    /// that runs (or, with a file open and stopped, after the next play()) and
    /// the files queued before it. A file of the same sample rate and channel
    /// count follows in the same output stream with no sample added or lost;
    /// on the sound server one of another format plays on in a new stream,
    /// while a WAV output (output_to_wav()) ends the play before it. When the
    /// file starts to be heard, on_track_changed() and on_length_changed() are
    /// called;
    /// wait_until_ended() and on_play_finished() see the end of the last
    /// file. stop(), close() and open() clear the queue.
    /// @param file the MP3 file; relative to the directory the player was made in
    /// @return false when it was not queued: no file is open, the play has
    ///         ended, or the file is missing or holds no MPEG audio
    bool queue(const std::filesystem::path& file);
    /// Stops what plays and closes the open file; with nothing open, does
    /// nothing.
    /// @throws Error 22006 when the engine fails to close an open file
    void close();
    //@}

    /// @name Facts of the open file
    /// Read when the file was opened; after a failed open(), what the last
    /// file that opened gave.
    //@{
    /// The length of the open file.
    /// @return the length; zero before any file was opened
    milliseconds length();
    /// The sampling frequency of the open file.
    /// @return samples per second (44100, for instance)
    std::int32_t frequency();
    /// The bit rate of the open file.
    /// @return kilobits per second, rounded (the average of a variable bit
    ///         rate file)
    std::int32_t bitrate();
    /// The MPEG audio layer of the open file.
    /// @return 1, 2 or 3
    std::int32_t layer();
    /// The channel mode of the open file.
    /// @return "Stereo", "Joint Stereo", "Dual Channel" or "Mono"
    std::string stereo_mode();
    /// Whether the play of the open file can be moved with seek().
    /// @return true for a file the engine can seek in
    bool seekable();
    //@}

    /// @name Transport
    //@{
    /// Plays the range (the whole file when none is set); after pause(),
    /// goes on from where the play was paused. With no file open, does
    /// nothing. The sound goes where output_to_sound() or output_to_wav()
    /// chose; the engine plays on its own thread and this call returns at once.
    /// @throws Error 22003 when the output cannot be opened or the play
    ///         cannot start
    void play();
    /// Pauses a play; play() goes on from there. Does nothing when no play
    /// runs or it is paused already.
    /// @throws Error 22002 when the engine refuses to pause
    void pause();
    /// Stops the play; the next play() starts at the range's start. With no
    /// play running or paused (none started, or it has ended), does nothing.
    /// @throws Error 22004 when the engine refuses to stop a running play
    void stop();
    /// Moves the play to `position` from the start of the file.
    /// @param position where the play goes on; negative values count as zero
    /// @throws Error 22005 when no play runs or is paused (a stopped player
    /// has nowhere to move: set_range() chooses where the next play starts)
    void seek(milliseconds position);
    /// The mode: the last transport call's result at once (playing after
    /// play(), paused after pause(), stopped after stop()), then what the
    /// control saw at its last look (it looks every 350 ms while events run).
    /// @return the mode
    PlayMode mode();
    /// Where the play is, from the start of the file; a play just started is
    /// at its range's start until the control first looks at it. Follows the
    /// play only while events run (the control's look every 350 ms);
    /// on_position() tells it as often as the host chooses.
    /// @return the position at the control's last look
    milliseconds position();
    /// The position as a percentage of the length, at the control's last look.
    /// @return 0 to 100
    std::int32_t slider_position();
    //@}

    /// @name Range
    //@{
    /// Plays from `from` to `to` from now on (the play that runs keeps its
    /// range); both zero plays the whole file.
    /// @param from where the next plays start; negative values count as zero
    /// @param to where they end; zero plays to the end of the file
    void set_range(milliseconds from, milliseconds to);
    /// The start of the range set_range() set.
    /// @return the start; zero when none is set
    milliseconds range_start();
    /// The end of the range set_range() set.
    /// @return the end; zero for the end of the file
    milliseconds range_stop();
    /// The priority of the engine's play thread, taken at each play().
    /// @param priority the priority; normal by default
    void set_priority(Priority priority);
    /// The priority set_priority() set.
    /// @return the priority
    Priority priority();
    //@}

    /// @name Output
    //@{
    /// Plays to the sound server (the default), from the next play() on.
    void output_to_sound();
    /// Plays into a 16-bit PCM WAV file instead, from the next play() on, as
    /// fast as the engine decodes. The file is replaced at each play().
    /// @param wav_file the WAV file; relative to the directory the player was
    ///        made in
    void output_to_wav(const std::filesystem::path& wav_file);
    //@}

    /// @name Tags
    //@{
    /// The open file's ID3v1 tag, as it was when the file was opened.
    /// @return each field as trimmed text (no padding); a field the file does
    ///         not have, or a file without a tag, gives empty fields
    Tag tag();
    /// Whether the open file has an ID3v1 tag.
    /// @return true when it had one when it was opened
    bool has_tag();
    /// Writes the fields of `tag` into `file`'s ID3v1 tag, adding a blank tag
    /// first when the file has none. Each field is cut to its width in the
    /// system code page (whole characters). `file` need not be the open file;
    /// the open file's tag() does not change until it is opened again.
    /// @param file the MP3 file; relative to the directory the player was made in
    /// @param tag the five fields
    /// @throws Error 22011 when a field cannot be written
    void write_tag(const std::filesystem::path& file, const Tag& tag);
    /// Blanks the five fields of `file`'s ID3v1 tag (the tag stays, empty).
    /// @param file the MP3 file; relative to the directory the player was made in
    /// @throws Error 22010 when the tag cannot be written
    void delete_tag(const std::filesystem::path& file);
    //@}

    /// @name Volumes and level
    //@{
    /// Sets the player's own volume for each channel. It applies to this
    /// process's sound only.
    /// @param left the left channel, 0 to 100 (values outside are clamped)
    /// @param right the right channel, 0 to 100 (values outside are clamped)
    void set_wave_volume(std::int32_t left, std::int32_t right);
    /// The left channel's volume, on the scale set_wave_volume() takes.
    /// @return what set_wave_volume() set, or the nearest percentage of a
    ///         volume changed elsewhere
    std::int32_t wave_volume_left();
    /// The right channel's volume, as wave_volume_left().
    /// @return 0 to 100
    std::int32_t wave_volume_right();
    /// Sets the volume of the whole system output, the sound server's default
    /// sink: every program's sound changes with it.
    /// @param volume 0 to 100 (values outside are clamped); when the volume
    ///        cannot be set, nothing changes and nothing is reported
    void set_speaker_volume(std::int32_t volume);
    /// The volume of the system output.
    /// @return 0 to 100; 0 when the sound server has no output to read
    std::int32_t speaker_volume();
    /// Whether the control found the system output's volume control when it
    /// was created.
    /// @return true when set_speaker_volume() has a control to set
    bool speaker_volume_available();
    /// The output's peak level now, while a play runs.
    /// @return 0 to 100; 0 at once when no play runs
    /// @throws Error 22008 when the level cannot be read while a play runs
    std::int32_t level();
    /// Whether the control found a peak meter on the output when it was
    /// created.
    /// @return true when level() has a meter to read
    bool level_available();
    //@}

    /// @name Search
    //@{
    /// The MP3 files below `directory`, found recursively (names ending in
    /// ".mp3" in any case). It runs the player's events before it enters each
    /// folder, so callbacks may run inside it.
    /// @param directory where to look; relative to the directory the player
    ///        was made in
    /// @return the files found, in the order the search met them
    /// @throws Error 76 "Path not found" when `directory` is no directory
    std::vector<std::filesystem::path> find_files(const std::filesystem::path& directory);
    /// Ends a find_files() running on this thread (from a callback) early;
    /// it returns what it found until then. With no search running, the next
    /// find_files() is the one cancelled: it finds nothing.
    void cancel_search();
    //@}

    /// @name Events
    /// Each callback replaces the one set before; an empty function removes
    /// it. Callbacks run on the player's thread while events run (and
    /// on_length_changed() also from open()); they may call the player's
    /// members.
    //@{
    /// Sets the callback for a failure raised while events run.
    /// @param callback called with the failure. Without this callback, the
    ///        failure is thrown by the run_for(), wait_until_ended() or
    ///        process_events() it was raised in.
    void on_error(std::function<void(const Error&)> callback);
    /// Sets the callback for the end of a play, seen at one of the control's
    /// looks: the play reached the end of its range (also a play so short that
    /// it ended between two looks), or a play the control had seen playing was
    /// stopped by stop(), close() or open(). A paused play that is stopped
    /// does not call it.
    /// @param callback called once per play that ended
    void on_play_finished(std::function<void()> callback);
    /// Sets the callback for a change of the control's mode, seen at one of
    /// its looks (every 350 ms while events run).
    /// @param callback called with the new mode
    void on_mode_changed(std::function<void(PlayMode)> callback);
    /// Sets the callback for a queued file (queue()) that has started to be
    /// heard: from then on it is the player's file (length(), position(), the
    /// tag and the facts are its own).
    /// @param callback called with the file's path, as queue() was given it
    ///        made absolute
    void on_track_changed(std::function<void(const std::filesystem::path&)> callback);
    /// Sets the callback for the play's position, told every `interval` while
    /// a play runs: from play() until the play is paused, stopped or closed
    /// or has ended (a resumed play is told again). A timer of the player's
    /// events reads where the engine's play is heard at each tick, so the
    /// callback follows the play more closely than position(). Ticks come
    /// only while events run, and a tick that falls due while the thread is
    /// busy is skipped, not queued up. An exception the callback throws is
    /// thrown by the run_for(), wait_until_ended() or process_events() that
    /// ran the tick, which returns at once (on a Qt event loop, by the next
    /// of them).
    /// @param interval how often to tell it; less than 1 ms counts as 1 ms
    /// @param callback called with the position from the start of the file
    ///        heard (a queued file's own start, once it is heard)
    void on_position(milliseconds interval, std::function<void(milliseconds)> callback);
    /// Sets the callback for the length of the player's file, told each time
    /// it becomes another file: from open(), once the file has opened, and
    /// after on_track_changed() has told of queued files that started to be
    /// heard (once, for the last of them). A WAV output runs far ahead of real
    /// time: a queued file may have given way to the next before its start is
    /// told, and the length told after it is then already the next file's,
    /// whose start is told next.
    /// @param callback called with the new length()
    void on_length_changed(std::function<void(milliseconds)> callback);
    //@}

    /// @name Running events (for hosts without an event loop)
    //@{
    /// Runs events until the play has ended (with the files queued behind
    /// it: queue()) or `timeout` has passed.
    /// @param timeout the longest time to wait
    /// @return true when the play ended (at once when it had ended already);
    ///         false at the timeout, or at once when no play was started
    ///         since the last open(), stop() or close()
    /// @throws Error 22003 once, for a play that ended because its output
    ///         failed (a WAV file that could not be written, a sound server
    ///         that went away), and any other failure raised while the events
    ///         ran, when on_error() has no callback
    bool wait_until_ended(milliseconds timeout);
    /// Runs events for `duration`.
    /// @param duration how long to run them
    /// @throws Error a failure raised while the events ran, when on_error()
    ///         has no callback
    void run_for(milliseconds duration);
    /// Runs the events that are due now, then returns.
    /// @throws Error a failure raised while the events ran, when on_error()
    ///         has no callback
    void process_events();
    //@}

    /// @name The full interface
    //@{
    /// The control's C++ interface, early bound. Its failures arrive as
    /// AutomationError exceptions and ReturnError reports (which the player
    /// hands to on_error, or throws from its next event run). Calls made
    /// through it bypass what the player keeps (mode() expectations, pause).
    /// @return the control; it lives as long as the player
    PlayerInterface& control();
    /// The member id of a member of the control's interface.
    /// @param name the member's name, in any case ("MP3GetLength")
    /// @return its dispatch id
    /// @throws Error 438 when the control has no such member
    std::int32_t member_id(std::string_view name);
    /// Calls a member by id, late bound, as an Automation client would.
    /// @param member the member's id (member_id())
    /// @param kind a method call, a property read or a property put
    /// @param args the arguments in declared order (a put's value last);
    ///        by-reference parameters write their final value back into them
    /// @return the member's result; an empty Variant for none
    /// @throws Error with the Automation code (438 unknown member, 450 wrong
    ///         number of arguments, 13 type mismatch, ...) or the control's report
    Variant invoke(std::int32_t member, CallKind kind, std::vector<Variant>& args);
    /// Calls a member by name, as invoke(member_id(name), kind, args).
    /// @param name the member's name, in any case
    /// @param kind a method call, a property read or a property put
    /// @param args the arguments in declared order; by-reference parameters
    ///        write their final value back into them
    /// @return the member's result; an empty Variant for none
    /// @throws Error as the other invoke(), and 438 for an unknown name
    Variant invoke(std::string_view name, CallKind kind, std::vector<Variant>& args);
    //@}

  private:
    friend class QtPlayerWidget;
    struct Impl;

    explicit Player(std::unique_ptr<detail::Site> site);

    std::unique_ptr<Impl> impl_;
};

}  // namespace tunebrix
