// tunebrix::Player's position and length callbacks against the real control,
// engine and private sound server, through the exported library only.
#include <gtest/gtest.h>
#include <tunebrix/player.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "scoped_system_directory.h"

namespace tunebrix {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
namespace fs = std::filesystem;

// A private system directory (where the control deploys its engine), with
// stereo tones made in it by sox and lame.
class FacadeProgressTest : public ::testing::Test {
  protected:
    // An MP3 of a 440 Hz tone `seconds` long; empty when sox or lame failed.
    fs::path Tone(const std::string& name, double seconds) {
        const fs::path wav = dir_ / (name + ".wav");
        const fs::path mp3 = dir_ / name;
        const std::string make = "sox -n -r 44100 -c 2 '" + wav.string() + "' synth " +
                                 std::to_string(seconds) +
                                 " sine 440 vol 0.5 && lame --quiet -b 128 '" + wav.string() +
                                 "' '" + mp3.string() + "'";
        return std::system(make.c_str()) == 0 ? mp3 : fs::path();
    }

    testing_support::ScopedSystemDirectory system_directory_;
    const fs::path& dir_ = system_directory_.path();
};

// The most ticks a timer of `interval` can give in `elapsed`: one per interval
// at most, counted on the message loop's clock of whole milliseconds.
std::size_t MostTicks(steady_clock::duration elapsed, milliseconds interval) {
    return static_cast<std::size_t>(elapsed / (interval - 1ms)) + 1;
}

// Told at the chosen interval while a play to the sound server runs, far
// more often than the control looks (every 350 ms); silent while nothing
// plays, while paused and after a stop.
TEST_F(FacadeProgressTest, PositionIsToldAtTheChosenIntervalWhileAPlayRuns) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "needs the private sound server";
    // Long enough that no play ends by itself before the test is through
    // with it, however slowly the machine runs it.
    const fs::path song = Tone("song.mp3", 8);
    ASSERT_FALSE(song.empty()) << "sox and lame could not make the file";
    Player player;
    player.open(song);
    std::vector<milliseconds> told;
    player.on_position(40ms, [&](milliseconds position) { told.push_back(position); });
    player.run_for(200ms);
    EXPECT_TRUE(told.empty()) << "told with no play running";

    const auto start = steady_clock::now();
    player.play();
    player.run_for(1200ms);
    const auto elapsed = steady_clock::now() - start;
    ASSERT_GE(told.size(), 8u) << "the control's own looks would give 3 or 4";
    EXPECT_LE(told.size(), MostTicks(elapsed, 40ms));
    // The position moves once the server takes the stream, which a loaded
    // machine can hold back for a while.
    for (int i = 0; i < 60 && told.back() == told.front(); ++i) player.run_for(50ms);
    EXPECT_GT(told.back(), told.front());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_GE(told.front(), 0ms);
    EXPECT_LE(told.back(), player.length());
    // Each tick reads where the engine is, not what the control saw at its
    // last look: the positions differ from tick to tick.
    const std::size_t heard_from = told.size();
    player.run_for(1000ms);
    std::vector<milliseconds> distinct(told.begin() + heard_from, told.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_GE(distinct.size(), 6u) << "the control's own looks would give 2 or 3";

    player.pause();
    const std::size_t at_pause = told.size();
    player.run_for(300ms);
    EXPECT_EQ(told.size(), at_pause) << "told while paused";
    player.play();
    player.run_for(300ms);
    EXPECT_GT(told.size(), at_pause) << "not told again once resumed";
    EXPECT_GE(told.back(), told[at_pause - 1]);

    player.stop();
    const std::size_t at_stop = told.size();
    player.run_for(300ms);
    EXPECT_EQ(told.size(), at_stop) << "told after a stop";
}

// A new callback replaces the one before, with its own interval; an empty
// one removes it; the play's end ends the ticks.
TEST_F(FacadeProgressTest, PositionCallbackIsReplacedRemovedAndEndsWithThePlay) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "needs the private sound server";
    const fs::path song = Tone("song.mp3", 8);
    ASSERT_FALSE(song.empty()) << "sox and lame could not make the file";
    Player player;
    player.open(song);
    int first = 0, second = 0;
    player.on_position(30ms, [&](milliseconds) { ++first; });
    player.play();
    player.run_for(300ms);
    EXPECT_GT(first, 0);

    const int first_before = first;
    const auto start = steady_clock::now();
    player.on_position(100ms, [&](milliseconds) { ++second; });
    player.run_for(700ms);
    const auto elapsed = steady_clock::now() - start;
    EXPECT_EQ(first, first_before) << "the replaced callback was still told";
    EXPECT_GE(second, 2);
    EXPECT_LE(static_cast<std::size_t>(second), MostTicks(elapsed, 100ms));

    player.on_position(100ms, {});
    const int second_before = second;
    player.run_for(300ms);
    EXPECT_EQ(second, second_before) << "told after it was removed";

    // A short range plays to its end; after it, nothing is told.
    int third = 0;
    player.on_position(30ms, [&](milliseconds) { ++third; });
    player.stop();
    player.set_range(1ms, 400ms);
    player.play();
    ASSERT_TRUE(player.wait_until_ended(10s));
    const int at_end = third;
    player.run_for(300ms);
    EXPECT_EQ(third, at_end) << "told after the play ended";
}

// What the callback throws leaves the run that ticked it, at once; the player
// goes on.
TEST_F(FacadeProgressTest, AnExceptionFromThePositionCallbackEndsTheRun) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "needs the private sound server";
    const fs::path song = Tone("song.mp3", 8);
    ASSERT_FALSE(song.empty()) << "sox and lame could not make the file";
    Player player;
    player.open(song);
    int told = 0;
    player.on_position(30ms, [&](milliseconds) {
        if (++told == 3) throw std::runtime_error("enough");
    });
    player.play();
    const auto start = steady_clock::now();
    EXPECT_THROW(player.run_for(20s), std::runtime_error);
    EXPECT_LT(steady_clock::now() - start, 10s) << "the run went on after the throw";
    EXPECT_EQ(told, 3);
    player.run_for(200ms);  // thrown once only
    EXPECT_GT(told, 3);
    player.stop();
    EXPECT_EQ(player.mode(), PlayMode::stopped);
}

// The length is told from open() and when queued files start to be heard,
// after on_track_changed(); a failed open tells nothing. The files play into
// a WAV file, as fast as the engine decodes.
TEST_F(FacadeProgressTest, LengthIsToldOnOpenAndWhenAQueuedFileStarts) {
    const fs::path first = Tone("first.mp3", 1.5);
    const fs::path second = Tone("second.mp3", 0.5);
    const fs::path third = Tone("third.mp3", 1.0);
    ASSERT_FALSE(first.empty() || second.empty() || third.empty())
        << "sox and lame could not make the files";
    Player player;
    struct Event {
        fs::path track;       // the file that started; empty for a length
        milliseconds length;  // the length told
    };
    std::vector<Event> events;
    player.on_length_changed([&](milliseconds length) {
        EXPECT_EQ(length, player.length());
        events.push_back({{}, length});
    });
    player.on_track_changed([&](const fs::path& file) { events.push_back({file, 0ms}); });

    EXPECT_THROW(player.open(dir_ / "missing.mp3"), Error);
    EXPECT_TRUE(events.empty()) << "a failed open told a length";
    player.open(first);
    ASSERT_EQ(events.size(), 1u) << "open() did not tell the length at once";
    EXPECT_NEAR(events[0].length.count(), 1500, 30);

    player.output_to_wav(dir_ / "out.wav");
    ASSERT_TRUE(player.queue(second));
    ASSERT_TRUE(player.queue(third));
    player.play();
    ASSERT_TRUE(player.wait_until_ended(20s));

    // Both files started; each length told is the last started file's, or,
    // as a WAV output runs far ahead of real time, the file's that follows it
    // and is told next; the last one is the third file's.
    std::vector<fs::path> tracks;
    fs::path latest = first;
    for (std::size_t i = 1; i < events.size(); ++i) {
        if (!events[i].track.empty()) {
            tracks.push_back(latest = events[i].track);
            continue;
        }
        const auto length = events[i].length.count();
        if (latest == second) {
            EXPECT_TRUE(std::abs(length - 500) <= 30 || std::abs(length - 1000) <= 30)
                << "after the second file: " << length;
        } else {
            EXPECT_EQ(latest, third) << "a length told before any queued file started";
            EXPECT_NEAR(length, 1000, 30) << "after the third file";
        }
    }
    EXPECT_EQ(tracks, (std::vector<fs::path>{second, third}));
    ASSERT_TRUE(events.back().track.empty()) << "no length told after the last start";
    EXPECT_NEAR(events.back().length.count(), 1000, 30);

    // Another file opened: its length, at once.
    player.open(second);
    EXPECT_NEAR(events.back().length.count(), 500, 30);
}

}  // namespace
}  // namespace tunebrix
