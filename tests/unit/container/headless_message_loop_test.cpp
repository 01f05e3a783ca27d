/*
 * Checks the headless loop's scheduling on a manual clock, where time moves only through Advance,
 * RunFor and RunUntil, then its sleeping and waking on the real clock. A pass runs what is due in
 * due order, with posts before ticks, and leaves work posted during it to the next pass. Ticks do
 * not nest, and missed ones collapse into one.
 */
#include "platform/container/headless_message_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tunebrix {
namespace {

class MessageLoopTest : public ::testing::Test {
  protected:
    HeadlessMessageLoop loop{HeadlessMessageLoop::ClockKind::Manual};
    std::vector<std::string> log;

    auto record(std::string what) {
        return [this, what] { log.push_back(what); };
    }
};

TEST_F(MessageLoopTest, PostedMessagesRunBeforeDueTicksInTheOrderTheyFallDue) {
    loop.CreateTimer(100, record("tick"));
    loop.Post(50, record("late"));
    loop.Post(0, record("first"));
    loop.Post(0, record("second"));
    // After 100 ms all four are due: "first" and "second" at 0 in posting order, "late" at 50,
    // then the tick.
    loop.Advance(100);
    loop.ProcessPendingMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "late", "tick"}));
}

TEST_F(MessageLoopTest, MessagePostedDuringAPassWaitsForTheNextPass) {
    loop.Post(0, [this] {
        log.push_back("outer");
        loop.Post(0, record("inner"));
    });
    loop.ProcessPendingMessages();
    EXPECT_EQ(log, std::vector<std::string>{"outer"});
    loop.ProcessPendingMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(MessageLoopTest, MessageIsNotRunBeforeItsTime) {
    loop.Post(30, record("due"));
    loop.Advance(29);
    loop.ProcessPendingMessages();
    EXPECT_TRUE(log.empty());
    loop.Advance(1);
    loop.ProcessPendingMessages();
    EXPECT_EQ(log, std::vector<std::string>{"due"});
}

TEST_F(MessageLoopTest, TickNeverRunsInsideItselfButOtherTimersDo) {
    int depth = 0;
    int deepest = 0;
    int ticks = 0;
    loop.CreateTimer(10, [&] {
        ++ticks;
        ++depth;
        deepest = std::max(deepest, depth);
        loop.Advance(10);  // the thread was busy for a whole interval
        loop.ProcessPendingMessages();
        --depth;
    });
    loop.CreateTimer(10, record("other"));
    // Both timers fall due at 10. The first one's tick moves time to 20 and runs a nested pass, in
    // which only the other timer runs.
    loop.Advance(10);
    loop.ProcessPendingMessages();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(deepest, 1);
    // The other timer ran inside the first one's tick, and was not due again
    // after it.
    EXPECT_EQ(log, (std::vector<std::string>{"other"}));
}

TEST_F(MessageLoopTest, MissedTicksAreNotQueued) {
    int ticks = 0;
    loop.CreateTimer(350, [&] { ++ticks; });
    // 3500 ms is ten intervals of 350, yet only one tick runs, even over two passes.
    loop.Advance(3500);
    loop.ProcessPendingMessages();
    loop.ProcessPendingMessages();
    EXPECT_EQ(ticks, 1);
    // The next interval counts from the late tick.
    loop.Advance(349);
    loop.ProcessPendingMessages();
    EXPECT_EQ(ticks, 1);
    loop.Advance(1);
    loop.ProcessPendingMessages();
    EXPECT_EQ(ticks, 2);
}

TEST_F(MessageLoopTest, RunForTicksOncePerIntervalOfManualTime) {
    int ticks = 0;
    loop.CreateTimer(350, [&] { ++ticks; });
    // 1050 / 350 gives 3 ticks, and the manual clock ends at exactly 1050.
    loop.RunFor(1050);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(loop.NowMs(), 1050);
}

TEST_F(MessageLoopTest, DisabledTimerIsSilentAndCountsAFreshIntervalWhenEnabled) {
    int ticks = 0;
    const auto timer = loop.CreateTimer(100, [&] { ++ticks; });
    loop.SetTimerEnabled(timer, false);
    EXPECT_FALSE(loop.TimerEnabled(timer));
    loop.RunFor(500);
    EXPECT_EQ(ticks, 0);
    // Enabled at 500, the timer waits a full 100 ms from then: it is silent at 599 and ticks at
    // 600.
    loop.SetTimerEnabled(timer, true);
    loop.Advance(99);
    loop.ProcessPendingMessages();
    EXPECT_EQ(ticks, 0);
    loop.Advance(1);
    loop.ProcessPendingMessages();
    EXPECT_EQ(ticks, 1);
}

TEST_F(MessageLoopTest, TickMayDestroyItsOwnTimer) {
    int ticks = 0;
    HeadlessMessageLoop::TimerId timer = 0;
    timer = loop.CreateTimer(10, [&] {
        ++ticks;
        // Destroying the timer from inside its own tick is allowed and stops every later tick in
        // the 100 ms run.
        loop.DestroyTimer(timer);
    });
    loop.RunFor(100);
    EXPECT_EQ(ticks, 1);
}

TEST_F(MessageLoopTest, RunUntilStopsRightAfterTheMessageThatFinishesIt) {
    bool done = false;
    loop.Post(10, [&] {
        log.push_back("finishes");
        done = true;
    });
    loop.Post(10, record("after"));
    // Both messages fall due at 10 in one pass. RunUntil checks its condition after each message
    // and returns at once, with the clock at 10 rather than at the 1000 ms limit.
    EXPECT_TRUE(loop.RunUntil([&] { return done; }, 1000));
    EXPECT_EQ(log, std::vector<std::string>{"finishes"});
    EXPECT_EQ(loop.NowMs(), 10);
    // The rest of that pass is still waiting, and runs next.
    loop.ProcessPendingMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"finishes", "after"}));
}

TEST_F(MessageLoopTest, RunUntilTimesOutAtItsDeadline) {
    loop.Post(500, record("too late"));
    // Nothing makes the condition true, so RunUntil returns false with the clock at the 200 ms
    // deadline and the message due at 500 unrun.
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 200));
    EXPECT_EQ(loop.NowMs(), 200);
    EXPECT_TRUE(log.empty());
}

TEST(MessageLoopRealClock, RunForTakesAboutThatLong) {
    // Default construction uses the real clock; the upper bound of 5 is 110 / 20 rounded down.
    HeadlessMessageLoop loop;
    int ticks = 0;
    loop.CreateTimer(20, [&] { ++ticks; });
    const auto start = loop.NowMs();
    loop.RunFor(110);
    EXPECT_GE(loop.NowMs() - start, 110);
    // At most one tick per interval; a busy machine may miss some.
    EXPECT_GE(ticks, 1);
    EXPECT_LE(ticks, 5);
}

// A loop asleep with nothing due wakes for what another thread posts, for a
// wake-up and for input on the watched descriptor, long before its time-out.
TEST(MessageLoopRealClock, ASleepingLoopWakesForAnotherThreadsMessage) {
    HeadlessMessageLoop loop;
    // A plain bool is enough here because it is set inside the posted task, which runs on the
    // loop's own thread.
    bool ran = false;
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        loop.PostFromAnyThread([&] { ran = true; });
    });
    const auto start = loop.NowMs();
    EXPECT_TRUE(loop.RunUntil([&] { return ran; }, 60'000));
    poster.join();
    // Ten seconds, far short of the 60 s limit, shows the loop woke early rather than timing out.
    EXPECT_LT(loop.NowMs() - start, 10'000);
}

TEST(MessageLoopRealClock, WakeAndWatchedInputEndTheSleep) {
    HeadlessMessageLoop loop;
    // This is atomic because the waker thread writes it while the loop's condition reads it.
    std::atomic<bool> woken = false;
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        woken = true;
        loop.Wake();
    });
    const auto start = loop.NowMs();
    EXPECT_TRUE(loop.RunUntil([&] { return woken.load(); }, 60'000));
    waker.join();
    EXPECT_LT(loop.NowMs() - start, 10'000);

    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    // The read end is watched, and the single byte written is what ends the second sleep.
    loop.WatchReadable(pipe_fds[0]);
    std::atomic<bool> written = false;
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        written = true;
        ASSERT_EQ(::write(pipe_fds[1], "k", 1), 1);
    });
    const auto again = loop.NowMs();
    EXPECT_TRUE(loop.RunUntil([&] { return written.load(); }, 60'000));
    writer.join();
    EXPECT_LT(loop.NowMs() - again, 10'000);
    // The read end is unwatched with -1 before both pipe ends are closed.
    loop.WatchReadable(-1);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
}

}  // namespace
}  // namespace tunebrix
