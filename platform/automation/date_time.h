// Automation dates as times of day: the "hh:nn:ss" text both ways and the
// calendar step by seconds. Days before 30 December 1899 count backwards with
// the time of day forwards (-1.25 is 29 December 1899, 06:00), as Automation
// keeps them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tunebrix/variant.h"

namespace tunebrix {

// The first and last instants an Automation date can hold.
inline constexpr double kFirstDate = -657434.0;                     // 1 January 100
inline constexpr double kLastDate = 2958465.0 + 86399.0 / 86400.0;  // 31 December 9999 23:59:59

// `date` moved by whole seconds along the calendar; Overflow past the range.
Date add_seconds(Date date, std::int64_t seconds);

// The time of day of `date`, to the nearest second, as "hh:nn:ss".
std::string format_time_of_day(Date date);

// "h:n:s" / "hh:nn:ss" text to the date of that time of day (day 0); nothing
// when the text is not a valid time.
std::optional<Date> parse_time_of_day(const std::string& text);

// The date of a time of day given in whole seconds (the day dropped).
Date time_of_day_from_seconds(std::int64_t seconds);

// Milliseconds to the time-of-day date of the nearest whole second (halves to
// even), through its "hh:nn:ss" text, as the control shows lengths and
// positions.
Date time_of_day_from_milliseconds(std::int32_t milliseconds);

// The time of a date to milliseconds through its "hh:nn:ss" text: hours,
// minutes and seconds of that text, each step a 32-bit signed integer.
std::int32_t milliseconds_of_time_text(Date date);

}  // namespace tunebrix
