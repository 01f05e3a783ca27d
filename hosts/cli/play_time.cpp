/*
 * Reads positions typed either as a plain count of milliseconds or as hh:nn:ss, and writes counts
 * of milliseconds back as minutes and seconds. Both parse paths go through number, which needs the
 * whole text to read as one number no greater than a given cap, so every result fits a 32-bit
 * count.
 */
#include "hosts/cli/play_time.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace tunebrix::cli {

namespace {

// The digits of `text`, all of them, as a number of at most `max`.
std::optional<std::int64_t> number(std::string_view text, std::int64_t max) {
    // Ten digits cover the largest 32-bit count, 2147483647, and keep from_chars from overflowing
    // the 64-bit value.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > max) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::int32_t> parse_play_time(std::string_view text) {
    const auto first = text.find(':');
    if (first == std::string_view::npos) {
        // from_chars takes a leading '-', which no position has.
        if (!text.empty() && text.front() == '-') return std::nullopt;
        const auto ms = number(text, std::numeric_limits<std::int32_t>::max());
        if (!ms) return std::nullopt;
        return static_cast<std::int32_t>(*ms);
    }
    const auto second = text.find(':', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string_view hh = text.substr(0, first);
    const std::string_view nn = text.substr(first + 1, second - first - 1);
    const std::string_view ss = text.substr(second + 1);
    // Minutes and seconds take exactly two digits and hours one or two: "1:30:00" gives 3,600,000
    // + 30 × 60,000 = 5,400,000 ms.
    if (hh.size() > 2 || nn.size() != 2 || ss.size() != 2) return std::nullopt;
    const auto h = number(hh, 23);
    const auto n = number(nn, 59);
    const auto s = number(ss, 59);
    if (!h || !n || !s) return std::nullopt;
    // At most 23:59:59 can be given, that is 86,399,000 ms, well inside an int32.
    return static_cast<std::int32_t>(*h * 3'600'000 + *n * 60'000 + *s * 1000);
}

std::string format_play_time(std::int64_t milliseconds, int minute_digits) {
    if (milliseconds < 0) milliseconds = 0;
    const std::int64_t seconds = milliseconds / 1000;
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(
            text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
            static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    } else {
        // 90,500 ms is 90 s: "01:30" with two minute digits, "1:30" with one; below an hour the
        // minutes run up to 59.
        std::snprintf(text, sizeof text, "%0*lld:%02lld", minute_digits,
                      static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
    }
    return text;
}

}  // namespace tunebrix::cli
