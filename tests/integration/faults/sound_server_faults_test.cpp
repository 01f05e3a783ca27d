// The sound server stalls (SIGSTOP: a frozen desktop session or a hung
// Bluetooth sink looks the same) or dies (SIGKILL) in the middle of a play,
// against a private PulseAudio server each test starts for itself.
//
// Stalled, every call made from outside the writing thread answers at once,
// the position goes on by the clock up to what was written, the writing
// thread gives up when interrupted and nothing spins; the play goes on when
// the server does. Dead, the stream has failed with ECONNRESET, its end is
// never taken for the end of the audio, and the position stays where the
// play had got to. Each bound below is a hang check, far above the time a
// working call takes.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <future>
#include <numbers>

#include "platform/multimedia/playback_stream.h"
#include "tests/unit/decoder/engine_test_support.h"

namespace tunebrix::engine_test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPrompt = 1s;  // far beyond a call that does not wait for the server
constexpr std::uint32_t kRate = 44100;
constexpr std::chrono::milliseconds kChunk{100};
// Long enough for the position to follow what is heard: a fresh server's null
// sink, with no recorder on its monitor, starts with a latency of seconds and
// tells of nothing heard at first.
constexpr std::chrono::milliseconds kStarted{2000};

std::string run_and_read(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        if (::pclose(pipe) != 0) output.clear();
    }
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

bool process_runs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// A PulseAudio server of the test's own (tests/support/pulse-server.sh), so
// that stopping or killing it touches no other test. PULSE_SERVER points to
// it while it lives.
class PrivateServer {
  public:
    explicit PrivateServer(std::filesystem::path dir) : dir_(std::move(dir)) {}
    ~PrivateServer() {
        signal_all(SIGCONT);  // never leave a stopped server behind
        // A server that will not stop is ended with its folder; a destructor
        // has no one to tell.
        [[maybe_unused]] int status = std::system(
            ("'" + script() + "' stop '" + dir_.string() + "' >/dev/null 2>&1").c_str());
    }

    bool start() {
        const std::string address =
            run_and_read("'" + script() + "' start '" + dir_.string() + "'");
        if (address.empty()) return false;
        ::setenv("PULSE_SERVER", address.c_str(), 1);
        pids_.clear();
        for (const char* name : {"pid", "pids"}) {  // PulseAudio, or PipeWire's processes
            std::ifstream in(dir_ / name);
            for (pid_t pid = 0; in >> pid;) pids_.push_back(pid);
        }
        return !pids_.empty();
    }
    void stop_process() { signal_all(SIGSTOP); }
    void resume_process() { signal_all(SIGCONT); }
    // Kills the server outright and returns once it is gone.
    void kill_process() {
        signal_all(SIGKILL);
        for (const pid_t pid : pids_) {
            while (process_runs(pid)) std::this_thread::sleep_for(5ms);
        }
        pids_.clear();
    }

  private:
    static std::string script() {
        return (std::filesystem::path(TUNEBRIX_SOURCE_DIR) / "tests/support/pulse-server.sh")
            .string();
    }
    void signal_all(int signal) {
        for (const pid_t pid : pids_) ::kill(pid, signal);
    }

    std::filesystem::path dir_;
    std::vector<pid_t> pids_;
};

// How long `call` took.
Clock::duration timed(const std::function<void()>& call) {
    const auto start = Clock::now();
    call();
    return Clock::now() - start;
}

Clock::duration cpu_time() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto of = [](const timeval& t) {
        return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
    };
    return of(usage.ru_utime) + of(usage.ru_stime);
}

// Reads the position as a host's poll does, for `duration`; answers the last
// one read.
int32_t poll_for(std::chrono::milliseconds duration) {
    const auto until = Clock::now() + duration;
    int32_t position = 0;
    while (Clock::now() < until) {
        position = GetCurrentPos();
        std::this_thread::sleep_for(50ms);
    }
    return position;
}

std::int64_t ms(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

class SoundServerFault : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "server-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        server_.emplace(dir_ / "pulse");
        if (!server_->start()) GTEST_SKIP() << "no private PulseAudio server could be started";
    }
    void TearDown() override {
        server_.reset();
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::optional<PrivateServer> server_;
};

// A stream and the thread that writes a tone into it, then drains it, as the
// play thread does.
class Playing {
  public:
    explicit Playing(std::chrono::milliseconds length) {
        stream_ = multimedia::open_sound_server_stream({kRate, 2}, "tunebrix-test", 2s);
        if (!stream_) return;
        const auto frames = static_cast<std::size_t>(kRate * kChunk.count() / 1000);
        chunk_.resize(frames * 4);
        for (std::size_t i = 0; i < frames; ++i) {
            const auto sample =
                static_cast<std::int16_t>(8000 * std::sin(i * 2 * std::numbers::pi * 441 / kRate));
            for (int channel = 0; channel < 2; ++channel) {
                std::memcpy(&chunk_[i * 4 + channel * 2], &sample, 2);
            }
        }
        chunks_ = static_cast<int>(length / kChunk);
        writer_ = std::async(std::launch::async, [this] { return run(); });
    }
    ~Playing() {
        if (writer_.valid()) finish();
    }
    bool opened() const { return stream_ != nullptr; }
    multimedia::PlaybackStream& stream() { return *stream_; }
    std::uint64_t written_frames() const { return chunks_ * kRate * kChunk.count() / 1000; }

    // Stops the writer, as Stop does the play thread.
    void finish() {
        stop_ = true;
        stream_->interrupt();
        writer_.wait();
    }
    // The writer's end: drained, interrupted or failed.
    std::future<multimedia::DrainResult>& end() { return writer_; }

  private:
    multimedia::DrainResult run() {
        for (int i = 0; i < chunks_;) {
            std::span<const std::byte> rest(chunk_);
            while (!rest.empty()) {
                if (stop_) return multimedia::DrainResult::interrupted;
                const auto taken = stream_->write(rest);
                if (!taken) return multimedia::DrainResult::failed;
                rest = rest.subspan(*taken);
            }
            ++i;
        }
        for (;;) {
            if (stop_) return multimedia::DrainResult::interrupted;
            const auto drained = stream_->drain();
            if (drained != multimedia::DrainResult::interrupted) return drained;
        }
    }

    std::unique_ptr<multimedia::PlaybackStream> stream_;
    std::vector<std::byte> chunk_;
    int chunks_ = 0;
    std::atomic<bool> stop_ = false;
    std::future<multimedia::DrainResult> writer_;
};

std::uint64_t frames_of(std::chrono::milliseconds t) {
    return static_cast<std::uint64_t>(t.count()) * kRate / 1000;
}

TEST_F(SoundServerFault, AStalledServerHoldsUpNoCallerAndTheClockCarriesThePosition) {
    auto owner = std::make_unique<Playing>(10s);
    Playing& playing = *owner;
    ASSERT_TRUE(playing.opened());
    std::this_thread::sleep_for(kStarted);
    ASSERT_GT(playing.stream().frames_heard(), 0u) << "the play had started";
    server_->stop_process();

    // Read as a host's poll does, while the server owes every answer.
    std::uint64_t first = 0, last = 0;
    Clock::duration slowest{};
    const auto cpu_before = cpu_time();
    const auto stalled_at = Clock::now();
    for (int i = 0; i < 15; ++i) {
        std::this_thread::sleep_for(100ms);
        slowest = std::max(slowest, timed([&] { last = playing.stream().frames_heard(); }));
        if (i == 0) first = last;
        ASSERT_GE(last, first) << "the position never goes back";
    }
    const auto wall = Clock::now() - stalled_at;
    EXPECT_LT(slowest, kPrompt) << ms(slowest) << " ms for one position read";
    EXPECT_GE(last - first, frames_of(1000ms)) << "carried by the clock";
    EXPECT_LE(last, frames_of(kStarted + 2500ms)) << "never past what the server was given";
    EXPECT_LT(cpu_time() - cpu_before, wall / 4) << "the waiting threads do not spin";

    EXPECT_LT(timed([&] { playing.stream().set_paused(true); }), kPrompt);
    const std::uint64_t paused_at = playing.stream().frames_heard();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(playing.stream().frames_heard(), paused_at) << "the position stands while paused";
    EXPECT_LT(timed([&] { playing.stream().set_paused(false); }), kPrompt);

    EXPECT_LT(timed([&] { playing.finish(); }), kPrompt) << "the writer gives up when interrupted";
    EXPECT_EQ(playing.end().get(), multimedia::DrainResult::interrupted);
    EXPECT_EQ(playing.stream().failure(), 0) << "stalled, not failed";
    EXPECT_LT(timed([&] { owner.reset(); }), kPrompt) << "the stream closes without the server";
}

TEST_F(SoundServerFault, AStalledServerThatComesBackPlaysTheRestToItsEnd) {
    Playing playing(2s);
    ASSERT_TRUE(playing.opened());
    std::this_thread::sleep_for(500ms);
    const std::uint64_t heard_before = playing.stream().frames_heard();
    server_->stop_process();
    std::this_thread::sleep_for(1500ms);
    server_->resume_process();
    auto& end = playing.end();
    ASSERT_EQ(end.wait_for(10s), std::future_status::ready) << "the play goes on";
    EXPECT_EQ(end.get(), multimedia::DrainResult::drained);
    EXPECT_EQ(playing.stream().failure(), 0);
    EXPECT_GE(playing.stream().frames_heard(), heard_before + frames_of(500ms))
        << "the rest was heard";
}

// Killed while the writer waits to write, and while it waits for the drain.
struct Death {
    const char* while_;
    std::chrono::milliseconds length;
    std::chrono::milliseconds killed_at;
};

class ServerDeath : public SoundServerFault, public ::testing::WithParamInterface<Death> {};

TEST_P(ServerDeath, FailsTheStreamWithConnectionResetNeverAsDrained) {
    const Death death = GetParam();
    Playing playing(death.length);
    ASSERT_TRUE(playing.opened());
    std::this_thread::sleep_for(death.killed_at);
    const std::uint64_t heard_before = playing.stream().frames_heard();
    server_->kill_process();
    auto& end = playing.end();
    ASSERT_EQ(end.wait_for(5s), std::future_status::ready) << "the writer learns of it";
    EXPECT_EQ(end.get(), multimedia::DrainResult::failed);
    EXPECT_EQ(playing.stream().failure(), ECONNRESET);
    // Where the play had got to, not the start again.
    Clock::duration took{};
    std::uint64_t heard_after = 0;
    took = timed([&] { heard_after = playing.stream().frames_heard(); });
    EXPECT_LT(took, kPrompt);
    EXPECT_GE(heard_after, heard_before);
    EXPECT_LE(heard_after, frames_of(death.killed_at + 500ms));
}

INSTANTIATE_TEST_SUITE_P(While, ServerDeath,
                         ::testing::Values(Death{"writing", 10s, 1000ms},
                                           // The server holds two seconds: the whole play is
                                           // written and the writer waits for the drain.
                                           Death{"draining", 1500ms, 800ms}),
                         [](const auto& info) { return std::string(info.param.while_); });

// Through the engine's flat functions, which one lock serialises: no call
// that a host makes while the server is stalled waits for it.
class EngineOnStalledServer : public SoundServerFault {
  protected:
    void SetUp() override {
        SoundServerFault::SetUp();
        if (IsSkipped()) return;
        mp3_ = (dir_ / "long.mp3").string();
        const std::string wav = (dir_ / "long.wav").string();
        ASSERT_EQ(std::system(("sox -q -n -r 44100 -b 16 -c 2 '" + wav +
                               "' synth 20 sine 440 sine 660 gain -3 && lame --quiet -b 64 '" +
                               wav + "' '" + mp3_ + "'")
                                  .c_str()),
                  0);
        ASSERT_NE(init(), 0);
        ASSERT_NE(SetOutputDevice(0, ""), 0);
        ASSERT_NE(open_file(mp3_), 0);
    }
    void TearDown() override {
        server_->resume_process();
        deinit();
        SoundServerFault::TearDown();
    }

    std::string mp3_;
    int16_t flag_ = -1;
};

TEST_F(EngineOnStalledServer, EveryCallAnswersPromptlyAndThePositionGoesOnByTheClock) {
    ASSERT_EQ(Play(0, 0, &flag_), 0);
    poll_for(kStarted);
    server_->stop_process();

    int32_t first = 0, last = 0;
    Clock::duration slowest{};
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(100ms);
        slowest = std::max(slowest, timed([&] { last = GetCurrentPos(); }));
        if (i == 0) first = last;
    }
    EXPECT_LT(slowest, kPrompt) << ms(slowest) << " ms for GetCurrentPos";
    EXPECT_GE(last - first, 600) << "carried by the clock";
    EXPECT_EQ(GetPlayerMode(), 3);

    // A table of the calls a host makes, each answered at once.
    const std::vector<std::pair<const char*, std::function<int32_t()>>> calls = {
        {"Pause", [] { return Pause(0); }},
        {"GetCurrentPos", [] { return GetCurrentPos() + 1; }},
        {"Seek", [] { return Seek(10000); }},
        {"Resume", [] { return Pause(1); }},
        {"GetCurrentPos", [] { return int32_t{GetCurrentPos() >= 10000}; }},
        {"Seek", [] { return Seek(5000); }},
        {"Stop", [] { return Stop(); }},
        {"Close", [] { return Close(); }},
    };
    for (const auto& [name, call] : calls) {
        int32_t answer = 0;
        const auto took = timed([&] { answer = call(); });
        EXPECT_LT(took, kPrompt) << name << " took " << ms(took) << " ms";
        EXPECT_NE(answer, 0) << name;
    }
    EXPECT_EQ(low_byte(flag_), 0u) << "stopped, not ended";
}

TEST_F(EngineOnStalledServer, PlaybackGoesOnWhenTheServerDoes) {
    ASSERT_EQ(Play(0, 0, &flag_), 0);
    std::this_thread::sleep_for(500ms);
    server_->stop_process();
    std::this_thread::sleep_for(1000ms);
    server_->resume_process();
    std::this_thread::sleep_for(300ms);
    const int32_t resumed = GetCurrentPos();
    std::this_thread::sleep_for(1000ms);
    EXPECT_EQ(GetPlayerMode(), 3);
    EXPECT_GE(GetCurrentPos() - resumed, 700) << "heard again";
}

TEST_F(EngineOnStalledServer, AServerKilledMidPlayEndsThePlayWhereItGot) {
    ASSERT_EQ(Play(0, 0, &flag_), 0);
    const int32_t polled = poll_for(kStarted);
    ASSERT_GT(polled, 0) << "the play had started";
    server_->kill_process();
    EXPECT_EQ(wait_while_mode(3, 5s), 2) << "the play has ended";
    const int32_t at = GetCurrentPos();
    EXPECT_GE(at, polled) << "the position stays where the play had got to";
    EXPECT_LE(at, kStarted.count() + 600);
}

}  // namespace
}  // namespace tunebrix::engine_test
