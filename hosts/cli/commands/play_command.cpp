// tunebrix play FILE|DIR|LIST... [--from T] [--to T] [--priority NAME]
// Plays the files one after another, the next started from the end-of-play
// handler, with a live status line and keys on a terminal. A directory stands
// for the MP3 files the control's search finds below it, in track order; an
// M3U playlist for the files it names.
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "control/player_mode.h"
#include "control/type_library.h"
#include "hosts/cli/command_line.h"
#include "hosts/cli/commands/commands.h"
#include "hosts/cli/control_host.h"
#include "hosts/cli/end_of_play.h"
#include "hosts/cli/failure.h"
#include "hosts/cli/play_range.h"
#include "hosts/cli/play_time.h"
#include "hosts/cli/search_below.h"
#include "hosts/cli/status_line.h"
#include "hosts/cli/terminal.h"
#include "hosts/playlist/expand_arguments.h"
#include "hosts/reasons/failure_reasons.h"
#include "platform/automation/date_time.h"

namespace tunebrix::cli {

namespace {

constexpr std::int32_t kSeekStepMs = 5000;
constexpr std::int32_t kCannotPlay = 22003;
// How often a status line on a terminal is looked at; it is redrawn only when
// its text has changed.
constexpr std::int32_t kStatusMs = 250;
// The loop sleeps until something happens; this only bounds one wait.
constexpr std::int32_t kLongestWaitMs = 3'600'000;

// The player priorities by name, from the type library's enumeration.
std::map<std::string, std::int32_t> priority_names() {
    std::map<std::string, std::int32_t> names;
    for (const typelib::Enumeration& e : typelib::enumerations()) {
        if (e.name != "sPriority") continue;
        for (const typelib::EnumValue& v : e.values) names.emplace(std::string(v.name), v.value);
    }
    return names;
}

// The files to play (hosts::ExpandArguments), the folders searched by the
// control with a spinner and Ctrl-C. A directory or playlist without any file
// is reported and passed over.
struct FilesToPlay {
    std::vector<std::string> files;
    int status = 0;
    bool cancelled = false;
};

FilesToPlay expand(ControlHost& host, const std::vector<std::string>& arguments,
                   const InterruptFlag& interrupt) {
    hosts::Expansion expansion = hosts::ExpandArguments(arguments, [&](const std::string& folder) {
        SearchResult found = search_below(host, folder, interrupt);
        return hosts::FolderSearch{std::move(found.files), found.cancelled};
    });
    FilesToPlay list{std::move(expansion.files), 0, expansion.cancelled};
    for (const hosts::EmptyArgument& empty : expansion.empty) {
        print_error((empty.kind == hosts::EmptyArgument::kPlaylist ? "no files named in "
                                                                   : "no MP3 files below ") +
                    empty.argument);
        list.status = kExitFailure;
    }
    return list;
}

std::string_view mode_name(std::int16_t mode) {
    const std::string_view name = PlayerModeName(mode);
    return name.empty() ? "unknown" : name;
}

class Player {
  public:
    Player(ControlHost& host, std::vector<std::string> files, PlayRange range)
        : host_(host),
          files_(std::move(files)),
          range_(range),
          end_of_play_(host, [this] { on_end(); }) {}

    // The thread sleeps until the control's own timer, a key, Ctrl-C or, on
    // a terminal, the status line's refresh wakes it; without a terminal there
    // is no status to draw and no key to read.
    int run(InterruptFlag& interrupt) {
        KeyReader keys;
        HeadlessMessageLoop& loop = host_.container().loop();
        interrupt.wake_on_raise(&loop);
        // The engine's notice wakes the loop at the end of a play, so that the
        // next file starts without waiting for the control's next tick.
        loop.WatchReadable({keys.active() ? STDIN_FILENO : -1, host_.end_notice()});
        const int status = run_loop(loop, interrupt, keys);
        loop.WatchReadable(-1);
        interrupt.wake_on_raise(nullptr);
        return status;
    }

  private:
    int run_loop(HeadlessMessageLoop& loop, const InterruptFlag& interrupt, KeyReader& keys) {
        std::optional<HeadlessMessageLoop::TimerId> status_timer;
        if (status_line_.live())
            status_timer = loop.CreateTimer(kStatusMs, [this] { show_status(); });
        struct TimerEnd {
            HeadlessMessageLoop& loop;
            std::optional<HeadlessMessageLoop::TimerId>& timer;
            ~TimerEnd() {
                if (timer) loop.DestroyTimer(*timer);
            }
        } timer_end{loop, status_timer};

        start_next();
        while (!done_) {
            loop.RunUntil(
                [&] {
                    if (host_.poll_on_notice()) follow_queue();
                    return done_ || interrupt.raised() || keys.pending();
                },
                kLongestWaitMs);
            if (done_) break;
            if (interrupt.raised()) {
                quit();
                return kExitInterrupted;
            }
            while (auto key = keys.poll()) {
                if (*key == Key::Quit) {
                    quit();
                    return status_;
                }
                press(*key);
                show_status();
            }
        }
        clear_status();
        host_.player().MP3Close();
        host_.take_reports();
        return status_;
    }

    PlayerInterface& player() { return host_.player(); }
    const std::string& current() const { return files_[index_]; }
    // The current file as the terminal shows it (stray bytes escaped).
    std::string shown() const { return printable_file_name(current()); }

    // Opens and plays the files from the next one on until one plays.
    void start_next() {
        while (++index_ < files_.size()) {
            try {
                host_.open(current());
                apply_range(player(), range_);
                play_seen_ = false;
                player().MP3Play();
                throw_if_play_failed();
                clear_status();
                std::printf("playing %s\n", shown().c_str());
                std::fflush(stdout);
                queue_following();
                return;
            } catch (const ControlFailure& e) {
                clear_status();
                print_failure(e);
                status_ = kExitFailure;
            } catch (const RangeError& e) {
                clear_status();
                print_error(std::string(e.what()) + ": " + shown());
                status_ = kExitFailure;
            }
        }
        done_ = true;
    }

    // A play whose output could not start (no sound server answers) says
    // why beside the control's report.
    void throw_if_play_failed() {
        try {
            host_.throw_if_reported(current());
        } catch (const ControlFailure& e) {
            const std::int32_t end_error = host_.last_end_error();
            if (end_error == 0) throw;
            throw ControlFailure(e.report(), e.file(), hosts::EndProblem(end_error, 0));
        }
    }

    // Without a range the files after the current one are queued, so that
    // those of its format follow in the same stream with no gap; the first
    // that does not open is left to start_next, which reports it.
    void queue_following() {
        if (range_.from || range_.to) return;
        for (std::size_t next = index_ + 1; next < files_.size(); ++next) {
            if (!host_.queue(files_[next])) return;
        }
    }

    // The queued files that started to be heard since the last look.
    void follow_queue() {
        for (std::size_t started = host_.take_started_count(); started > 0; --started) {
            if (index_ + 1 >= files_.size()) break;
            clear_status();
            std::printf("finished %s\n", shown().c_str());
            ++index_;
            std::printf("playing %s\n", shown().c_str());
            std::fflush(stdout);
        }
    }

    void on_end() {
        if (quitting_ || done_) return;
        follow_queue();  // a file that started just before the end
        clear_status();
        if (const std::int32_t end_error = host_.last_end_error(); end_error != 0) {
            // The output failed (the sound server went away), not the file:
            // every file after it would fail the same way.
            const std::vector<Report> reports = host_.take_reports();
            print_report(
                reports.empty() ? Report{kCannotPlay, "Can not play MP3 file"} : reports.front(),
                current(), hosts::EndProblem(end_error, host_.last_end_position()));
            status_ = kExitFailure;
            done_ = true;
            return;
        }
        std::printf("finished %s\n", shown().c_str());
        std::fflush(stdout);
        start_next();
    }

    void press(Key key) {
        if (key == Key::Space) {
            player().MP3Pause();
        } else if (key == Key::Left || key == Key::Right) {
            const std::int32_t step = key == Key::Left ? -kSeekStepMs : kSeekStepMs;
            std::int32_t target = std::clamp(player().get_MP3GetCurrentPos() + step, 0,
                                             std::max(player().get_MP3GetLength() - 1, 0));
            player().MP3Seek(target);
        }
        for (const Report& report : host_.take_reports()) {
            clear_status();
            print_report(report, current());
        }
    }

    void show_status() {
        if (!status_line_.live()) return;
        const std::int16_t mode = player().get_MP3GetPlayerMode();
        // Until the control's first poll after MP3Play the mode is the one
        // from before the play ("no file", or the last file's "stopped").
        if (!play_seen_) {
            if (mode != kPlaying && mode != kPaused) return;
            play_seen_ = true;
        }
        const std::string position = format_time_of_day(player().get_MP3GetTimePosition());
        const std::string length = format_time_of_day(player().get_MP3GetTimeLength());
        std::string text =
            position + " / " + length + " " +
            progress_bar(player().get_MP3GetSliderPosition(), 30) + " " +
            std::string(mode_name(mode)) + "  " +
            coloured(STDERR_FILENO, Colour::Dim, "space pause, \u2190 \u2192 seek, q stop");
        if (text == shown_status_) return;
        status_line_.show(text);
        shown_status_ = std::move(text);
    }

    void clear_status() {
        status_line_.clear();
        shown_status_.clear();
    }

    void quit() {
        quitting_ = true;
        clear_status();
        const std::int16_t mode = player().get_MP3GetPlayerMode();
        if (mode == kPlaying || mode == kPaused) player().MP3Stop();
        player().MP3Close();
        host_.take_reports();
        std::printf("stopped %s\n", shown().c_str());
        std::fflush(stdout);
    }

    ControlHost& host_;
    std::vector<std::string> files_;
    PlayRange range_;
    EndOfPlay end_of_play_;
    StatusLine status_line_;
    std::string shown_status_;  // what the status line shows, until cleared
    bool play_seen_ = false;    // the control has reported this file playing
    std::size_t index_ = static_cast<std::size_t>(-1);
    bool done_ = false;
    bool quitting_ = false;
    int status_ = 0;
};

}  // namespace

int play_command(int argc, char** argv) {
    CLI::App app("Plays MP3 files one after another to the sound server.", "tunebrix play");
    std::vector<std::string> files;
    std::optional<std::string> from, to, priority;
    const auto priorities = priority_names();
    app.add_option("FILE", files,
                   "MP3 files, played in this order; a folder plays the MP3 files below it, "
                   "in the order of their numbered names; an M3U playlist the files it names")
        ->required();
    app.add_option("--from", from, "start of each file: milliseconds or hh:nn:ss")
        ->check(play_time_validator());
    app.add_option("--to", to, "end of each file: milliseconds or hh:nn:ss")
        ->check(play_time_validator());
    app.add_option("--priority", priority, "priority of the play thread")
        ->check(CLI::IsMember(priorities, CLI::ignore_case));
    app.footer(
        "Keys on a terminal: space pauses and resumes, left and right arrows seek 5 s, q stops.\n"
        "Ctrl-C stops cleanly (exit status 130).");
    if (auto status = parse(app, argc, argv)) return *status;

    return run_guarded([&] {
        const PlayRange range = range_of(from, to);
        for (std::string& file : files) file = absolute_path(file);

        InterruptFlag interrupt;
        ControlHost host;
        host.check_created();
        if (priority) {
            const auto found = std::find_if(priorities.begin(), priorities.end(), [&](auto& p) {
                return CLI::detail::to_lower(p.first) == CLI::detail::to_lower(*priority);
            });
            host.player().put_MP3SetPlayerPriority(found->second);
        }
        FilesToPlay list = expand(host, files, interrupt);
        if (list.cancelled) return kExitInterrupted;
        Player player(host, std::move(list.files), range);
        const int status = player.run(interrupt);
        return status != 0 ? status : list.status;
    });
}

}  // namespace tunebrix::cli
