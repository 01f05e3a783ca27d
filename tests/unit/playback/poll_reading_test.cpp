// What a tick of the poll makes of the engine's mode and position, apart from
// the control: which mode steps end a play and which raise PlaymodeChanged.
#include "playback/poll_reading.h"

#include <gtest/gtest.h>

#include "engine/engine_enums.h"

namespace tunebrix::playback {
namespace {

// previous and mode are the engine modes at the last tick and now; play_started says a play of
// ours began between them.
struct StepCase {
    const char* name;
    std::int16_t previous;
    std::int16_t mode;
    bool play_started;
    bool play_ended;
    bool mode_changed;
};

class ModeStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(ModeStepTest, EndsAPlayAndChangesTheModeAsTheStepSays) {
    const StepCase& c = GetParam();
    const ModeStep step = ReadModeStep(c.previous, c.mode, c.play_started);
    EXPECT_EQ(step.play_ended, c.play_ended);
    EXPECT_EQ(step.mode_changed, c.mode_changed);
}

// A play ends when the mode leaves kPlaying for anything but kPaused, when it reaches kEnded from
// kFileOpen, or when kEnded repeats after a start in between; a stop from kPaused is no end. The
// mode counts as changed whenever it differs, and also for the repeated kEnded with a start.
INSTANTIATE_TEST_SUITE_P(
    Steps, ModeStepTest,
    ::testing::Values(StepCase{"StillPlaying", kPlaying, kPlaying, false, false, false},
                      StepCase{"StoppedWhilePlaying", kPlaying, kFileOpen, false, true, true},
                      StepCase{"EndedWhilePlaying", kPlaying, kEnded, false, true, true},
                      StepCase{"ClosedWhilePlaying", kPlaying, kNoFile, false, true, true},
                      StepCase{"Paused", kPlaying, kPaused, false, false, true},
                      StepCase{"StoppedWhilePaused", kPaused, kFileOpen, false, false, true},
                      StepCase{"Started", kFileOpen, kPlaying, true, false, true},
                      StepCase{"StartedAndEndedBetweenTicks", kFileOpen, kEnded, true, true, true},
                      StepCase{"EndedUnseenWithoutAStartOfOurs", kFileOpen, kEnded, false, true,
                               true},
                      StepCase{"EndedTwiceBetweenTicks", kEnded, kEnded, true, true, true},
                      StepCase{"StillEnded", kEnded, kEnded, false, false, false},
                      StepCase{"StartThatDidNotRun", kFileOpen, kFileOpen, true, false, false},
                      StepCase{"EngineFoundNoFile", kNoPlayer, kNoFile, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PollReadingTest, KeepsPositionsInsideTheFileAndReadsOthersAsZero) {
    // Five hours in ms is 18,000,000, and it must survive as a position.
    constexpr std::int32_t kFiveHours = 5 * 3600 * 1000;
    EXPECT_EQ(PositionInFile(kFiveHours - 1, kFiveHours), kFiveHours - 1);
    EXPECT_EQ(PositionInFile(1000, 1000), 1000);
    EXPECT_EQ(PositionInFile(0, 1000), 0);
    // A position past the length or below zero reads as 0, while exactly the length is kept.
    EXPECT_EQ(PositionInFile(1001, 1000), 0);
    EXPECT_EQ(PositionInFile(-1, 1000), 0);
}

// Rounds to the nearest percent: 6 of 1000 is 0.6% and gives 1, and 994 is 99.4% and gives 99. A
// length of 0 or less gives 0 instead of dividing.
TEST(PollReadingTest, SliderIsTheRoundedPercentageAndZeroForAFileOfNoLength) {
    EXPECT_EQ(SliderPosition(500, 1000), 50);
    EXPECT_EQ(SliderPosition(6, 1000), 1);
    EXPECT_EQ(SliderPosition(994, 1000), 99);
    EXPECT_EQ(SliderPosition(1000, 1000), 100);
    EXPECT_EQ(SliderPosition(0, 0), 0);
    EXPECT_EQ(SliderPosition(0, -1), 0);
}

}  // namespace
}  // namespace tunebrix::playback
