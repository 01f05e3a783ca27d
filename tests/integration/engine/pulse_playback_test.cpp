// Playback into the private sound server's null sink, recorded from its
// monitor with parec: the signal comes out at its length, pausing silences it
// at once, seeking moves it, the position follows what is heard, and the play
// thread takes its priority and goes away with Stop, Close and deinit.
#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <sstream>

#include "tests/unit/decoder/engine_test_support.h"

// Passed to posix_spawnp below, so parec runs with this process's environment.
extern char** environ;

namespace tunebrix::engine_test {
namespace {

// Must match the --rate given to parec; analyse turns frame counts into milliseconds with it, so
// 44100 frames make 1000 ms.
constexpr int kRate = 44100;
constexpr int kSilence = 200;  // below this on both channels a frame is silent

// parec on the null sink's monitor, from construction to stop().
class Recording {
  public:
    // Spawns parec writing raw interleaved 16-bit stereo to path_, then waits up to 3 s for the
    // first bytes. If the spawn fails, started_ stays false and there is no wait.
    explicit Recording(std::string path) : path_(std::move(path)) {
        std::vector<std::string> args = {"parec", "--device=tunebrix_null.monitor", "--raw",
                                         "--format=s16le", "--rate=44100", "--channels=2",
                                         // A recorder with a short latency keeps the null
                                         // sink rendering in small steps.
                                         "--latency-msec=20", path_};
        // The char pointers point into the strings of args, which must outlive the spawn call; the
        // final nullptr ends the argument list.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        started_ = ::posix_spawnp(&pid_, "parec", nullptr, nullptr, argv.data(), environ) == 0;
        // Until it records: the monitor delivers (silence) as soon as parec is
        // connected.
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        // The wait has no failure of its own: at the deadline the constructor simply goes on with
        // whatever the file holds.
        while (started_ && std::chrono::steady_clock::now() < deadline &&
               (!std::filesystem::exists(path_) || std::filesystem::file_size(path_) == 0)) {
            std::this_thread::sleep_for(10ms);
        }
        std::this_thread::sleep_for(100ms);
    }
    // Ends parec even when a test returns without calling stop; a second stop only rereads the
    // file.
    ~Recording() { stop(); }
    bool started() const { return started_; }

    // Ends the recording; answers the frames recorded, interleaved.
    std::vector<int16_t> stop() {
        // Stops parec with SIGTERM and reaps it with waitpid, and only once; started_ then stays
        // false.
        if (started_) {
            std::this_thread::sleep_for(300ms);  // the tail still in the server
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            started_ = false;
        }
        // If the file was never written, the read yields no bytes and an empty sample vector.
        std::ifstream in(path_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        // An odd trailing byte is dropped. Left and right samples alternate, so frame i is samples
        // 2i and 2i+1.
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

  private:
    std::string path_;
    pid_t pid_ = 0;
    bool started_ = false;
};

struct Heard {
    double audible_ms = 0;             // frames with signal
    double longest_gap_ms = 0;         // the longest silence between the first and last signal
    double left_hz = 0, right_hz = 0;  // from zero crossings
};

// `first == frames` means no signal frame seen yet. `gap` counts silent frames since the last
// signal frame and enters `longest` only when another signal frame follows, so silence before the
// first or after the last signal never counts. For example, 441 silent frames between two signal
// frames give a longest gap of 10 ms.
Heard analyse(const std::vector<int16_t>& samples) {
    const std::size_t frames = samples.size() / 2;
    const auto silent = [&](std::size_t i) {
        return std::abs(samples[2 * i]) < kSilence && std::abs(samples[2 * i + 1]) < kSilence;
    };
    Heard heard;
    std::size_t audible = 0, first = frames, last = 0, gap = 0, longest = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        if (silent(i)) {
            ++gap;
            continue;
        }
        if (first == frames) first = i;
        if (last > 0) longest = std::max(longest, gap);
        gap = 0;
        last = i;
        ++audible;
    }
    // For example, 88200 audible frames come to 2000 ms.
    heard.audible_ms = audible * 1000.0 / kRate;
    heard.longest_gap_ms = longest * 1000.0 / kRate;
    // Zero crossings from the first to the last frame with signal; this
    // counts for recordings without gaps.
    std::size_t crossings[2] = {0, 0};
    // With no signal frame, `first + 1` exceeds `last` and nothing is counted. A sign change
    // counts as a crossing, and zero counts as positive.
    for (std::size_t i = first + 1; i <= last && last < frames; ++i) {
        for (int ch = 0; ch < 2; ++ch) {
            if ((samples[2 * i + ch] >= 0) != (samples[2 * (i - 1) + ch] >= 0)) ++crossings[ch];
        }
    }
    // A sine crosses zero twice per cycle. For example, 1760 crossings over 2 s give 1760 / 2 / 2
    // = 440 Hz. This needs at least two signal frames.
    if (last > first && first < frames) {
        const double seconds = double(last - first) / kRate;
        heard.left_hz = crossings[0] / 2.0 / seconds;
        heard.right_hz = crossings[1] / 2.0 / seconds;
    }
    return heard;
}

// The play thread is the one thread whose scheduling SetPriority changes.
struct ThreadScheduling {
    // Field 19 of the thread's /proc stat line.
    int nice;
    // Field 41 of the stat line, compared with SCHED_* constants.
    int policy;
};

// Reads /proc/self/task/<tid>/stat for each thread of this process. A thread that has gone by the
// time it is read yields no ')' and is skipped.
std::vector<ThreadScheduling> threads_of_process() {
    std::vector<ThreadScheduling> threads;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The command name in parentheses may itself hold spaces or ')', so the fields are split
        // only after the last ')'.
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));  // from field 3, the state
        std::vector<std::string> f((std::istream_iterator<std::string>(fields)),
                                   std::istream_iterator<std::string>());
        // Field 41 is at index 38, so shorter lines cannot be used.
        if (f.size() < 39) continue;
        threads.push_back({std::stoi(f[19 - 3]), std::stoi(f[41 - 3])});
    }
    return threads;
}

// Takes a fresh snapshot on every call.
bool some_thread(const std::function<bool(const ThreadScheduling&)>& test) {
    const auto threads = threads_of_process();
    return std::any_of(threads.begin(), threads.end(), test);
}

std::size_t thread_count() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                         std::filesystem::directory_iterator());
}

class PulsePlayback : public EngineTest {
  protected:
    // Device 0 with an empty name plays into the sound server.
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_NE(SetOutputDevice(0, ""), 0);
    }
    void play(const char* file, int32_t start = 0, int32_t stop = 0) {
        ASSERT_NE(open_file(media(file)), 0);
        ASSERT_EQ(Play(start, stop, &flag_), 0) << "is the private sound server running?";
        // Taken after Play returns, so elapsed_ms measures from the start of playback.
        started_ = std::chrono::steady_clock::now();
    }
    double elapsed_ms() const {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                         started_)
            .count();
    }

    // The process's threads with nothing playing, once one play has started
    // and stopped: a sanitizer's runtime starts a thread of its own when the
    // first thread is made.
    std::size_t idle_thread_count() {
        play("cbr128.mp3");
        EXPECT_NE(Stop(), 0);
        return thread_count();
    }

    int16_t flag_ = -1;
    std::chrono::steady_clock::time_point started_;
};

// cbr128.mp3 lasts 2000 ms and carries 440 Hz on the left and 660 Hz on the right. The elapsed
// time of at least 1900 ms shows it was not decoded faster than real time.
TEST_F(PulsePlayback, TheWholeFileIsHeardAtItsLength) {
    Recording recording(out("rec.raw"));
    ASSERT_TRUE(recording.started());
    play("cbr128.mp3");
    EXPECT_EQ(wait_while_mode(3, 5s), 2);
    EXPECT_GE(elapsed_ms(), 1900) << "played in real time";
    EXPECT_EQ(low_byte(flag_), 1u);
    EXPECT_EQ(GetCurrentPos(), 2000);
    const Heard heard = analyse(recording.stop());
    EXPECT_NEAR(heard.audible_ms, 2000, 60);
    EXPECT_NEAR(heard.left_hz, 440, 10) << "left channel";
    EXPECT_NEAR(heard.right_hz, 660, 10) << "right channel";
    EXPECT_LT(heard.longest_gap_ms, 50);
}

TEST_F(PulsePlayback, ARangeIsHeardForItsLength) {
    Recording recording(out("rec.raw"));
    // Only 500 to 1500 ms plays, so 1000 ms is heard and the position stops at the stop value.
    play("cbr128.mp3", 500, 1500);
    EXPECT_EQ(wait_while_mode(3, 5s), 2);
    EXPECT_EQ(GetCurrentPos(), 1500);
    EXPECT_NEAR(analyse(recording.stop()).audible_ms, 1000, 60);
}

// vbr.mp3 lasts 3000 ms. Pause(0) pauses and Pause(1) resumes. A silent gap of at least 750 ms
// within an 800 ms pause shows the sound stops almost at once.
TEST_F(PulsePlayback, PauseSilencesAtOnceAndResumeLosesNothing) {
    Recording recording(out("rec.raw"));
    play("vbr.mp3");
    std::this_thread::sleep_for(800ms);
    ASSERT_NE(Pause(0), 0);
    const int32_t paused_at = GetCurrentPos();
    EXPECT_NEAR(paused_at, 800, 150);
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(GetCurrentPos(), paused_at) << "the position stands still while paused";
    EXPECT_EQ(GetPlayerMode(), 4);
    ASSERT_NE(Pause(1), 0);
    EXPECT_EQ(wait_while_mode(3, 5s), 2);
    const Heard heard = analyse(recording.stop());
    EXPECT_NEAR(heard.audible_ms, 3000, 80) << "all of it, once";
    EXPECT_GE(heard.longest_gap_ms, 750) << "the pause is silent";
}

// About 500 ms is heard before the seek and the last 500 ms after it, which gives the expected
// 1000 ms.
TEST_F(PulsePlayback, SeekMovesWhatIsHeard) {
    Recording recording(out("rec.raw"));
    play("vbr.mp3");
    std::this_thread::sleep_for(500ms);
    ASSERT_NE(Seek(2500), 0);
    EXPECT_GE(GetCurrentPos(), 2500);
    const auto seeked = std::chrono::steady_clock::now();
    EXPECT_EQ(wait_while_mode(3, 5s), 2);
    EXPECT_LT(std::chrono::steady_clock::now() - seeked, 900ms) << "half a second was left";
    EXPECT_NEAR(analyse(recording.stop()).audible_ms, 1000, 120);
}

// 300 ms is heard before the pause and 1000 ms from 2000 to the end, which gives 1300 ms.
TEST_F(PulsePlayback, SeekWhilePausedStaysPaused) {
    Recording recording(out("rec.raw"));
    play("vbr.mp3");
    std::this_thread::sleep_for(300ms);
    ASSERT_NE(Pause(0), 0);
    ASSERT_NE(Seek(2000), 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(GetPlayerMode(), 4);
    EXPECT_EQ(GetCurrentPos(), 2000);
    ASSERT_NE(Pause(1), 0);
    EXPECT_EQ(wait_while_mode(3, 5s), 2);
    EXPECT_NEAR(analyse(recording.stop()).audible_ms, 1300, 120);
}

TEST_F(PulsePlayback, ThePositionFollowsWhatIsHeard) {
    Recording recording(out("rec.raw"));
    play("vbr.mp3");
    for (int32_t at : {500, 1000, 1500, 2000}) {
        // Sleeping until fixed times after the start keeps the loop's own delays from adding up.
        std::this_thread::sleep_until(started_ + std::chrono::milliseconds(at));
        EXPECT_NEAR(GetCurrentPos(), at, 120) << "at " << at << " ms";
    }
}

TEST_F(PulsePlayback, SetPriorityReachesThePlayThread) {
    // No thread may already have these nice values, or the checks below could pass on another
    // thread.
    ASSERT_FALSE(some_thread([](const auto& t) { return t.nice == 10 || t.nice == 5; }));
    // As used here, -1 gives nice 5, -2 nice 10, -15 SCHED_IDLE and 0 the normal setting. The
    // first is set before Play and must apply when the play thread starts.
    ASSERT_NE(SetPriority(-1), 0);
    play("vbr.mp3");
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(some_thread([](const auto& t) { return t.nice == 5; })) << "at the start";
    ASSERT_NE(SetPriority(-2), 0);
    EXPECT_TRUE(some_thread([](const auto& t) { return t.nice == 10; })) << "at once";
    ASSERT_NE(SetPriority(-15), 0);
    EXPECT_TRUE(some_thread([](const auto& t) { return t.policy == SCHED_IDLE; }));
    ASSERT_NE(Pause(0), 0);
    ASSERT_NE(SetPriority(0), 0);
    EXPECT_FALSE(some_thread([](const auto& t) { return t.policy == SCHED_IDLE || t.nice != 0; }))
        << "back to normal, also while paused";
}

TEST_F(PulsePlayback, StopCloseAndDeinitEndThePlayThread) {
    const std::size_t before = idle_thread_count();
    // Each way of ending must have joined the play thread by the time it returns. The low byte of
    // the flag stays 0 because the end is not the natural one.
    for (const auto& end : std::vector<std::function<int32_t()>>{Stop, Close, deinit}) {
        // Only deinit leaves the engine uninitialised (mode -1), so init is called again only
        // after it.
        if (GetPlayerMode() == -1) {
            ASSERT_NE(init(), 0);
        }
        play("vbr.mp3");
        std::this_thread::sleep_for(200ms);
        EXPECT_GT(thread_count(), before);
        EXPECT_NE(end(), 0);
        EXPECT_EQ(thread_count(), before) << "the call returned with threads still running";
        EXPECT_EQ(low_byte(flag_), 0u);
    }
    // The last end was deinit.
    EXPECT_EQ(GetPlayerMode(), -1);
}

TEST_F(PulsePlayback, DeinitWhilePausedReleasesEverything) {
    const std::size_t before = idle_thread_count();
    play("vbr.mp3");
    ASSERT_NE(Pause(0), 0);
    EXPECT_NE(deinit(), 0);
    EXPECT_EQ(thread_count(), before);
}

}  // namespace
}  // namespace tunebrix::engine_test
