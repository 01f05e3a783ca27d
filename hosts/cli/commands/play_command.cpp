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
std::map<std::string, std::int32_t> PriorityNames() {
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

FilesToPlay Expand(ControlHost& host, const std::vector<std::string>& arguments,
                   const InterruptFlag& interrupt) {
    hosts::Expansion expansion = hosts::ExpandArguments(arguments, [&](const std::string& folder) {
        SearchResult found = SearchBelow(host, folder, interrupt);
        return hosts::FolderSearch{std::move(found.files), found.cancelled};
    });
    FilesToPlay list{std::move(expansion.files), 0, expansion.cancelled};
    for (const hosts::EmptyArgument& empty : expansion.empty) {
        PrintError((empty.kind == hosts::EmptyArgument::kPlaylist ? "no files named in "
                                                                  : "no MP3 files below ") +
                   empty.argument);
        list.status = kExitFailure;
    }
    return list;
}

std::string_view ModeName(std::int16_t mode) {
    const std::string_view name = PlayerModeName(mode);
    return name.empty() ? "unknown" : name;
}

class Player {
  public:
    Player(ControlHost& host, std::vector<std::string> files, PlayRange range)
        : host_(host),
          files_(std::move(files)),
          range_(range),
          end_of_play_(host, [this] { OnEnd(); }) {}

    // The thread sleeps until the control's own timer, a key, Ctrl-C or, on
    // a terminal, the status line's refresh wakes it; without a terminal there
    // is no status to draw and no key to read.
    int Run(InterruptFlag& interrupt) {
        KeyReader keys;
        HeadlessMessageLoop& loop = host_.container().loop();
        interrupt.WakeOnRaise(&loop);
        // The engine's notice wakes the loop at the end of a play, so that the
        // next file starts without waiting for the control's next tick.
        loop.WatchReadable({keys.active() ? STDIN_FILENO : -1, host_.EndNotice()});
        const int status = RunLoop(loop, interrupt, keys);
        loop.WatchReadable(-1);
        interrupt.WakeOnRaise(nullptr);
        return status;
    }

  private:
    int RunLoop(HeadlessMessageLoop& loop, const InterruptFlag& interrupt, KeyReader& keys) {
        std::optional<HeadlessMessageLoop::TimerId> status_timer;
        if (status_line_.live())
            status_timer = loop.CreateTimer(kStatusMs, [this] { ShowStatus(); });
        struct TimerEnd {
            HeadlessMessageLoop& loop;
            std::optional<HeadlessMessageLoop::TimerId>& timer;
            ~TimerEnd() {
                if (timer) loop.DestroyTimer(*timer);
            }
        } timer_end{loop, status_timer};

        StartNext();
        while (!done_) {
            loop.RunUntil(
                [&] {
                    if (host_.PollOnNotice()) FollowQueue();
                    return done_ || interrupt.raised() || keys.Pending();
                },
                kLongestWaitMs);
            if (done_) break;
            if (interrupt.raised()) {
                Quit();
                return kExitInterrupted;
            }
            while (auto key = keys.Poll()) {
                if (*key == Key::Quit) {
                    Quit();
                    return status_;
                }
                Press(*key);
                ShowStatus();
            }
        }
        ClearStatus();
        host_.player().MP3Close();
        host_.TakeReports();
        return status_;
    }

    PlayerInterface& player() { return host_.player(); }
    const std::string& current() const { return files_[index_]; }
    // The current file as the terminal shows it (stray bytes escaped).
    std::string shown() const { return printable_file_name(current()); }

    // Opens and plays the files from the next one on until one plays.
    void StartNext() {
        while (++index_ < files_.size()) {
            try {
                host_.Open(current());
                ApplyRange(player(), range_);
                play_seen_ = false;
                player().MP3Play();
                ThrowIfPlayFailed();
                ClearStatus();
                std::printf("playing %s\n", shown().c_str());
                std::fflush(stdout);
                QueueFollowing();
                return;
            } catch (const ControlFailure& e) {
                ClearStatus();
                PrintFailure(e);
                status_ = kExitFailure;
            } catch (const RangeError& e) {
                ClearStatus();
                PrintError(std::string(e.what()) + ": " + shown());
                status_ = kExitFailure;
            }
        }
        done_ = true;
    }

    // A play whose output could not start (no sound server answers) says
    // why beside the control's report.
    void ThrowIfPlayFailed() {
        try {
            host_.ThrowIfReported(current());
        } catch (const ControlFailure& e) {
            const std::int32_t end_error = host_.LastEndError();
            if (end_error == 0) throw;
            throw ControlFailure(e.report(), e.file(), hosts::EndProblem(end_error, 0));
        }
    }

    // Without a range the files after the current one are queued, so that
    // those of its format follow in the same stream with no gap; the first
    // that does not open is left to StartNext, which reports it.
    void QueueFollowing() {
        if (range_.from || range_.to) return;
        for (std::size_t next = index_ + 1; next < files_.size(); ++next) {
            if (!host_.Queue(files_[next])) return;
        }
    }

    // The queued files that started to be heard since the last look.
    void FollowQueue() {
        for (std::size_t started = host_.TakeStartedCount(); started > 0; --started) {
            if (index_ + 1 >= files_.size()) break;
            ClearStatus();
            std::printf("finished %s\n", shown().c_str());
            ++index_;
            std::printf("playing %s\n", shown().c_str());
            std::fflush(stdout);
        }
    }

    void OnEnd() {
        if (quitting_ || done_) return;
        FollowQueue();  // a file that started just before the end
        ClearStatus();
        if (const std::int32_t end_error = host_.LastEndError(); end_error != 0) {
            // The output failed (the sound server went away), not the file:
            // every file after it would fail the same way.
            const std::vector<Report> reports = host_.TakeReports();
            PrintReport(
                reports.empty() ? Report{kCannotPlay, "Can not play MP3 file"} : reports.front(),
                current(), hosts::EndProblem(end_error, host_.LastEndPosition()));
            status_ = kExitFailure;
            done_ = true;
            return;
        }
        std::printf("finished %s\n", shown().c_str());
        std::fflush(stdout);
        StartNext();
    }

    void Press(Key key) {
        if (key == Key::Space) {
            player().MP3Pause();
        } else if (key == Key::Left || key == Key::Right) {
            const std::int32_t step = key == Key::Left ? -kSeekStepMs : kSeekStepMs;
            std::int32_t target = std::clamp(player().get_MP3GetCurrentPos() + step, 0,
                                             std::max(player().get_MP3GetLength() - 1, 0));
            player().MP3Seek(target);
        }
        for (const Report& report : host_.TakeReports()) {
            ClearStatus();
            PrintReport(report, current());
        }
    }

    void ShowStatus() {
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
            position + " / " + length + " " + ProgressBar(player().get_MP3GetSliderPosition(), 30) +
            " " + std::string(ModeName(mode)) + "  " +
            Coloured(STDERR_FILENO, Colour::Dim, "space pause, \u2190 \u2192 seek, q stop");
        if (text == shown_status_) return;
        status_line_.Show(text);
        shown_status_ = std::move(text);
    }

    void ClearStatus() {
        status_line_.Clear();
        shown_status_.clear();
    }

    void Quit() {
        quitting_ = true;
        ClearStatus();
        const std::int16_t mode = player().get_MP3GetPlayerMode();
        if (mode == kPlaying || mode == kPaused) player().MP3Stop();
        player().MP3Close();
        host_.TakeReports();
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
    const auto priorities = PriorityNames();
    app.add_option("FILE", files,
                   "MP3 files, played in this order; a folder plays the MP3 files below it, "
                   "in the order of their numbered names; an M3U playlist the files it names")
        ->required();
    app.add_option("--from", from, "start of each file: milliseconds or hh:nn:ss")
        ->check(PlayTimeValidator());
    app.add_option("--to", to, "end of each file: milliseconds or hh:nn:ss")
        ->check(PlayTimeValidator());
    app.add_option("--priority", priority, "priority of the play thread")
        ->check(CLI::IsMember(priorities, CLI::ignore_case));
    app.footer(
        "Keys on a terminal: space pauses and resumes, left and right arrows seek 5 s, q stops.\n"
        "Ctrl-C stops cleanly (exit status 130).");
    if (auto status = Parse(app, argc, argv)) return *status;

    return RunGuarded([&] {
        const PlayRange range = RangeOf(from, to);
        for (std::string& file : files) file = AbsolutePath(file);

        InterruptFlag interrupt;
        ControlHost host;
        host.CheckCreated();
        if (priority) {
            const auto found = std::find_if(priorities.begin(), priorities.end(), [&](auto& p) {
                return CLI::detail::to_lower(p.first) == CLI::detail::to_lower(*priority);
            });
            host.player().put_MP3SetPlayerPriority(found->second);
        }
        FilesToPlay list = Expand(host, files, interrupt);
        if (list.cancelled) return kExitInterrupted;
        Player player(host, std::move(list.files), range);
        const int status = player.Run(interrupt);
        return status != 0 ? status : list.status;
    });
}

}  // namespace tunebrix::cli
