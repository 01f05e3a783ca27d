// How promptly playback through the engine answers, seen on the null sink's
// monitor (recorded with parec while the engine plays):
//   first sound  MP3Play until the first sound
//   pause, stop  the call until the sound stops
//   seek         the call until the sound of the new place
//   position     GetCurrentPos against what the monitor has played
//   end          the last sound until the engine reports the end
//   gap          the silence between two files of `tunebrix play a b`
//
//   playback_latency MEDIA_DIR TUNEBRIX [ROUNDS [--limits-reported-only]]
// MEDIA_DIR holds marks.mp3 (tone 0-4 s, silence 4-8 s, tone 8-12 s) and
// a.mp3, b.mp3 (one second of tone each), made by run-playback-bench.sh.
// Prints one line per measure (median and worst of the rounds, against its
// limit) and exits 1 when a worst case passes its limit, or when a sound was
// not seen at all. One round on a busy machine (the smoke test beside the
// rest of the suite) can land past a limit, and the gap depends on where the
// end falls between two of the control's polls (350 ms apart): with
// --limits-reported-only the limits are shown but do not fail the run.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "decoder/include/tunebrix/engine.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRate = 44100;
constexpr int kSilence = 200;  // below this on both channels a frame is silent

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Runs a program with its standard output on a pipe (or not); waits for it.
class Child {
  public:
    explicit Child(std::vector<std::string> args, bool read_output) {
        int fds[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (read_output && ::pipe(fds) == 0) {
            posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose(&actions, fds[0]);
            posix_spawn_file_actions_addclose(&actions, fds[1]);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", 1, 0);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        started_ = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (fds[1] >= 0) ::close(fds[1]);
        output_ = fds[0];
    }
    ~Child() { terminate(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void terminate() {
        if (started_) {
            ::kill(pid_, SIGTERM);
            wait();
        }
        if (output_ >= 0) ::close(std::exchange(output_, -1));
    }
    int output() const { return output_; }
    int wait() {
        int status = 0;
        if (started_) ::waitpid(pid_, &status, 0);
        started_ = false;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool started() const { return started_; }

  private:
    pid_t pid_ = 0;
    int output_ = -1;
    bool started_ = false;
};

// The monitor, recorded from construction on, each frame with the time it
// passed the monitor: the earliest-arriving chunk fixes the clock.
class Monitor {
  public:
    Monitor()
        : parec_({"parec", "--device=tunebrix_null.monitor", "--raw", "--format=s16le",
                  "--rate=44100", "--channels=2", "--latency-msec=10"},
                 true) {
        reader_ = std::thread([this] { read(); });
        // Until the first chunk has come.
        const auto deadline = Clock::now() + 3s;
        while (frames() == 0 && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
        std::this_thread::sleep_for(200ms);
    }
    ~Monitor() {
        stopping_ = true;
        parec_.terminate();  // the pipe ends, and so does the reader
        reader_.join();
    }

    std::size_t frames() {
        std::lock_guard lock(mutex_);
        return samples_.size() / 2;
    }
    // The time frame `k` passed the monitor.
    Clock::time_point time_of(std::size_t k) {
        std::lock_guard lock(mutex_);
        return origin_ + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(double(k) / kRate));
    }
    std::size_t frame_at(Clock::time_point t) {
        std::lock_guard lock(mutex_);
        const double k = std::chrono::duration<double>(t - origin_).count() * kRate;
        return k <= 0 ? 0 : static_cast<std::size_t>(k);
    }
    bool audible(std::size_t k) {
        std::lock_guard lock(mutex_);
        return 2 * k + 1 < samples_.size() &&
               (std::abs(samples_[2 * k]) >= kSilence || std::abs(samples_[2 * k + 1]) >= kSilence);
    }
    // The first audible frame in [from, to), if any.
    std::optional<std::size_t> first_sound(Clock::time_point from, Clock::time_point to) {
        for (std::size_t k = frame_at(from), end = frame_at(to); k < end; ++k) {
            if (audible(k)) return k;
        }
        return std::nullopt;
    }
    // The last audible frame in [from, to), if any.
    std::optional<std::size_t> last_sound(Clock::time_point from, Clock::time_point to) {
        for (std::size_t k = frame_at(to), begin = frame_at(from); k > begin; --k) {
            if (audible(k - 1)) return k - 1;
        }
        return std::nullopt;
    }
    // The longest silence between the first and the last sound, in ms.
    double longest_gap_ms() {
        std::size_t longest = 0, run = 0;
        bool heard = false;
        for (std::size_t k = 0, n = frames(); k < n; ++k) {
            if (audible(k)) {
                if (heard) longest = std::max(longest, run);
                heard = true;
                run = 0;
            } else {
                ++run;
            }
        }
        return longest * 1000.0 / kRate;
    }

  private:
    void read() {
        std::vector<std::int16_t> chunk(2048);
        std::size_t pending_bytes = 0;
        char partial[4];
        while (!stopping_) {
            const ssize_t n = ::read(parec_.output(), chunk.data(), chunk.size() * 2);
            if (n <= 0) break;
            const auto now = Clock::now();
            std::lock_guard lock(mutex_);
            const auto* bytes = reinterpret_cast<const char*>(chunk.data());
            for (ssize_t i = 0; i < n; ++i) {
                partial[pending_bytes++] = bytes[i];
                if (pending_bytes == 2) {
                    std::int16_t sample;
                    std::memcpy(&sample, partial, 2);
                    samples_.push_back(sample);
                    pending_bytes = 0;
                }
            }
            // The chunk's last frame passed the monitor no later than now.
            const auto origin =
                now - std::chrono::duration_cast<Clock::duration>(
                          std::chrono::duration<double>(double(samples_.size() / 2) / kRate));
            if (!have_origin_ || origin < origin_) origin_ = origin;
            have_origin_ = true;
        }
    }

    Child parec_;
    std::thread reader_;
    std::atomic<bool> stopping_ = false;
    std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    Clock::time_point origin_;
    bool have_origin_ = false;
};

struct Measure {
    const char* name;
    const char* unit_note;
    double limit_ms;
    std::vector<double> values;
};

void report(Measure& m, bool limits_judged, bool& failed) {
    if (m.values.empty()) {
        std::printf("%-12s no value (the sound was not seen)\n", m.name);
        failed = true;
        return;
    }
    std::sort(m.values.begin(), m.values.end());
    const double median = m.values[m.values.size() / 2];
    const double worst = std::max(std::abs(m.values.front()), std::abs(m.values.back()));
    const bool ok = worst <= m.limit_ms;
    failed = failed || (!ok && limits_judged);
    std::printf("%-12s median %6.1f ms, worst %6.1f ms (%zu values; limit %.0f ms%s) %s\n", m.name,
                median, worst, m.values.size(), m.limit_ms, m.unit_note, ok ? "ok" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: playback_latency MEDIA_DIR TUNEBRIX [ROUNDS [--limits-reported-only]]\n");
        return 2;
    }
    const std::string media = argv[1];
    const std::string tunebrix = argv[2];
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    const bool limits_judged = !(argc > 4 && std::string(argv[4]) == "--limits-reported-only");
    const std::string marks = media + "/marks.mp3";

    Measure first{"first sound", "", 150, {}};
    Measure pause{"pause", "", 50, {}};
    Measure stop{"stop", "", 50, {}};
    Measure seek{"seek", "", 100, {}};
    Measure position{"position", ", |GetCurrentPos - monitor|", 30, {}};
    Measure end{"end", ", last sound to the engine's end", 50, {}};
    Measure gap{"gap", ", between a and b of tunebrix play", 240, {}};

    int position_left_out = 0;
    if (init() == 0 || SetOutputDevice(0, "") == 0) {
        std::fprintf(stderr, "playback_latency: the engine did not start\n");
        return 1;
    }
    for (int round = 0; round < rounds; ++round) {
        Monitor monitor;
        std::int16_t flag = 0;
        if (Open(marks.c_str(), 0, 0, 0, 0, 0, 0, 0, 0) == 0) {
            std::fprintf(stderr, "playback_latency: cannot open %s\n", marks.c_str());
            return 1;
        }
        // The first sound, then the position while the tone plays, then a
        // pause, a resume and a stop.
        const auto played = Clock::now();
        Play(0, 0, &flag);
        std::this_thread::sleep_for(600ms);
        const auto onset = monitor.first_sound(played - 50ms, Clock::now());
        if (onset) first.values.push_back(ms_between(played, monitor.time_of(*onset)));
        for (int i = 0; onset && i < 8; ++i) {
            // A reading whose call took long (the thread waited for a core)
            // says nothing exact: it is left out and counted.
            const auto before = Clock::now();
            const double reported = GetCurrentPos();
            const auto after = Clock::now();
            if (after - before > 5ms) {
                ++position_left_out;
            } else {
                const double heard =
                    ms_between(monitor.time_of(*onset), before + (after - before) / 2);
                position.values.push_back(reported - heard);
            }
            std::this_thread::sleep_for(97ms);
        }
        const auto paused = Clock::now();
        Pause(0);
        std::this_thread::sleep_for(500ms);
        if (auto last = monitor.last_sound(paused - 100ms, paused + 450ms)) {
            pause.values.push_back(ms_between(paused, monitor.time_of(*last)));
        }
        Pause(1);
        std::this_thread::sleep_for(500ms);
        const auto stopped = Clock::now();
        Stop();
        std::this_thread::sleep_for(500ms);
        if (auto last = monitor.last_sound(stopped - 100ms, stopped + 450ms)) {
            stop.values.push_back(ms_between(stopped, monitor.time_of(*last)));
        }

        // A seek from the silence into the second tone.
        Play(4500, 0, &flag);
        std::this_thread::sleep_for(700ms);
        const auto seeked = Clock::now();
        Seek(8000);
        std::this_thread::sleep_for(500ms);
        if (auto heard = monitor.first_sound(seeked - 50ms, Clock::now())) {
            seek.values.push_back(ms_between(seeked, monitor.time_of(*heard)));
        }

        // The end: from the last sound to the mode that says so.
        Seek(11000);
        const auto deadline = Clock::now() + 5s;
        while (GetPlayerMode() != 2 && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
        const auto ended = Clock::now();
        std::this_thread::sleep_for(300ms);
        if (auto last = monitor.last_sound(ended - 1s, ended + 250ms);
            last && GetPlayerMode() == 2) {
            end.values.push_back(ms_between(monitor.time_of(*last), ended));
        }
        Stop();
        Close();
    }
    deinit();

    for (int round = 0; round < rounds; ++round) {
        Monitor monitor;
        Child play({tunebrix, "play", media + "/a.mp3", media + "/b.mp3"}, false);
        if (play.wait() != 0) {
            std::fprintf(stderr, "playback_latency: tunebrix play failed\n");
            return 1;
        }
        std::this_thread::sleep_for(300ms);
        gap.values.push_back(monitor.longest_gap_ms());
    }

    bool failed = false;
    for (Measure* m : {&first, &pause, &stop, &seek, &position, &end, &gap})
        report(*m, limits_judged, failed);
    if (position_left_out > 0) {
        std::printf("position: %d readings left out (the call took over 5 ms)\n",
                    position_left_out);
    }
    return failed ? 1 : 0;
}
