/*
 * Tests the player control's property lets and gets through the PlayerTest fixture, whose
 * container records each change notification by name in notified. A stop position or time is
 * adjusted against the current start, while a start is stored as given. When that adjustment
 * overflows, the let throws an AutomationError, still stores its argument and notifies nothing.
 */
#include <gmock/gmock.h>

#include "control/type_library.h"
#include "platform/automation/date_time.h"
#include "player_fixture.h"
#include "tunebrix/automation_error.h"

namespace tunebrix {
namespace {

using ::testing::ElementsAre;
using testing_support::PlayerTest;

// Turns an "hh:nn:ss" text into a Date; every caller here passes a well-formed time.
Date at(const char* hhnnss) {
    return *parse_time_of_day(hhnnss);
}

// CreateNew runs Initialize and then InitProperties, and the defaults must arrive without a single
// change notification.
TEST_F(PlayerTest, NewInstanceStartsWithItsDefaults) {
    CreateNew();
    for (const WideString& text :
         {player.get_MP3Title(), player.get_MP3Interpret(), player.get_MP3Album(),
          player.get_MP3Comment(), player.get_MP3Year()}) {
        EXPECT_EQ(text, u"0");
    }
    EXPECT_EQ(player.state().MP3OutputPath, u"0");
    EXPECT_EQ(player.get_MP3SetPlayerPriority(), 5);
    EXPECT_EQ(player.get_MP3SetOutputDevice(), 0);
    EXPECT_EQ(player.get_MP3PlayLong(), VariantBool::False);
    EXPECT_EQ(player.get_MP3GetTimeLength(), Date{0.0});
    EXPECT_TRUE(container.notified.empty());
}

// One stop position to set after a start of 500, and the stop the getter must then answer.
struct StopCase {
    std::int32_t stop;
    std::int32_t stored;
};
class StopPositionRule : public PlayerTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopPositionRule, StopIsAboveStartOrZero) {
    player.put_MP3PlayStartPosition(500);
    player.put_MP3PlayStopPosition(GetParam().stop);
    EXPECT_EQ(player.get_MP3PlayStopPosition(), GetParam().stored);
    EXPECT_THAT(container.notified, ElementsAre("MP3PlayStartPosition", "MP3PlayStopPosition"));
}
// A nonzero stop not above the start becomes start + 1: 500, 300 and -7 all give 501, while 600 is
// kept and 0 stays 0.
INSTANTIATE_TEST_SUITE_P(Cases, StopPositionRule,
                         ::testing::Values(StopCase{500, 501}, StopCase{300, 501},
                                           StopCase{600, 600}, StopCase{0, 0}, StopCase{-7, 501}));

// The start let leaves an existing stop of 200 alone even though 900 now lies past it.
TEST_F(PlayerTest, StartPositionChecksNothing) {
    player.put_MP3PlayStopPosition(200);
    player.put_MP3PlayStartPosition(900);
    EXPECT_EQ(player.get_MP3PlayStartPosition(), 900);
    EXPECT_EQ(player.get_MP3PlayStopPosition(), 200);
}

struct TimeCase {
    double start;  // days
    double stop;   // days
    double stored_start;
    double stored_stop;
};
class TimeRules : public PlayerTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TimeRules, StartIsFlooredAndStopFollowsStart) {
    player.put_MP3PlayStartPositionTime(Date{GetParam().start});
    player.put_MP3PlayStopPositionTime(Date{GetParam().stop});
    EXPECT_DOUBLE_EQ(player.get_MP3PlayStartPositionTime().days, GetParam().stored_start);
    // The adjusted stop is the start plus one second added in floating point, so it is compared
    // with a tolerance.
    EXPECT_NEAR(player.get_MP3PlayStopPositionTime().days, GetParam().stored_stop, 1e-9);
    EXPECT_EQ(container.notified.size(), 2u);
}
// One minute and one second as fractions of a day, the unit of a Date.
constexpr double kMinute = 60.0 / 86400.0;
constexpr double kSecond = 1.0 / 86400.0;
// A negative start is stored as 0. With a one-minute start, a stop of 30 s or of one minute
// becomes 1:01, two minutes is kept and 0 stays 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeRules,
    ::testing::Values(TimeCase{-0.25, 0.0, 0.0, 0.0}, TimeCase{0.0, 0.0, 0.0, 0.0},
                      TimeCase{kMinute, 30 * kSecond, kMinute, kMinute + kSecond},
                      TimeCase{kMinute, kMinute, kMinute, kMinute + kSecond},
                      TimeCase{kMinute, 2 * kMinute, kMinute, 2 * kMinute},
                      TimeCase{kMinute, 0.0, kMinute, 0.0}));

// The same rule through the text form: a 00:00:30 stop after a 00:01:00 start reads back as
// 00:01:01.
TEST_F(PlayerTest, StopTimeRuleWorksOnTextTimes) {
    player.put_MP3PlayStartPositionTime(at("00:01:00"));
    player.put_MP3PlayStopPositionTime(at("00:00:30"));
    EXPECT_EQ(format_time_of_day(player.get_MP3PlayStopPositionTime()), "00:01:01");
}

TEST_F(PlayerTest, OverflowingRuleKeepsTheArgumentAndNotifiesNothing) {
    player.put_MP3PlayStartPosition(2147483647);
    // Drops the start's own notification so that only what the failing stop let sends is checked.
    container.notified.clear();
    try {
        player.put_MP3PlayStopPosition(100);
        FAIL() << "an overflow was expected";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_STREQ(e.what(), "Overflow");
    }
    // The argument 100 is stored although start + 1 could not be computed.
    EXPECT_EQ(player.get_MP3PlayStopPosition(), 100);
    EXPECT_TRUE(container.notified.empty());
}

// A stop after a start of kLastDate would be kLastDate plus one second, past the last date, so the
// let throws and again keeps its argument.
TEST_F(PlayerTest, StopTimePastTheLastDateOverflows) {
    player.put_MP3PlayStartPositionTime(Date{kLastDate});
    EXPECT_THROW(player.put_MP3PlayStopPositionTime(Date{1.0}), AutomationError);
    EXPECT_EQ(player.get_MP3PlayStopPositionTime(), Date{1.0});
}

// Setting the same priority twice notifies twice, and an empty output path is accepted like any
// other.
TEST_F(PlayerTest, EveryLetNotifiesOnceWithItsOwnNameAndId) {
    player.put_MP3SetPlayerPriority(42);
    player.put_MP3SetPlayerPriority(42);
    player.put_MP3SetOutputDevice(-1);
    player.put_MP3PlayLong(VariantBool::True);
    player.put_MP3OutputPath(u"");
    EXPECT_THAT(container.notified,
                ElementsAre("MP3SetPlayerPriority", "MP3SetPlayerPriority", "MP3SetOutputDevice",
                            "MP3PlayLong", "MP3OutputPath"));
    EXPECT_EQ(container.notified_ids.front(), 0x68030008);
    EXPECT_EQ(player.get_MP3SetPlayerPriority(), 42);
    EXPECT_EQ(player.get_MP3SetOutputDevice(), -1);
    EXPECT_EQ(player.state().MP3OutputPath, u"");
}

}  // namespace
}  // namespace tunebrix
