/*
 * Checks that play times parse from plain milliseconds or from hour:minute:second text, that times
 * format as minutes and seconds until an hour is reached, and that the progress bar fills by
 * percent and clamps.
 */
#include "hosts/cli/play_time.h"

#include <gtest/gtest.h>

#include "hosts/cli/status_line.h"

namespace tunebrix::cli {
namespace {

struct TimeCase {
    const char* text;
    std::optional<std::int32_t> ms;
};

class PlayTimeTest : public testing::TestWithParam<TimeCase> {};

TEST_P(PlayTimeTest, Parses) {
    EXPECT_EQ(parse_play_time(GetParam().text), GetParam().ms) << GetParam().text;
}

// Worked case: "00:01:30" is 90 seconds, so 90000. Hours take one or two digits, but minutes and
// seconds take two, and hours stop at 23. 2147483648 is one past the largest int32, so it is
// rejected.
INSTANTIATE_TEST_SUITE_P(
    Texts, PlayTimeTest,
    testing::Values(TimeCase{"0", 0}, TimeCase{"90500", 90500}, TimeCase{"2147483647", 2147483647},
                    TimeCase{"00:01:30", 90000}, TimeCase{"1:00:00", 3600000},
                    TimeCase{"23:59:59", 86399000}, TimeCase{"2147483648", std::nullopt},
                    TimeCase{"-5", std::nullopt}, TimeCase{"", std::nullopt},
                    TimeCase{"12a", std::nullopt}, TimeCase{"24:00:00", std::nullopt},
                    TimeCase{"00:60:00", std::nullopt}, TimeCase{"00:00:60", std::nullopt},
                    TimeCase{"1:2", std::nullopt}, TimeCase{"00:1:30", std::nullopt},
                    TimeCase{"100:00:00", std::nullopt}, TimeCase{"00:01:30:00", std::nullopt},
                    TimeCase{"+5", std::nullopt}));

TEST(format_play_time, MinutesThenHours) {
    EXPECT_EQ(format_play_time(0), "00:00");
    // 90999 ms gives "01:30", so the spare 999 ms are dropped, not rounded.
    EXPECT_EQ(format_play_time(90999), "01:30");
    EXPECT_EQ(format_play_time(3599999), "59:59");
    EXPECT_EQ(format_play_time(3600000), "1:00:00");
    EXPECT_EQ(format_play_time(-20), "00:00");
}

TEST(progress_bar, FillsByPercentAndClamps) {
    EXPECT_EQ(progress_bar(0, 4), "[----]");
    EXPECT_EQ(progress_bar(50, 4), "[##--]");
    EXPECT_EQ(progress_bar(100, 4), "[####]");
    EXPECT_EQ(progress_bar(130, 4), "[####]");
    EXPECT_EQ(progress_bar(-3, 4), "[----]");
}

}  // namespace
}  // namespace tunebrix::cli
