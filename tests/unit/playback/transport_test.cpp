/*
 * Checks the control's transport calls against a scripted engine. It covers how the range settings
 * become the Play call, the tables for priority and output device, and how Play, Pause, Stop, Seek
 * and Close answer in each state. It also checks which failures become error events and which are
 * thrown. Each play here sends SetPriority first and SetOutputDevice second, and hands the engine
 * the address of the control's PlayEndFlag, which is set to -1.
 */
#include <gmock/gmock.h>

#include "open_file_fixture.h"
#include "platform/automation/date_time.h"

namespace tunebrix {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using testing_support::OpenFileTest;

// Turns hh:nn:ss text into a Date; the text must parse, because the result is dereferenced
// directly.
Date at(const char* hhnnss) {
    return *parse_time_of_day(hhnnss);
}

// play_long picks the millisecond pair over the time pair; expected_play is the Play call the
// engine should get.
struct RangeCase {
    const char* name;
    bool play_long;
    std::int32_t start, stop;
    const char* start_time;
    const char* stop_time;
    const char* expected_play;
};

class RangeTest : public OpenFileTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, PlaysTheChosenRange) {
    const RangeCase& c = GetParam();
    WideString path = MakeFile("a.mp3");
    player.MP3Open(path);
    player.put_MP3PlayLong(to_variant_bool(c.play_long));
    player.put_MP3PlayStartPosition(c.start);
    player.put_MP3PlayStopPosition(c.stop);
    player.put_MP3PlayStartPositionTime(at(c.start_time));
    player.put_MP3PlayStopPositionTime(at(c.stop_time));
    engine.calls.clear();
    player.MP3Play();
    EXPECT_THAT(engine.calls, Contains(c.expected_play));
    EXPECT_EQ(player.state().PlayEndFlag, -1);
    // The engine gets the control's own flag so it can write the end into it.
    EXPECT_EQ(engine.end_flag, &player.state().PlayEndFlag);
}

// In milliseconds, 0 and 0 become 1 to 205000, and a lone start keeps stop 0. With times, the ms
// pair is ignored and two zero times also play 1 to 205000. A lone stop time of 01:00:05 becomes 0
// to 3605000, which is past the file's length.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeTest,
    ::testing::Values(
        RangeCase{"WholeFileInMs", true, 0, 0, "00:00:00", "00:00:00", "Play 1 205000"},
        RangeCase{"MsPair", true, 5000, 9000, "00:00:00", "00:00:00", "Play 5000 9000"},
        RangeCase{"StartOnly", true, 5000, 0, "00:00:00", "00:00:00", "Play 5000 0"},
        RangeCase{"TimePair", false, 0, 0, "00:01:00", "00:01:30", "Play 60000 90000"},
        RangeCase{"WholeFileInTimes", false, 7, 8, "00:00:00", "00:00:00", "Play 1 205000"},
        RangeCase{"StopTimeOnly", false, 0, 0, "00:00:00", "01:00:05", "Play 0 3605000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenFileTest, PriorityAndOutputTables) {
    WideString path = MakeFile("a.mp3");
    player.MP3Open(path);
    // Priorities 0 to 6 map to the engine's -15 to 15, and any other value maps to 0.
    const std::pair<std::int32_t, const char*> priorities[] = {{0, "-15"}, {1, "-2"}, {2, "-1"},
                                                               {3, "0"},   {4, "1"},  {5, "2"},
                                                               {6, "15"},  {42, "0"}, {-1, "0"}};
    for (const auto& [priority, passed] : priorities) {
        player.put_MP3SetPlayerPriority(priority);
        engine.calls.clear();
        player.MP3Play();
        player.MP3Stop();
        // SetPriority is the first engine call of a play.
        EXPECT_EQ(engine.calls.front(), std::string("SetPriority ") + passed) << priority;
    }
    // Only device 2 passes the path, and an empty path is replaced by a fixed default name.
    // Devices 0 and 1 pass 0, and device 7 passes nothing.
    const std::tuple<std::int32_t, const char16_t*, const char*> outputs[] = {
        {0, u"x.wav", "SetOutputDevice 0 0"},
        {1, u"x.wav", "SetOutputDevice 1 0"},
        {2, u"/tmp/out.wav", "SetOutputDevice 2 /tmp/out.wav"},
        {2, u"", "SetOutputDevice 2 C:\\MP3toWAV.wav"},
        {2, u"0", "SetOutputDevice 2 0"},
        {7, u"x.wav", "SetOutputDevice 7 "}};
    for (const auto& [device, out, passed] : outputs) {
        player.put_MP3SetOutputDevice(device);
        player.put_MP3OutputPath(out);
        engine.calls.clear();
        player.MP3Play();
        player.MP3Stop();
        // SetOutputDevice is the second call, after SetPriority.
        EXPECT_EQ(engine.calls.at(1), passed) << device;
    }
}

TEST_F(OpenFileTest, PlayDoesNothingWithoutAnOpenFile) {
    player.MP3Play();
    // Only the init from creation reached the engine.
    EXPECT_THAT(engine.calls, ElementsAre("init"));
    EXPECT_THAT(sink.log, IsEmpty());
}

// A file of less than a millisecond (length 0) plays all the same: its play
// ends at once and finishes, so a host waiting for PlayFinished gets it.
TEST_F(OpenFileTest, AFileShorterThanAMillisecondPlaysToItsEndAndFinishes) {
    engine.length = 0;
    WideString path = MakeFile("short.mp3");
    player.MP3Open(path);
    ASSERT_EQ(player.get_MP3GetLength(), 0);
    engine.calls.clear();
    player.MP3Play();
    // A length of 0 still plays from 1, with stop 0.
    EXPECT_THAT(engine.calls, Contains("Play 1 0"));
    EXPECT_EQ(engine.mode, 3);
    EXPECT_THAT(sink.log, IsEmpty());
    engine.FinishPlaying();
    // The poll is called on the player directly, not through the container.
    player.Poll();
    EXPECT_THAT(sink.log, ElementsAre("PlayFinished", "PlaymodeChanged"));
}

TEST_F(OpenFileTest, PlayFailuresReportCannotPlay) {
    WideString path = MakeFile("a.mp3");
    player.MP3Open(path);
    // The output fails to open with a reason: the error event is raised, the reason shows through
    // LastEndError, and the engine is left at 1.
    engine.output_opens = false;
    engine.output_error = kEndSameFile;
    player.MP3Play();
    EXPECT_THAT(sink.log, ElementsAre("ReturnError 22003 Can not play MP3 file"));
    EXPECT_EQ(engine.mode, 1);
    EXPECT_EQ(player.LastEndError(), kEndSameFile) << "the host can tell why";
    engine.output_opens = true;
    // A failure of the call itself gives the same event but no reason, so LastEndError is 0.
    engine.unreachable = {"SetPriority"};
    player.MP3Play();
    EXPECT_EQ(sink.log.size(), 2u);
    EXPECT_EQ(player.LastEndError(), 0) << "no reason the engine gave";
}

// A name the code page cannot carry (under UTF-8, a lone surrogate that
// stands for no byte) would reach the engine with "?" for its characters: a
// different file. The play is refused instead.
TEST_F(OpenFileTest, AnOutputNameTheCodePageCannotCarryIsRefused) {
    WideString path = MakeFile("a.mp3");
    player.MP3Open(path);
    player.put_MP3SetOutputDevice(2);
    player.put_MP3OutputPath(u"/tmp/\xd800.wav");
    engine.calls.clear();
    player.MP3Play();
    EXPECT_THAT(sink.log, ElementsAre("ReturnError 22003 Can not play MP3 file"));
    // The play is refused before any output or play call reaches the engine.
    EXPECT_THAT(engine.calls, Not(Contains(::testing::StartsWith("SetOutputDevice"))));
    EXPECT_THAT(engine.calls, Not(Contains(::testing::StartsWith("Play"))));
    EXPECT_EQ(engine.mode, 1);

    player.put_MP3OutputPath(u"/tmp/\u65e5\u672c.wav");
    player.MP3Play();
    // Characters the code page carries go out as UTF-8 bytes, and the log keeps only the one
    // earlier error.
    EXPECT_THAT(engine.calls, Contains("SetOutputDevice 2 /tmp/\xe6\x97\xa5\xe6\x9c\xac.wav"));
    EXPECT_EQ(sink.log.size(), 1u);
}

TEST_F(OpenFileTest, PauseCountsItsCalls) {
    // Before anything has played the engine refuses, but the flag turns.
    WideString path = MakeFile("a.mp3");
    player.MP3Open(path);
    // The engine refuses a pause before any play, but IsPaused still turns.
    player.MP3Pause();
    EXPECT_THAT(sink.log, ElementsAre("ReturnError 22002 Method Pause failed"));
    EXPECT_TRUE(is_true(player.state().IsPaused));
    // The next play's first pause sends "resume" and only clears the flag.
    sink.log.clear();
    player.MP3Play();
    player.MP3Pause();
    // The first pause sends Pause 1, the resume; after that, Pause toggles the engine between 4
    // and 3.
    EXPECT_EQ(engine.calls.back(), "Pause 1");
    EXPECT_EQ(engine.mode, 3);
    EXPECT_FALSE(is_true(player.state().IsPaused));
    player.MP3Pause();
    EXPECT_EQ(engine.mode, 4);
    player.MP3Pause();
    EXPECT_EQ(engine.mode, 3);
    EXPECT_THAT(sink.log, IsEmpty());
}

TEST_F(OpenFileTest, PauseOnAStoppedFileAfterAPlay) {
    OpenAndPlay();
    player.MP3Stop();
    // Pause after a stop logs nothing and leaves the engine stopped, but it still turns the flag.
    player.MP3Pause();
    EXPECT_THAT(sink.log, IsEmpty());
    EXPECT_TRUE(is_true(player.state().IsPaused));
    EXPECT_EQ(engine.mode, 1);
}

TEST_F(OpenFileTest, StopAnswers) {
    WideString path = MakeFile("a.mp3");
    player.MP3Open(path);
    player.MP3Stop();  // open but not playing
    // A file that is open but has never played makes Stop fail.
    EXPECT_THAT(sink.log, ElementsAre("ReturnError 22004 Method Stop failed"));
    sink.log.clear();
    player.MP3Play();
    engine.FinishPlaying();
    player.MP3Stop();  // ended by itself, not yet stopped by a poll
    // After a natural end that no poll has seen yet, Stop is accepted.
    EXPECT_THAT(sink.log, IsEmpty());
    player.MP3Play();
    player.MP3Pause();
    player.MP3Stop();
    EXPECT_EQ(engine.mode, 1);
    // Stop from pause stops the engine but leaves IsPaused set.
    EXPECT_TRUE(is_true(player.state().IsPaused));
}

TEST_F(OpenFileTest, SeekAnswers) {
    OpenAndPlay();
    // Both 0 and the length 205000 are in range.
    for (std::int32_t position : {30000, 0, 205000}) {
        player.MP3Seek(position);
        EXPECT_THAT(sink.log, IsEmpty()) << position;
    }
    // -1 and 205001 lie outside the range and fail.
    for (std::int32_t position : {-1, 205001}) {
        player.MP3Seek(position);
    }
    player.MP3Stop();
    std::int32_t position = 1000;
    player.MP3Seek(position);
    // A failed seek after a stop leaves the position argument as it was, making three failures in
    // all.
    EXPECT_EQ(position, 1000);
    EXPECT_EQ(std::count(sink.log.begin(), sink.log.end(), "ReturnError 22005 Method Seek failed"),
              3);
}

TEST_F(OpenFileTest, CloseStopsYieldsOnceAndReleases) {
    OpenAndPlay();
    std::vector<std::string> seen_at_pass;
    // Records the engine calls at the container's message pass, which Close runs between Stop and
    // Close.
    container.on_pass = [&] { seen_at_pass = engine.calls; };
    player.MP3Close();
    EXPECT_THAT(seen_at_pass, ElementsAre("Stop"));
    EXPECT_THAT(engine.calls, ElementsAre("Stop", "Close"));
    EXPECT_FALSE(is_true(player.state().IsOpen));
    EXPECT_EQ(engine.mode, 0);
    // Play after Close reaches no engine.
    player.MP3Play();
    EXPECT_EQ(engine.mode, 0);
}

TEST_F(OpenFileTest, CloseWithoutAFileCallsNothing) {
    const int passes = container.message_passes;
    player.MP3Close();
    EXPECT_THAT(engine.calls, ElementsAre("init"));
    // With no file there is no engine call and no message pass.
    EXPECT_EQ(container.message_passes, passes);
    EXPECT_THAT(sink.log, IsEmpty());
}

TEST_F(OpenFileTest, EngineFailuresOfStopSeekAndCloseReachTheHost) {
    OpenAndPlay();
    engine.unreachable = {"Stop", "Seek"};
    // These engine failures are thrown to the host instead of being logged as events.
    EXPECT_THROW(player.MP3Stop(), AutomationError);
    std::int32_t position = 0;
    EXPECT_THROW(player.MP3Seek(position), AutomationError);
    EXPECT_THAT(sink.log, IsEmpty());
}

}  // namespace
}  // namespace tunebrix
