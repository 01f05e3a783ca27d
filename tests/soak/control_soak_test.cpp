// Long random sequences of host calls on a control with the real engine,
// checked after every step against PlayerModel: open (good, broken and missing
// files), play with either range, pause, seek, stop, close, the range and
// output lets, and ticks of the poll timer. At the end the process holds no
// more threads, file descriptors or heap than before the control was made.
//
// Each run prints its seed; setting TUNEBRIX_SOAK_SEED to it plays the same
// run again, and TUNEBRIX_SOAK_STEPS sets how many steps a run takes.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "control/tunebrix_player.h"
#include "engine/engine_library.h"
#include "platform/automation/date_time.h"
#include "platform/container/headless_container.h"
#include "tests/soak/player_model.h"
#include "tests/unit/decoder/engine_test_support.h"
#include "tunebrix/automation_error.h"

namespace tunebrix::soak {
namespace {

using engine_test::media;

// Each Poll advances the manual clock by this much, so the control's poll timer gets the chance to
// fire.
constexpr std::int32_t kPollIntervalMs = 350;
// The title the model expects when a file has no tag or an open failed.
const WideString kNoInformation = u"No information";

// Counts a directory's entries without "." and "..". Used on /proc/self/task and /proc/self/fd to
// get the numbers of threads and descriptors.
std::size_t entries_in(const char* directory) {
    const std::filesystem::directory_iterator it(directory);
    return static_cast<std::size_t>(std::distance(begin(it), end(it)));
}

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    // An unset or empty variable gives the fallback. Text that is not a number gives 0, so
    // TUNEBRIX_SOAK_STEPS=abc runs no steps.
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

// Records the events the control fires. It is cleared before every step, so each step's checks see
// only that step's events.
class EventLog final : public PlayerEvents {
  public:
    void ReturnError(std::int32_t& code, WideString&) override { errors.push_back(code); }
    void PlaymodeChanged() override { ++mode_changes; }
    void PlayFinished() override { ++finishes; }
    void clear() {
        errors.clear();
        mode_changes = finishes = 0;
    }
    std::vector<std::int32_t> errors;
    int mode_changes = 0;
    int finishes = 0;
};

struct SoakFile {
    std::string path;
    bool plays;
    WideString title;  // what the control shows after opening it
};

// One control on a container with a manual clock, so that the poll runs only
// when a step lets the timer's interval pass.
class Soak {
  public:
    Soak(std::uint64_t seed, std::int32_t output_device, const std::filesystem::path& dir)
        : random_(seed), output_device_(output_device), dir_(dir) {
        // Events are advised before Initialize so that errors raised during creation are caught.
        // The streamed front() runs only when the expectation fails, that is when errors is not
        // empty.
        player_.connection_point().Advise(events_);
        player_.Initialize();
        player_.InitProperties();
        EXPECT_TRUE(events_.errors.empty()) << "creation reported " << events_.errors.front();

        // tagged.mp3 is cbr128.mp3 with a 128-byte ID3v1 block appended: "TAG", then "Soak title"
        // padded with spaces. The model expects the title without those spaces.
        const std::string tagged = (dir_ / "tagged.mp3").string();
        std::filesystem::copy_file(media("cbr128.mp3"), tagged,
                                   std::filesystem::copy_options::overwrite_existing);
        std::string tag = "TAGSoak title";
        tag.resize(128, ' ');
        std::ofstream(tagged, std::ios::binary | std::ios::app) << tag;
        const std::string broken = (dir_ / "broken.mp3").string();
        // 3000 bytes of 'x' with no MPEG frame, so opening it fails. missing.mp3 is never created,
        // so opening it fails too.
        std::ofstream(broken, std::ios::binary) << std::string(3000, 'x');
        files_ = {{media("cbr128.mp3"), true, kNoInformation},
                  {media("vbr.mp3"), true, kNoInformation},
                  {media("mono.mp3"), true, kNoInformation},
                  {media("mpeg2.mp3"), true, kNoInformation},
                  {media("layer2.mp2"), true, kNoInformation},
                  {tagged, true, u"Soak title"},
                  {broken, false, kNoInformation},
                  {(dir_ / "missing.mp3").string(), false, kNoInformation}};

        // Each let must raise exactly one notification to the container.
        Let([&] { player_.put_MP3SetOutputDevice(output_device_); });
        Let([&] { player_.put_MP3OutputPath(widen_utf8((dir_ / "out.wav").string())); });
        CheckAll("creation");
    }

    ~Soak() { player_.Terminate(); }

    void Run(std::uint64_t steps) {
        // Stops at the first failure, fatal or not. HasFailure covers the whole test, which is why
        // RunSoak checks the warm-up run before the measured one.
        for (std::uint64_t i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) {
            events_.clear();
            const std::string step = RandomStep();
            CheckAll(std::to_string(i) + " " + step);
            if (::testing::Test::HasFailure()) return;
            // Counts are keyed by the step's first word, so every "let ..." step counts under
            // "let".
            ++counts_[step.substr(0, step.find(' '))];
        }
    }

    const std::map<std::string, int>& counts() const { return counts_; }

  private:
    template <typename Setter>
    void Let(Setter let) {
        container_.clear_notifications();
        let();
        EXPECT_EQ(container_.notifications().size(), 1u);
    }

    // Uniform over [0, n-1].
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    std::int32_t Around(std::int32_t limit) {
        // Uniform over [-100, limit + 500], so positions before the start and past the end are
        // drawn as well.
        return std::uniform_int_distribution<std::int32_t>(-100, limit + 500)(random_);
    }

    std::string RandomStep() {
        // Out of 14: open 2, play 3, pause 1, seek 2, stop 1, close 1, range let 1, settings let
        // 1, poll 2.
        switch (Pick(14)) {
            case 0:
            case 1:
                return Open();
            case 2:
            case 3:
            case 4:
                return Play();
            case 5:
                return Pause();
            case 6:
            case 7:
                return Seek();
            case 8:
                return Stop();
            case 9:
                return Close();
            case 10:
                return LetRange();
            case 11:
                return LetSettings();
            default:
                return Poll();
        }
    }

    std::string Open() {
        const SoakFile& file =
            files_[static_cast<std::size_t>(Pick(static_cast<int>(files_.size())))];
        WideString path = widen_utf8(file.path);
        // An open succeeds only when the engine is surely without a file or with one idle. The
        // next expectation requires the model never to be split between that and the busy modes
        // for a playable file, since the outcome would then be unknown.
        const bool opens = file.plays && model_.surely_in({kNoFile, kFileOpen});
        EXPECT_TRUE(opens || model_.surely_in({kEnded, kPlaying, kPaused}) || !file.plays);
        player_.MP3Open(path);
        if (opens) {
            ExpectErrors({});
            model_.is_open = true;
            model_.modes = {kFileOpen};
            model_.title = file.title;
            model_.has_tag = file.title != kNoInformation ? VariantBool::True : VariantBool::False;
            // A file's length is learned on its first successful open and then held fixed, so
            // reopening it must give the same length.
            const auto known = lengths_.find(file.path);
            if (known == lengths_.end()) {
                EXPECT_GT(player_.state().LengthMs, 0);
                lengths_[file.path] = player_.state().LengthMs;
            }
            model_.length_ms = lengths_[file.path];
            model_.time_length = time_of_day_from_milliseconds(model_.length_ms);
        } else {
            // A failed open reports 22001 and resets the title; is_open and the modes stay, as the
            // earlier file is still open.
            ExpectErrors({22001});
            model_.title = kNoInformation;
        }
        return "open " + file.path.substr(file.path.rfind('/') + 1);
    }

    std::string Play() {
        player_.MP3Play();
        // Play changes the model only when a file with a length is open, and it never reports an
        // error.
        if (model_.is_open && model_.length_ms > 0) {
            model_.play_started_since_poll = true;
            if (model_.maybe_in({kFileOpen, kEnded})) model_.ever_played = true;
            model_.step([](int m) -> int { return m == kFileOpen || m == kEnded ? kPlaying : m; });
        }
        ExpectErrors({});
        return "play";
    }

    std::string Pause() {
        player_.MP3Pause();
        if (model_.is_open) {
            const bool resume = model_.is_paused;
            // The model's paused flag flips on every pause while a file is open, whatever the
            // engine did. Error 22002 is expected until some play has reached a file.
            model_.is_paused = !resume;
            model_.step([resume](int m) -> int {
                if (!resume && m == kPlaying) return kPaused;
                if (resume && m == kPaused) return kPlaying;
                return m;
            });
            ExpectErrors(model_.ever_played ? std::vector<std::int32_t>{} : std::vector{22002});
        } else {
            ExpectErrors({});
        }
        return "pause";
    }

    std::string Seek() {
        std::int32_t position = Around(model_.length_ms);
        const bool position_fits = position >= 0 && position <= model_.length_ms;
        // For example, with length 3000 a seek to 3200 does not fit and must report 22005. A seek
        // to 1000 while surely paused must succeed. While possibly playing but possibly ended, it
        // may report at most one error.
        const bool may_work = position_fits && model_.maybe_in({kPlaying, kPaused});
        const bool must_work = position_fits && model_.surely_in({kPaused});
        player_.MP3Seek(position);
        if (must_work || !may_work) {
            ExpectErrors(must_work ? std::vector<std::int32_t>{} : std::vector{22005});
        } else {
            EXPECT_LE(events_.errors.size(), 1u);
        }
        // A position past the play range's stop ends playback, paused or not.
        if (model_.maybe_in({kPaused}) && may_work) model_.modes.insert(kEnded);
        return "seek " + std::to_string(position);
    }

    std::string Stop() {
        player_.MP3Stop();
        if (model_.is_open) {
            // Stop on an open file reports 22004 only when the engine surely has nothing to stop.
            // Every mode from kEnded up returns to kFileOpen.
            const bool stops = model_.surely_in({kEnded, kPlaying, kPaused});
            EXPECT_TRUE(stops || model_.surely_in({kNoFile, kFileOpen}));
            ExpectErrors(stops ? std::vector<std::int32_t>{} : std::vector{22004});
            model_.step([](int m) -> int { return m >= kEnded ? kFileOpen : m; });
        } else {
            ExpectErrors({});
        }
        return "stop";
    }

    std::string Close() {
        player_.MP3Close();
        ExpectErrors({});
        // Close never reports an error.
        if (model_.is_open) model_.modes = {kNoFile};
        model_.is_open = false;
        return "close";
    }

    std::string LetRange() {
        const ControlState& s = player_.state();
        const std::int32_t limit = std::max(model_.length_ms, 1000);
        switch (Pick(5)) {
            case 0: {
                // One time in eight the start is INT_MAX, which the next let of a stop must
                // handle.
                const std::int32_t start = Pick(8) == 0 ? INT_MAX : Around(limit);
                Let([&] { player_.put_MP3PlayStartPosition(start); });
                EXPECT_EQ(s.MP3PlayStartPosition, start);
                return "let start " + std::to_string(start);
            }
            case 1: {
                // One time in four the stop is 0, which the let stores as it is. Otherwise a stop
                // at or before the start moves to start + 1, so start 2000 and stop 1500 give
                // 2001.
                const std::int32_t stop = Pick(4) == 0 ? 0 : Around(limit);
                const std::int32_t start = s.MP3PlayStartPosition;
                // With the start at INT_MAX, start + 1 cannot be formed, so the let throws and
                // sends no notification but still stores the stop as asked.
                if (stop != 0 && start >= stop && start == INT_MAX) {
                    container_.clear_notifications();
                    EXPECT_THROW(player_.put_MP3PlayStopPosition(stop), AutomationError);
                    EXPECT_TRUE(container_.notifications().empty());
                    EXPECT_EQ(s.MP3PlayStopPosition, stop);
                } else {
                    Let([&] { player_.put_MP3PlayStopPosition(stop); });
                    EXPECT_EQ(s.MP3PlayStopPosition, stop != 0 && start >= stop ? start + 1 : stop);
                }
                return "let stop " + std::to_string(stop);
            }
            case 2: {
                const Date start = time_of_day_from_seconds(Pick(5));
                // Whole seconds 0 to 4. One time in six a negative time is asked, and it is stored
                // as zero.
                const Date asked{Pick(6) == 0 ? -0.25 : start.days};
                Let([&] { player_.put_MP3PlayStartPositionTime(asked); });
                EXPECT_EQ(s.MP3PlayStartPositionTime, asked.days < 0.0 ? Date{0.0} : asked);
                return "let start time " + format_time_of_day(asked);
            }
            case 3: {
                const Date stop = time_of_day_from_seconds(Pick(5));
                const Date start = s.MP3PlayStartPositionTime;
                Let([&] { player_.put_MP3PlayStopPositionTime(stop); });
                EXPECT_EQ(s.MP3PlayStopPositionTime,
                          stop.days != 0.0 && stop <= start ? add_seconds(start, 1) : stop);
                return "let stop time " + format_time_of_day(stop);
            }
            default: {
                const VariantBool long_range = to_variant_bool(Pick(2) == 0);
                Let([&] { player_.put_MP3PlayLong(long_range); });
                EXPECT_EQ(s.MP3PlayLong, long_range);
                return "let long " + std::to_string(is_true(long_range));
            }
        }
    }

    std::string LetSettings() {
        // Includes -7 and 1000 to show that the getter gives back any value let, out of range or
        // not.
        static constexpr std::int32_t kPriorities[] = {0, 1, 2, 3, 4, 5, 6, -7, 1000};
        const std::int32_t priority = kPriorities[Pick(std::size(kPriorities))];
        Let([&] { player_.put_MP3SetPlayerPriority(priority); });
        EXPECT_EQ(player_.get_MP3SetPlayerPriority(), priority);
        // The output device stays the one of this run; its let is still a let.
        Let([&] { player_.put_MP3SetOutputDevice(output_device_); });
        return "let priority " + std::to_string(priority);
    }

    std::string Poll() {
        // Now and then real time passes, so that plays get somewhere.
        if (Pick(3) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(Pick(40)));
        // The modes the model allowed before the poll; the poll's mode must be one of them.
        const std::set<int> possible = model_.modes;
        const std::int16_t previous = model_.polled_mode;
        container_.Advance(kPollIntervalMs);
        container_.ProcessPendingMessages();
        const ControlState& s = player_.state();
        const std::int16_t seen = s.MP3GetPlayerMode;
        EXPECT_TRUE(possible.contains(seen)) << "the poll saw mode " << seen;
        // "ended" is a play's end when the poll before saw another mode or a
        // play started since.
        const bool unseen_play_ended =
            seen == kEnded && (previous != kEnded || model_.play_started_since_poll);
        model_.play_started_since_poll = false;
        // For example, previous kPlaying and now kFileOpen is a play that ended. It raises
        // PlayFinished only when the model is not paused, though the mode change is still
        // signalled.
        const bool ended = (previous == kPlaying && seen < kPlaying) || unseen_play_ended;
        const bool finishes = ended && !model_.is_paused;
        EXPECT_EQ(events_.finishes, finishes ? 1 : 0);
        EXPECT_EQ(events_.mode_changes, seen != previous || unseen_play_ended ? 1 : 0);
        ExpectErrors({});
        model_.polled_mode = seen;
        if (finishes) {
            ++counts_["finished"];
            // After a finish the engine is expected back at kFileOpen when the poll saw kEnded,
            // with the time length and all position fields zeroed.
            model_.modes = {seen == kEnded ? int{kFileOpen} : seen};
            model_.time_length = Date{0.0};
            EXPECT_EQ(s.MP3GetCurrentPos, 0);
            EXPECT_EQ(s.MP3GetSliderPosition, 0);
            EXPECT_EQ(s.TimePosition, Date{0.0});
        } else {
            model_.observe(seen);
            if (seen == kPlaying) {
                EXPECT_GE(s.MP3GetCurrentPos, 0);
                EXPECT_LE(s.MP3GetCurrentPos, model_.length_ms);
                // The quotient first, as the control computes it: at an exact
                // half the other order can round to the other neighbour.
                EXPECT_EQ(s.MP3GetSliderPosition,
                          std::nearbyint(100.0 * (static_cast<double>(s.MP3GetCurrentPos) /
                                                  model_.length_ms)));
                EXPECT_EQ(s.TimePosition, time_of_day_from_milliseconds(s.MP3GetCurrentPos));
            }
        }
        return "poll";
    }

    void ExpectErrors(const std::vector<std::int32_t>& expected) {
        // The errors must match exactly, in number and in order.
        EXPECT_EQ(events_.errors, expected);
    }

    // After every step: the engine in a mode the model allows, and the
    // control's fields as the model has them.
    void CheckAll(const std::string& step) {
        SCOPED_TRACE("after step " + step);
        // The engine's live mode, read through the test's own binding. It is added to the model so
        // that a later step starts from what is really there.
        const int mode = engine_.GetPlayerMode();
        EXPECT_TRUE(model_.modes.contains(mode)) << "engine mode " << mode;
        model_.modes.insert(mode);
        const ControlState& s = player_.state();
        EXPECT_EQ(is_true(s.IsOpen), model_.is_open);
        EXPECT_EQ(is_true(s.IsPaused), model_.is_paused);
        EXPECT_EQ(s.LengthMs, model_.length_ms);
        EXPECT_EQ(player_.get_MP3GetLength(), model_.length_ms);
        EXPECT_EQ(player_.get_MP3GetTimeLength(), model_.time_length);
        // The control reports the mode seen at the last poll, not the engine's live mode.
        EXPECT_EQ(player_.get_MP3GetPlayerMode(), model_.polled_mode);
        EXPECT_EQ(player_.get_MP3Title(), model_.title);
        // The title "0" holds until the first open, and the comment is not checked before then.
        if (model_.title != u"0") {
            EXPECT_EQ(player_.get_MP3Comment(), kNoInformation);
        }
        EXPECT_GE(player_.get_MP3GetSliderPosition(), 0);
        EXPECT_LE(player_.get_MP3GetSliderPosition(), 100);
        // The events of playback come from the poll alone.
        if (step.find("poll") == std::string::npos) {
            EXPECT_EQ(events_.mode_changes, 0);
            EXPECT_EQ(events_.finishes, 0);
        }
        if (model_.length_ms > 0) {
            EXPECT_TRUE(is_true(player_.get_MP3Seekable()));
        }
    }

    std::mt19937_64 random_;
    std::int32_t output_device_;
    // dir_ is declared before engine_, whose initializer uses it. container_ and engine_ come
    // before player_, which takes their addresses, so player_ is destroyed first, after the
    // destructor's Terminate.
    std::filesystem::path dir_;
    HeadlessContainer container_{HeadlessContainer::ClockKind::Manual};
    // The control's engine, bound here so that the soak can read its mode:
    // the control deploys the library file and plays on this binding's
    // session.
    EngineLibrary engine_{(dir_ / "system" / "Tunebrix.dll").string()};
    TunebrixPlayer player_{PlayerServices{&container_, &engine_}};
    EventLog events_;
    std::vector<SoakFile> files_;
    std::map<std::string, std::int32_t> lengths_;
    PlayerModel model_;
    std::map<std::string, int> counts_;
};

struct ProcessCounts {
    std::size_t threads;
    std::size_t descriptors;
    std::size_t heap_bytes;
};

ProcessCounts counts_now() {
    // Threads and descriptors from /proc, and glibc's count of bytes in allocated chunks.
    return {entries_in("/proc/self/task"), entries_in("/proc/self/fd"), mallinfo2().uordblks};
}

class ControlSoak : public ::testing::Test {
  protected:
    // A directory per process id. TUNEBRIX_SYSTEM_DIR points the control at its system folder,
    // where engine_ expects Tunebrix.dll.
    ControlSoak()
        : dir_(std::filesystem::temp_directory_path() /
               ("tunebrix-soak-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_ / "system");
        ::setenv("TUNEBRIX_SYSTEM_DIR", (dir_ / "system").c_str(), 1);
    }
    ~ControlSoak() override {
        ::unsetenv("TUNEBRIX_SYSTEM_DIR");
        std::filesystem::remove_all(dir_);
    }

    void RunSoak(std::int32_t output_device, std::uint64_t default_steps) {
        // Without the variable the seed comes from random_device. The measured run uses seed + 1,
        // so the printed seed repeats both runs.
        const std::uint64_t seed = env_number("TUNEBRIX_SOAK_SEED", std::random_device{}());
        const std::uint64_t steps = env_number("TUNEBRIX_SOAK_STEPS", default_steps);
        std::printf("soak seed %llu, %llu steps (TUNEBRIX_SOAK_SEED=%llu repeats it)\n",
                    static_cast<unsigned long long>(seed), static_cast<unsigned long long>(steps),
                    static_cast<unsigned long long>(seed));
        RecordProperty("seed", std::to_string(seed));

        // A first control loads and deploys the engine and fills the caches of
        // the process, which stay; the counts are taken after it.
        Soak(seed, output_device, dir_).Run(20);
        ASSERT_FALSE(HasFailure()) << "seed " << seed;
        const ProcessCounts before = counts_now();
        {
            Soak soak(seed + 1, output_device, dir_);
            soak.Run(steps);
            for (const auto& [step, count] : soak.counts())
                std::printf("  %-6s %d\n", step.c_str(), count);
        }
        ASSERT_FALSE(HasFailure()) << "seed " << seed;
        const ProcessCounts after = counts_now();
        // Threads and descriptors must come back exactly to their earlier counts, while the heap
        // may grow by less than 64 KiB.
        EXPECT_EQ(after.threads, before.threads);
        EXPECT_EQ(after.descriptors, before.descriptors);
        // What one leaking step per hundred would leave behind.
        EXPECT_LT(after.heap_bytes, before.heap_bytes + 64 * 1024)
            << "heap grew by " << (after.heap_bytes - before.heap_bytes) << " bytes";
    }

    std::filesystem::path dir_;
};

TEST_F(ControlSoak, WaveFileOutput) {
    // Output device 2, 3000 steps unless TUNEBRIX_SOAK_STEPS says otherwise.
    RunSoak(2, 3000);
}

TEST_F(ControlSoak, SoundServerOutput) {
    RunSoak(0, 1500);
}

}  // namespace
}  // namespace tunebrix::soak
