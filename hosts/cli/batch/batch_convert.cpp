// tunebrix convert FILE... --into DIR [-j N] [--from T] [--to T]
#include "hosts/cli/batch/batch_convert.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "control/player_mode.h"
#include "hosts/cli/batch/batch_plan.h"
#include "hosts/cli/batch/batch_progress.h"
#include "hosts/cli/command_line.h"
#include "hosts/cli/control_host.h"
#include "hosts/cli/end_of_play.h"
#include "hosts/cli/failure.h"
#include "hosts/cli/failure_hints.h"
#include "hosts/cli/partial_wav.h"
#include "hosts/cli/play_range.h"
#include "hosts/cli/terminal.h"

namespace tunebrix::cli {

namespace {

// How often a worker looks at its play (progress, Ctrl-C) and the line is
// redrawn.
constexpr std::int32_t kLookMs = 100;

enum class Outcome { written, failed, stopped };

// What the workers share. Each item's outcome is written by the one worker
// that took it and read after the workers have ended.
struct Batch {
    Batch(std::vector<BatchItem> files, PlayRange part, const InterruptFlag& flag,
          BatchProgress& line)
        : items(std::move(files)),
          range(part),
          interrupt(flag),
          progress(line),
          outcomes(items.size(), Outcome::failed) {}

    std::vector<BatchItem> items;
    PlayRange range;
    const InterruptFlag& interrupt;
    BatchProgress& progress;
    std::vector<Outcome> outcomes;
    std::atomic<std::size_t> next{0};
    // Set when a worker's control could not be created: no file is taken after.
    std::atomic<bool> broken{false};

    std::mutex mutex;
    std::condition_variable workers_ended;
    std::size_t workers_running = 0;

    bool stopping() const { return interrupt.raised() || broken; }
};

// Converts one file with the worker's control, as `tunebrix convert FILE OUT`
// does; throws what that throws for a file that fails.
Outcome convert_one(ControlHost& host, const BatchItem& item, Batch& batch, std::size_t slot) {
    PlayerInterface& player = host.player();
    host.open(item.mp3);
    try {
        apply_range(player, batch.range);
    } catch (const EmptyFileError& e) {
        throw std::runtime_error(std::string(e.what()) + ": " + item.mp3);
    } catch (const RangeError& e) {
        throw UsageError(std::string(e.what()) + ": " + item.mp3);
    }
    player.put_MP3SetOutputDevice(kPcmFile);
    player.put_MP3OutputPath(widen_file_name(item.wav));

    bool ended = false;
    EndOfPlay end_of_play(host, [&] { ended = true; });
    player.MP3Play();
    if (auto reports = host.take_reports(); !reports.empty()) {
        std::string problem = output_problem(host.last_end_error(), item.wav);
        throw ControlFailure(reports.front(), item.mp3,
                             problem.empty() ? write_problem(item.wav) : std::move(problem));
    }

    const std::int64_t start_ms = batch.range.from.value_or(0);
    HeadlessMessageLoop& loop = host.container().loop();
    // The end is polled as soon as the engine tells it, so that the worker
    // takes its next file at once rather than at the control's next poll.
    loop.WatchReadable(host.end_notice());
    struct Unwatch {
        HeadlessMessageLoop& loop;
        ~Unwatch() { loop.WatchReadable(-1); }
    } unwatch{loop};
    while (!ended) {
        loop.RunUntil([&] { return host.poll_on_notice(), ended || batch.interrupt.raised(); },
                      kLookMs);
        if (batch.interrupt.raised()) {
            // Stopping makes the header count what was written.
            player.MP3Stop();
            player.MP3Close();
            host.take_reports();
            return Outcome::stopped;
        }
        batch.progress.set_running(
            slot, std::max<std::int64_t>(player.get_MP3GetCurrentPos() - start_ms, 0));
    }
    player.MP3Close();
    if (auto reports = host.take_reports(); !reports.empty()) {
        std::string problem = output_problem(host.last_end_error(), item.wav);
        if (!problem.empty()) problem += "; " + what_was_left(item.wav);
        throw ControlFailure(reports.front(), item.mp3, problem);
    }
    return Outcome::written;
}

// Prints a failure as the single conversion does.
void print_thrown(const std::exception_ptr& thrown) {
    run_guarded([&]() -> int { std::rethrow_exception(thrown); });
}

// A worker thread: a control of its own, then files from the batch until
// none is left or the batch stops.
void work(Batch& batch, std::size_t slot) {
    std::optional<ControlHost> host;
    try {
        host.emplace();
        host->check_created();
    } catch (...) {
        // Every worker's control would fail alike: say it once.
        if (!batch.broken.exchange(true)) {
            batch.progress.print([&] { print_thrown(std::current_exception()); });
        }
        host.reset();
    }
    while (host && !batch.stopping()) {
        const std::size_t index = batch.next++;
        if (index >= batch.items.size()) break;
        const BatchItem& item = batch.items[index];
        std::exception_ptr thrown;
        Outcome outcome = Outcome::failed;
        try {
            outcome = convert_one(*host, item, batch, slot);
        } catch (...) {
            thrown = std::current_exception();
            // Leaves the control ready for the next file.
            host->player().MP3Close();
            host->take_reports();
        }
        batch.outcomes[index] = outcome;
        const std::optional<double> seconds =
            outcome == Outcome::written ? wav_seconds(item.wav) : std::nullopt;
        batch.progress.done(slot, static_cast<std::int64_t>(seconds.value_or(0) * 1000), [&] {
            if (thrown) {
                print_thrown(thrown);
            } else if (outcome == Outcome::written) {
                std::printf("wrote %s\n", printable_file_name(item.wav).c_str());
            } else {
                print_warning("conversion stopped; " + printable_file_name(item.wav) +
                              " holds what was written");
            }
        });
    }
    host.reset();
    std::lock_guard lock(batch.mutex);
    --batch.workers_running;
    batch.workers_ended.notify_all();
}

std::size_t default_jobs() {
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

bool asks_for_batch(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") return false;
        if (arg == "--into" || arg.starts_with("--into=")) return true;
    }
    return false;
}

int batch_convert_command(int argc, char** argv) {
    CLI::App app("Decodes MP3 files into 16-bit PCM WAV files, several at once.",
                 "tunebrix convert");
    std::vector<std::string> files;
    std::string into;
    std::size_t jobs = default_jobs();
    std::optional<std::string> from, to;
    app.add_option("FILE", files, "the MP3 files")->required();
    app.add_option("--into", into,
                   "the folder the WAV files go to (made when missing); name.mp3 becomes "
                   "DIR/name.wav")
        ->required()
        ->type_name("DIR");
    app.add_option("-j,--jobs", jobs,
                   "how many files convert at once (default: the cores, " +
                       std::to_string(default_jobs()) + ")")
        ->check(CLI::Range(std::size_t{1}, std::size_t{256}))
        ->type_name("N");
    app.add_option("--from", from, "start of each file: milliseconds or hh:nn:ss")
        ->check(play_time_validator());
    app.add_option("--to", to, "end of each file: milliseconds or hh:nn:ss")
        ->check(play_time_validator());
    app.footer(
        "Prints \"wrote DIR/name.wav\" as each file is done. Two files of the same name would "
        "overwrite each other's WAV file: such a batch is refused (exit status 2). A file that "
        "fails is reported with the reason and the others go on; the exit status is then 1. "
        "Ctrl-C or SIGTERM stops every conversion (exit status 130 or 143); each WAV file "
        "keeps what was written.");
    if (auto status = parse(app, argc, argv)) return *status;

    return run_guarded([&] {
        const PlayRange range = range_of(from, to);
        std::vector<BatchItem> items = plan_batch(files, into);
        std::error_code made;
        std::filesystem::create_directories(absolute_path(into), made);
        if (made) {
            throw std::runtime_error("cannot make the folder " + printable_file_name(into) + " (" +
                                     made.message() + ")");
        }

        // SIGTERM too: every WAV file's header is made right however the
        // batch is stopped.
        InterruptFlag interrupt(true);
        const std::size_t workers = std::min(jobs, items.size());
        BatchProgress progress(items.size(), workers);
        Batch batch(std::move(items), range, interrupt, progress);
        batch.workers_running = workers;
        std::vector<std::jthread> threads;
        for (std::size_t slot = 0; slot < workers; ++slot) {
            threads.emplace_back(work, std::ref(batch), slot);
        }
        {
            std::unique_lock lock(batch.mutex);
            while (batch.workers_running > 0) {
                lock.unlock();
                progress.draw();
                lock.lock();
                batch.workers_ended.wait_for(lock, std::chrono::milliseconds(kLookMs),
                                             [&] { return batch.workers_running == 0; });
            }
        }
        threads.clear();
        progress.clear();

        if (interrupt.raised()) return interrupt.exit_status();
        std::vector<std::string> failed;
        for (std::size_t i = 0; i < batch.items.size(); ++i) {
            if (batch.outcomes[i] != Outcome::written) {
                failed.push_back(printable_file_name(batch.items[i].mp3));
            }
        }
        if (failed.empty()) return 0;
        std::string list;
        for (const std::string& file : failed) list += (list.empty() ? "" : ", ") + file;
        print_error(std::to_string(failed.size()) + " of " + std::to_string(batch.items.size()) +
                    " files were not converted: " + list);
        return kExitFailure;
    });
}

}  // namespace tunebrix::cli
