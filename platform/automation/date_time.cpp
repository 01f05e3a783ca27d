/*
 * Converts Automation dates to and from times of day and moves them by seconds. linear_days maps
 * negative dates onto a straight line of days, so that adding seconds and taking the fraction of a
 * day work the same on both sides of day 0; date_from_linear maps back. The millisecond helpers go
 * through the "hh:nn:ss" text, so they drop the day and any part of a second.
 */
#include "platform/automation/date_time.h"

#include <cmath>
#include <cstdio>

#include "platform/automation/numeric.h"
#include "tunebrix/automation_error.h"

namespace tunebrix {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// A date as a point on a straight time line, in days.
double linear_days(double date) {
    if (date >= 0.0) return date;
    // Example: -1.25 gives day -1 and time 0.25, so the linear value -0.75.
    // date_from_linear(-0.75) finds floor -1 and time 0.25 and returns -1.25 again.
    const double day = std::ceil(date);  // the day counts backwards...
    const double time = day - date;      // ...its time of day forwards
    return day + time;
}

double date_from_linear(double linear) {
    if (linear >= 0.0) return linear;
    const double day = std::floor(linear);
    const double time = linear - day;
    if (time == 0.0) return day;
    return day - time;
}

// Seconds since midnight of `date`, rounded to the nearest second.
std::int64_t seconds_of_day(Date date) {
    const double linear = linear_days(date.days);
    const double fraction = linear - std::floor(linear);
    auto seconds = static_cast<std::int64_t>(std::llround(fraction * kSecondsPerDay));
    // A fraction just under one day rounds to 86,400, which the modulo turns into midnight,
    // 00:00:00.
    return seconds % 86400;
}

}  // namespace

Date add_seconds(Date date, std::int64_t seconds) {
    const double linear = linear_days(date.days) + static_cast<double>(seconds) / kSecondsPerDay;
    const double result = date_from_linear(linear);
    // The lower bound is checked on the resulting date value. The upper bound is checked on the
    // linear value and allows half a second past the last instant, which still formats as
    // 23:59:59.
    if (result < kFirstDate || linear > linear_days(kLastDate) + 0.5 / kSecondsPerDay) {
        throw AutomationError(AutomationCode::Overflow);
    }
    return Date{result};
}

std::string format_time_of_day(Date date) {
    const std::int64_t s = seconds_of_day(date);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(s / 3600),
                  static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    return text;
}

std::optional<Date> parse_time_of_day(const std::string& text) {
    int h = 0, m = 0, s = 0, consumed = 0;
    // %2d takes one or two digits after any leading white space, and %n must reach the end, so
    // trailing text is rejected.
    if (std::sscanf(text.c_str(), "%2d:%2d:%2d%n", &h, &m, &s, &consumed) != 3 ||
        consumed != static_cast<int>(text.size())) {
        return std::nullopt;
    }
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    return time_of_day_from_seconds(h * 3600 + m * 60 + s);
}

Date time_of_day_from_seconds(std::int64_t seconds) {
    // The double modulo maps negatives forward: -1 becomes 86,399, which is 23:59:59.
    const std::int64_t of_day = ((seconds % 86400) + 86400) % 86400;
    return Date{static_cast<double>(of_day) / kSecondsPerDay};
}

Date time_of_day_from_milliseconds(std::int32_t milliseconds) {
    const std::int32_t seconds = round_to_i32(milliseconds / 1000.0);
    const Date moment = add_seconds(Date{0.0}, seconds);
    // Example: -1,000 ms is one second before day 0, which is 29 December 1899 23:59:59; its text
    // parses back to 23:59:59 on day 0.
    return *parse_time_of_day(format_time_of_day(moment));
}

std::int32_t milliseconds_of_time_text(Date date) {
    const std::string text = format_time_of_day(date);
    const std::int32_t hours = std::stoi(text.substr(0, 2)) * 3600000;
    const std::int32_t minutes = checked_add(hours, std::stoi(text.substr(3, 2)) * 60000);
    return checked_add(minutes, std::stoi(text.substr(6, 2)) * 1000);
}

}  // namespace tunebrix
