// tunebrix convert FILE OUT.wav [--from T] [--to T]
// (FILE... --into DIR is the batch: hosts/cli/batch/batch_convert.cpp)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "control/player_mode.h"
#include "hosts/cli/batch/batch_convert.h"
#include "hosts/cli/command_line.h"
#include "hosts/cli/commands/commands.h"
#include "hosts/cli/control_host.h"
#include "hosts/cli/end_of_play.h"
#include "hosts/cli/failure.h"
#include "hosts/cli/failure_hints.h"
#include "hosts/cli/partial_wav.h"
#include "hosts/cli/play_range.h"
#include "hosts/cli/play_time.h"
#include "hosts/cli/status_line.h"
#include "hosts/cli/terminal.h"

namespace tunebrix::cli {

namespace {

// The progress bar's refresh on a terminal; without one the thread sleeps
// until the control's own timer or Ctrl-C wakes it.
constexpr std::int32_t kBarMs = 100;
// One hour: the wait when no bar is shown, so the loop sleeps until the end notice, the control's
// timer or Ctrl-C ends RunUntil early.
constexpr std::int32_t kLongestWaitMs = 3'600'000;

}  // namespace

int convert_command(int argc, char** argv) {
    // Any --into before a "--" sends the whole argument list to the batch form, whose own options
    // are parsed there.
    if (asks_for_batch(argc, argv)) return batch_convert_command(argc, argv);
    CLI::App app("Decodes an MP3 file into a 16-bit PCM WAV file.", "tunebrix convert");
    std::string file, out;
    std::optional<std::string> from, to;
    app.add_option("FILE", file, "the MP3 file")->required();
    app.add_option("OUT", out, "the WAV file to write")->required();
    app.add_option("--from", from, "start: milliseconds or hh:nn:ss")->check(play_time_validator());
    app.add_option("--to", to, "end: milliseconds or hh:nn:ss")->check(play_time_validator());
    app.footer(
        "Ctrl-C or SIGTERM stops the conversion (exit status 130 or 143); the WAV file keeps "
        "what was written. A conversion that cannot write the WAV file fails (exit status 1) "
        "and says why. Many files at once: tunebrix convert FILE... --into DIR [-j N] "
        "(see tunebrix convert --into DIR --help).");
    if (auto status = parse(app, argc, argv)) return *status;

    return run_guarded([&] {
        const PlayRange range = range_of(from, to);
        // Both paths are made absolute before the control is created, since creating it may change
        // the current directory.
        const std::string path = absolute_path(file);
        const std::string wav = absolute_path(out);

        // SIGTERM too: the WAV file's header is made right however the
        // conversion is stopped.
        InterruptFlag interrupt(true);
        ControlHost host;
        // Fails here when the control could not be made, before any file is opened.
        host.check_created();
        PlayerInterface& player = host.player();
        host.open(path);
        // An empty file becomes a plain runtime error and a --from/--to that does not fit the file
        // a UsageError; both name the file.
        try {
            apply_range(player, range);
        } catch (const EmptyFileError& e) {
            throw std::runtime_error(std::string(e.what()) + ": " + path);
        } catch (const RangeError& e) {
            throw UsageError(std::string(e.what()) + ": " + path);
        }
        // Output goes to the PCM file device, which writes to the path set on the next line.
        player.put_MP3SetOutputDevice(kPcmFile);
        player.put_MP3OutputPath(widen_file_name(wav));

        bool ended = false;
        // ended turns true through EndOfPlay's callback, which is set up before play is started.
        EndOfPlay end_of_play(host, [&] { ended = true; });
        player.MP3Play();
        // A report right after MP3Play means the WAV could not be started; write_problem is used
        // when output_problem finds no reason in the end error.
        if (auto reports = host.take_reports(); !reports.empty()) {
            std::string problem = output_problem(host.last_end_error(), wav);
            throw ControlFailure(reports.front(), path,
                                 problem.empty() ? write_problem(wav) : std::move(problem));
        }

        StatusLine bar;
        HeadlessMessageLoop& loop = host.container().loop();
        // A raised interrupt wakes the loop, so RunUntil returns at once instead of sleeping out
        // its wait.
        interrupt.wake_on_raise(&loop);
        loop.WatchReadable(host.end_notice());  // the end is polled as soon as the engine tells it
        // Undoes both on every way out of the block, the throw below included, so the flag and the
        // loop are not left pointing at this loop.
        struct WakeEnd {
            InterruptFlag& interrupt;
            HeadlessMessageLoop& loop;
            ~WakeEnd() {
                interrupt.wake_on_raise(nullptr);
                loop.WatchReadable(-1);
            }
        } wake_end{interrupt, loop};
        std::int64_t bar_due = 0;
        while (!ended) {
            // With a live bar the wait runs to the next redraw: due at 1500 with NowMs at 1430
            // waits 70 ms, and 0 once overdue.
            const std::int64_t wait =
                bar.live() ? std::max<std::int64_t>(bar_due - loop.NowMs(), 0) : kLongestWaitMs;
            // The predicate polls on the end notice each time it is checked, so ended may turn
            // true inside it.
            loop.RunUntil([&] { return host.poll_on_notice(), ended || interrupt.raised(); },
                          static_cast<std::int32_t>(wait));
            // Stop, then close, before leaving; the reports that stopping brings are dropped.
            if (interrupt.raised()) {
                bar.clear();
                player.MP3Stop();
                player.MP3Close();
                host.take_reports();
                print_warning("conversion stopped; " + wav + " holds what was written");
                return interrupt.exit_status();
            }
            // Redraws only while the play still runs and once it is due; the next one comes kBarMs
            // later.
            if (!ended && bar.live() && loop.NowMs() >= bar_due) {
                bar_due = loop.NowMs() + kBarMs;
                // The slider position is shown as the percentage: 37 is drawn as "37%" beside a
                // 40-wide bar.
                const std::int32_t percent = player.get_MP3GetSliderPosition();
                bar.show("converting " + progress_bar(percent, 40) + " " + std::to_string(percent) +
                         "%");
            }
        }
        bar.clear();
        player.MP3Close();
        // A write that failed on the way: the control raised 22003 before the
        // end, and says why.
        if (auto reports = host.take_reports(); !reports.empty()) {
            std::string problem = output_problem(host.last_end_error(), wav);
            // what_was_left is added only when output_problem found a reason.
            if (!problem.empty()) problem += "; " + what_was_left(wav);
            throw ControlFailure(reports.front(), path, problem);
        }
        // Reached only when no report came after the end.
        std::printf("wrote %s\n", printable_file_name(wav).c_str());
        return 0;
    });
}

}  // namespace tunebrix::cli
