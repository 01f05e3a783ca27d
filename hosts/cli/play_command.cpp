// tunebrix play FILE... [--from T] [--to T] [--priority NAME]
// Plays the files one after another, the next started from the end-of-play
// handler, with a live status line and keys on a terminal.
#include <algorithm>
#include <cstdio>
#include <map>

#include "control/player_mode.h"
#include "control/type_library.h"
#include "hosts/cli/command_line.h"
#include "hosts/cli/commands.h"
#include "hosts/cli/control_host.h"
#include "hosts/cli/end_of_play.h"
#include "hosts/cli/failure.h"
#include "hosts/cli/play_range.h"
#include "hosts/cli/play_time.h"
#include "hosts/cli/status_line.h"
#include "hosts/cli/terminal.h"
#include "platform/automation/date_time.h"

namespace tunebrix::cli {

namespace {

// One arrow key press moves the position by 5 s.
constexpr std::int32_t kSeekStepMs = 5000;
// Each pass of the loop pumps the control's messages this long before it looks at Ctrl-C and keys
// and redraws the status line.
constexpr std::int32_t kRefreshMs = 50;

// The player priorities by name, from the type library's enumeration.
std::map<std::string, std::int32_t> PriorityNames() {
    // Only the enumeration named "sPriority" is taken; emplace keeps the first value when a name
    // comes twice.
    std::map<std::string, std::int32_t> names;
    for (const typelib::Enumeration& e : typelib::enumerations()) {
        if (e.name != "sPriority") continue;
        for (const typelib::EnumValue& v : e.values) names.emplace(std::string(v.name), v.value);
    }
    return names;
}

std::string_view ModeName(std::int16_t mode) {
    const std::string_view name = PlayerModeName(mode);
    // A mode PlayerModeName does not know shows as "unknown".
    return name.empty() ? "unknown" : name;
}

class Player {
  public:
    // end_of_play_ is declared after host_, files_ and range_, so they are set before the end
    // handler is hooked up; the handler calls back into this object, which must outlive the play.
    Player(ControlHost& host, std::vector<std::string> files, PlayRange range)
        : host_(host),
          files_(std::move(files)),
          range_(range),
          end_of_play_(host, [this] { OnEnd(); }) {}

    int Run(const InterruptFlag& interrupt) {
        KeyReader keys;
        StartNext();
        while (!done_) {
            // The end-of-play handler runs inside this call and may start the next file or set
            // done_, hence the check right after.
            host_.container().RunFor(kRefreshMs);
            if (done_) break;
            if (interrupt.raised()) {
                Quit();
                return kExitInterrupted;
            }
            // Every pending key is handled each pass; q returns status_, which is 1 if an earlier
            // file failed to play and 0 otherwise.
            while (auto key = keys.Poll()) {
                if (*key == Key::Quit) {
                    Quit();
                    return status_;
                }
                Press(*key);
            }
            ShowStatus();
        }
        status_line_.Clear();
        host_.player().MP3Close();
        // Reports raised while closing are taken and dropped.
        host_.TakeReports();
        return status_;
    }

  private:
    PlayerInterface& player() { return host_.player(); }
    // Valid only while index_ names a file, that is after StartNext has advanced it.
    const std::string& current() const { return files_[index_]; }

    // Opens and plays the files from the next one on until one plays.
    void StartNext() {
        // index_ begins at the largest size_t, so the first increment wraps it to 0. A file that
        // fails is reported and the next is tried; the exit status becomes 1, but play goes on.
        while (++index_ < files_.size()) {
            try {
                host_.Open(current());
                ApplyRange(player(), range_);
                player().MP3Play();
                // Reports the control raised during open, range or play become a ControlFailure
                // naming this file.
                host_.ThrowIfReported(current());
                status_line_.Clear();
                std::printf("playing %s\n", current().c_str());
                std::fflush(stdout);
                return;
            } catch (const ControlFailure& e) {
                status_line_.Clear();
                PrintFailure(e);
                status_ = kExitFailure;
            } catch (const RangeError& e) {
                status_line_.Clear();
                PrintError(std::string(e.what()) + ": " + current());
                status_ = kExitFailure;
            }
        }
        done_ = true;
    }

    void OnEnd() {
        // Quit sets quitting_ before stopping, so an end reported by that stop does not start the
        // next file.
        if (quitting_ || done_) return;
        status_line_.Clear();
        std::printf("finished %s\n", current().c_str());
        std::fflush(stdout);
        StartNext();
    }

    void Press(Key key) {
        if (key == Key::Space) {
            player().MP3Pause();
        } else if (key == Key::Left || key == Key::Right) {
            const std::int32_t step = key == Key::Left ? -kSeekStepMs : kSeekStepMs;
            // The target is kept between 0 and the last millisecond: at 3000 ms, Left gives -2000
            // and seeks to 0; at 8000 ms of 10000, Right gives 13000 and seeks to 9999. The max
            // with 0 keeps the bounds in order for a zero length.
            std::int32_t target = std::clamp(player().get_MP3GetCurrentPos() + step, 0,
                                             std::max(player().get_MP3GetLength() - 1, 0));
            player().MP3Seek(target);
        }
        // The status line is cleared first so a report from pause or seek does not land on top of
        // it.
        for (const Report& report : host_.TakeReports()) {
            status_line_.Clear();
            PrintReport(report, current());
        }
    }

    void ShowStatus() {
        // Nothing is drawn when standard error is not a live terminal line.
        if (!status_line_.live()) return;
        const std::int16_t mode = player().get_MP3GetPlayerMode();
        const std::string position = format_time_of_day(player().get_MP3GetTimePosition());
        const std::string length = format_time_of_day(player().get_MP3GetTimeLength());
        status_line_.Show(
            position + " / " + length + " " + ProgressBar(player().get_MP3GetSliderPosition(), 30) +
            " " + std::string(ModeName(mode)) + "  " +
            Coloured(STDERR_FILENO, Colour::Dim, "space pause, \u2190 \u2192 seek, q stop"));
    }

    void Quit() {
        quitting_ = true;
        status_line_.Clear();
        const std::int16_t mode = player().get_MP3GetPlayerMode();
        // Stop is sent only while playing or paused; the file is closed in every mode.
        if (mode == kPlaying || mode == kPaused) player().MP3Stop();
        player().MP3Close();
        host_.TakeReports();
        std::printf("stopped %s\n", current().c_str());
        std::fflush(stdout);
    }

    ControlHost& host_;
    std::vector<std::string> files_;
    PlayRange range_;
    EndOfPlay end_of_play_;
    StatusLine status_line_;
    // Holds the largest value until the first StartNext, so that its increment lands on 0.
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
    // Built once, the map both checks the --priority value and later gives its number.
    const auto priorities = PriorityNames();
    app.add_option("FILE", files, "MP3 files, played in this order")->required();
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
        // The range is checked before the control is created, so a bad range fails without
        // starting it.
        const PlayRange range = RangeOf(from, to);
        for (std::string& file : files) file = AbsolutePath(file);

        InterruptFlag interrupt;
        ControlHost host;
        host.CheckCreated();
        if (priority) {
            // The validator accepted the name ignoring case, so this case-blind search finds an
            // entry and found is not the end.
            const auto found = std::find_if(priorities.begin(), priorities.end(), [&](auto& p) {
                return CLI::detail::to_lower(p.first) == CLI::detail::to_lower(*priority);
            });
            host.player().put_MP3SetPlayerPriority(found->second);
        }
        Player player(host, std::move(files), range);
        return player.Run(interrupt);
    });
}

}  // namespace tunebrix::cli
