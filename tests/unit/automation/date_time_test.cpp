/*
 * Tests the numeric rounding helpers and the date and time helpers built on them. It covers halves
 * rounding to the even neighbour, overflow past the 16- and 32-bit ranges raising AutomationError,
 * milliseconds shown as a time of day, time text read back as milliseconds, and second steps along
 * the day-count calendar.
 */
#include "platform/automation/date_time.h"

#include <gtest/gtest.h>

#include "platform/automation/numeric.h"
#include "tunebrix/automation_error.h"

namespace tunebrix {
namespace {

TEST(Numeric, RoundsHalvesToEven) {
    // 2.5 and 12.5 go down to the even neighbour while 1.5 and 37.5 go up; 2.4999 and 2.5001 are
    // not halves and go to the nearer integer.
    const std::pair<double, std::int32_t> cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},
                                                     {-0.5, 0},  {-1.5, -2},  {12.5, 12},
                                                     {37.5, 38}, {2.4999, 2}, {2.5001, 3}};
    for (const auto& [value, rounded] : cases) EXPECT_EQ(round_to_i32(value), rounded) << value;
}

TEST(Numeric, OverflowsOutsideTheTarget) {
    EXPECT_EQ(round_to_i16(32767.4), 32767);
    // 32767.5 rounds to the even 32768, one past the 16-bit maximum, so it throws where 32767.4
    // does not.
    EXPECT_THROW(round_to_i16(32767.5), AutomationError);
    EXPECT_THROW(round_to_i32(2147483648.0), AutomationError);
    EXPECT_THROW(checked_add(2147483647, 1), AutomationError);
    // The int32 minimum is written as an expression because the literal 2147483648 alone does not
    // fit an int.
    EXPECT_EQ(round_to_i32(-2147483648.4), -2147483647 - 1);
}

TEST(DateTime, MillisecondsToTimeOfDayRoundsHalvesToEven) {
    // 90500 ms is 90.5 s and rounds to the even 90 s (00:01:30); 91500 ms rounds to 92 s
    // (00:01:32); 86400000 ms is a whole day and wraps to midnight.
    const std::pair<std::int32_t, const char*> cases[] = {
        {205000, "00:03:25"}, {90500, "00:01:30"},    {91500, "00:01:32"},
        {0, "00:00:00"},      {86400000, "00:00:00"}, {90061000, "01:01:01"}};
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(format_time_of_day(time_of_day_from_milliseconds(ms)), text) << ms;
    }
}

TEST(DateTime, TimeTextToMilliseconds) {
    EXPECT_EQ(milliseconds_of_time_text(*parse_time_of_day("00:01:30")), 90000);
    EXPECT_EQ(milliseconds_of_time_text(*parse_time_of_day("23:59:59")), 86399000);
    EXPECT_EQ(milliseconds_of_time_text(Date{1.5}), 12 * 3600000);  // the day is dropped
}

TEST(DateTime, ParsesOnlyValidTimes) {
    EXPECT_TRUE(parse_time_of_day("7:05:09").has_value());
    for (const char* bad : {"24:00:00", "12:60:00", "1:2", "ab:cd:ef", "12:00:00x", ""}) {
        EXPECT_FALSE(parse_time_of_day(bad).has_value()) << bad;
    }
}

TEST(DateTime, SecondStepsAlongTheCalendar) {
    EXPECT_NEAR(add_seconds(Date{0.0}, 1).days, 1.0 / 86400, 1e-12);
    // Before 30 December 1899 the day counts back while the time runs forward.
    EXPECT_NEAR(add_seconds(Date{-1.25}, 3600).days, -1.0 - 7.0 / 24.0, 1e-9);
    // One second before day -1.0 falls on day -2 at 23:59:59, so 86399 seconds count forward from
    // -2.
    EXPECT_NEAR(add_seconds(Date{-1.0}, -1).days, -2.0 - 86399.0 / 86400.0, 1e-9);
    EXPECT_THROW(add_seconds(Date{kLastDate}, 1), AutomationError);
    EXPECT_NO_THROW(add_seconds(Date{kLastDate}, 0));
}

}  // namespace
}  // namespace tunebrix
