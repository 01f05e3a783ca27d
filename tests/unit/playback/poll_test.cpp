/*
 * Ticks the container's poll against the scripted engine and checks the events it raises, the
 * positions it keeps and the end reasons it records. A poll compares the engine's mode with the
 * last one it saw. An end raises PlayFinished before PlaymodeChanged and stops the engine to mode
 * 1, and the player reports mode 2 until the next poll. EndNoticeTest covers the engine's notice
 * descriptor, which runs the same poll at once instead of waiting for the timer.
 */
#include <gmock/gmock.h>

#include <cerrno>

#include "open_file_fixture.h"
#include "platform/automation/date_time.h"

namespace tunebrix {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::OpenFileTest;

class PollTest : public OpenFileTest {
  protected:
    // This is the timer's route: a container tick runs the player's poll.
    void Poll() { container.Tick(); }
};

TEST_F(PollTest, NaturalEndFinishesThenChangesMode) {
    OpenAndPlay();
    // The first poll sees the play that OpenAndPlay started and reports the change to 3.
    Poll();
    EXPECT_THAT(sink.log, ElementsAre("PlaymodeChanged"));
    engine.position = 102500;
    Poll();
    EXPECT_EQ(player.get_MP3GetSliderPosition(), 50);
    // 102500 ms is half of 205000, so the slider is 50, and the time shows 102 whole seconds.
    EXPECT_EQ(format_time_of_day(player.get_MP3GetTimePosition()), "00:01:42");
    sink.log.clear();
    engine.FinishPlaying();
    Poll();
    // The end is raised first and the poll stops the engine; the control then keeps only the
    // length in ms, while position, slider and both times go to 0.
    EXPECT_THAT(sink.log, ElementsAre("PlayFinished", "PlaymodeChanged"));
    EXPECT_EQ(player.get_MP3GetPlayerMode(), 2);
    EXPECT_EQ(engine.mode, 1);
    EXPECT_EQ(player.get_MP3GetCurrentPos(), 0);
    EXPECT_EQ(player.get_MP3GetSliderPosition(), 0);
    EXPECT_EQ(player.get_MP3GetTimePosition(), Date{0.0});
    EXPECT_EQ(player.get_MP3GetTimeLength(), Date{0.0});
    EXPECT_EQ(player.get_MP3GetLength(), 205000);
    sink.log.clear();
    // The next poll sees the engine's 1 and reports that change.
    Poll();
    EXPECT_THAT(sink.log, ElementsAre("PlaymodeChanged"));
    EXPECT_EQ(player.get_MP3GetPlayerMode(), 1);
    WideString next = MakeFile("next.mp3");
    player.MP3Open(next);
    EXPECT_TRUE(is_true(player.state().IsOpen));
}

TEST_F(PollTest, PlayThatEndsBetweenTwoPollsStillFinishes) {
    OpenAndPlay();
    // No poll ever saw mode 3, yet the start recorded by MP3Play makes the end count.
    engine.FinishPlaying();
    Poll();
    EXPECT_THAT(sink.log, ElementsAre("PlayFinished", "PlaymodeChanged"));
    EXPECT_EQ(engine.mode, 1);
    WideString next = MakeFile("next.mp3");
    player.MP3Open(next);
    EXPECT_EQ(sink.log.size(), 2u);
}

// Two short sounds one after another, each over before a poll saw it play:
// the poll before the second play's end read "ended" too.
TEST_F(PollTest, EachOfTwoPlaysThatEndBetweenPollsFinishes) {
    OpenAndPlay();
    engine.FinishPlaying();
    Poll();
    EXPECT_THAT(sink.log, ElementsAre("PlayFinished", "PlaymodeChanged"));
    WideString next = MakeFile("next.mp3");
    player.MP3Open(next);
    player.MP3Play();
    // The previous poll left the mode it read at ended, so this end shows as ended to ended, and
    // the play started in between makes it an end.
    engine.FinishPlaying();
    sink.log.clear();
    Poll();
    EXPECT_THAT(sink.log, ElementsAre("PlayFinished", "PlaymodeChanged"));
    EXPECT_EQ(engine.mode, 1);
    sink.log.clear();
    Poll();
    EXPECT_THAT(sink.log, ElementsAre("PlaymodeChanged"));
    EXPECT_EQ(player.get_MP3GetPlayerMode(), 1);
    sink.log.clear();
    Poll();
    EXPECT_THAT(sink.log, IsEmpty());
}

// Stopping while playing is an end, but stopping from pause only changes the mode.
TEST_F(PollTest, HostStopFinishesButAPausedStopDoesNot) {
    OpenAndPlay();
    Poll();
    player.MP3Stop();
    sink.log.clear();
    Poll();
    EXPECT_THAT(sink.log, ElementsAre("PlayFinished", "PlaymodeChanged"));

    player.MP3Play();
    Poll();
    player.MP3Pause();
    Poll();
    player.MP3Stop();
    sink.log.clear();
    Poll();
    EXPECT_THAT(sink.log, ElementsAre("PlaymodeChanged"));
}

// While the pause flag set after the stop is still up, the next end raises no PlayFinished and the
// poll leaves the engine in mode 2.
TEST_F(PollTest, UnmatchedPauseKeepsAnEndedPlayInModeTwo) {
    OpenAndPlay();
    player.MP3Stop();
    player.MP3Pause();  // the flag turns; the engine does nothing
    player.MP3Play();
    Poll();
    engine.FinishPlaying();
    sink.log.clear();
    Poll();
    EXPECT_THAT(sink.log, ElementsAre("PlaymodeChanged"));
    EXPECT_EQ(engine.mode, 2);
}

TEST_F(PollTest, HandlerThatPlaysTheNextFileRunsBeforeTheModeComparison) {
    OpenAndPlay();
    Poll();
    WideString next = MakeFile("next.mp3", 4096, "Next");
    // PlayFinished's handler opens and plays the next file inside the poll. That poll still
    // reports 2, and only the next one sees the new 3.
    sink.on_finished = [&] {
        player.MP3Open(next);
        player.MP3Play();
    };
    engine.FinishPlaying();
    sink.log.clear();
    Poll();
    EXPECT_THAT(sink.log, ElementsAre("PlayFinished", "PlaymodeChanged"));
    EXPECT_EQ(player.get_MP3GetPlayerMode(), 2);
    EXPECT_EQ(player.get_MP3Title(), u"Next");
    sink.log.clear();
    Poll();
    EXPECT_THAT(sink.log, ElementsAre("PlaymodeChanged"));
    EXPECT_EQ(player.get_MP3GetPlayerMode(), 3);
}

TEST_F(PollTest, PositionsOfLongFilesAreKeptAndStaleOnesReadZero) {
    engine.length = 6000000;
    OpenAndPlay();
    // The length is 6,000,000 ms, so -20 and 6000001 lie outside it and read 0. 90500 shows as
    // 00:01:30, and 5500000 of 6000000 is 91.7%, so the slider is 92.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {5500000, 5500000}, {-20, 0}, {6000001, 0}, {90500, 90500}};
    for (const auto& [reported, shown] : cases) {
        engine.position = reported;
        Poll();
        EXPECT_EQ(player.get_MP3GetCurrentPos(), shown) << reported;
    }
    EXPECT_EQ(format_time_of_day(player.get_MP3GetTimePosition()), "00:01:30");
    engine.position = 5500000;
    Poll();
    EXPECT_EQ(player.get_MP3GetSliderPosition(), 92);
}

TEST_F(PollTest, PausedPositionKeepsTheLastPlayingValues) {
    OpenAndPlay();
    engine.position = 40000;
    Poll();
    player.MP3Pause();
    // While paused, the poll keeps the last playing position instead of the engine's 99999.
    engine.position = 99999;
    Poll();
    EXPECT_EQ(player.get_MP3GetCurrentPos(), 40000);
}

// A play whose output failed ends as any play does, but the failure comes
// first: a host waiting for the end knows the play failed when the end comes,
// and why.
TEST_F(PollTest, AFailedPlayReportsCannotPlayBeforeItFinishes) {
    OpenAndPlay();
    Poll();
    sink.log.clear();
    engine.FailPlaying(ENOSPC);
    Poll();
    EXPECT_THAT(sink.log, ElementsAre("ReturnError 22003 Can not play MP3 file", "PlayFinished",
                                      "PlaymodeChanged"));
    // The engine's errno is kept for the host; the next clean end sets it back to 0.
    EXPECT_EQ(player.LastEndError(), ENOSPC);
    EXPECT_EQ(engine.mode, 1);

    // The next play that reaches its end raises no failure and clears the reason.
    player.MP3Play();
    engine.FinishPlaying();
    sink.log.clear();
    Poll();
    EXPECT_THAT(sink.log, ElementsAre("PlayFinished", "PlaymodeChanged"));
    EXPECT_EQ(player.LastEndError(), 0);
}

// Where a failed play was is kept for the host's message ("went away at
// 0:03"), though the control's own position goes back to 0 as after any end.
TEST_F(PollTest, AFailedPlayKeepsWhereItWas) {
    OpenAndPlay();
    Poll();
    engine.FailPlaying(ECONNRESET);
    engine.position = 3250;
    Poll();
    EXPECT_EQ(player.LastEndError(), ECONNRESET);
    EXPECT_EQ(player.LastEndPosition(), 3250);
    // The failure position is kept apart from the current position, and MP3Play clears it.
    EXPECT_EQ(player.get_MP3GetCurrentPos(), 0);

    player.MP3Play();
    EXPECT_EQ(player.LastEndPosition(), 0);
    engine.FinishPlaying();
    Poll();
    EXPECT_EQ(player.LastEndPosition(), 0);
}

TEST_F(PollTest, AStoppedPlayAfterAFailedOneIsNoFailure) {
    OpenAndPlay();
    engine.FailPlaying(EIO);
    Poll();
    player.MP3Play();
    Poll();
    player.MP3Stop();
    sink.log.clear();
    Poll();
    // A stop after a failed play raises no failure event and clears the old reason.
    EXPECT_THAT(sink.log, ElementsAre("PlayFinished", "PlaymodeChanged"));
    EXPECT_EQ(player.LastEndError(), 0);
}

TEST_F(PollTest, FirstPollRaisesNothingWhileTheEngineHasNoFile) {
    Poll();
    EXPECT_THAT(sink.log, IsEmpty());
    // Mode stays 0 because the engine has no file yet.
    EXPECT_EQ(player.get_MP3GetPlayerMode(), 0);
}

TEST_F(PollTest, NoPollAfterAFailedCreation) {
    testing_support::FakeContainer other_container;
    testing_support::FakeEngine other_engine;
    other_engine.unreachable = {"init"};
    // Creation fails because init cannot reach the engine. The fake container still ticks, and the
    // failed control must make no engine call.
    TunebrixPlayer failed(PlayerServices{&other_container, &other_engine, nullptr, &multimedia});
    failed.Initialize();
    other_engine.unreachable.clear();
    other_engine.mode = kPlaying;
    other_container.Tick();
    EXPECT_THAT(other_engine.calls, IsEmpty());
}

}  // namespace
}  // namespace tunebrix

namespace tunebrix {
namespace {

class EndNoticeTest : public testing_support::OpenFileTest {};

// The engine's notice runs the poll at once, so the end is reported without
// waiting for the timer; without news nothing runs.
TEST_F(EndNoticeTest, PollsOnlyWhenTheEngineTellsSomething) {
    const int fd = player.EndNotice();
    // Zero or more is a usable descriptor; -1 means the engine has no notice, as the next test
    // shows.
    ASSERT_GE(fd, 0);
    OpenAndPlay();
    container.Tick();
    sink.log.clear();
    // With no news the call answers false and no poll runs.
    EXPECT_FALSE(player.PollOnNotice());
    EXPECT_THAT(sink.log, ::testing::IsEmpty());

    engine.FinishPlaying();
    EXPECT_TRUE(player.PollOnNotice());
    EXPECT_THAT(sink.log, ::testing::ElementsAre("PlayFinished", "PlaymodeChanged"));
    // The notice is consumed, so a second call finds nothing.
    EXPECT_EQ(engine.notice, 0) << "taken";
    EXPECT_FALSE(player.PollOnNotice());
}

TEST_F(EndNoticeTest, AnEngineWithoutTheNoticeLeavesThePollToTheTimer) {
    engine.unreachable = {"EndNotice", "TakeNotice"};
    EXPECT_EQ(player.EndNotice(), -1);
    OpenAndPlay();
    engine.FinishPlaying();
    // Without a notice, the end waits for the timer's poll.
    EXPECT_FALSE(player.PollOnNotice());
}

}  // namespace
}  // namespace tunebrix
