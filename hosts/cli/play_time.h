// Positions as people type and read them: milliseconds ("90500") or a time
// "hh:nn:ss" ("00:01:30", hours 0 to 23 as the control's times of day hold).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tunebrix::cli {

// Milliseconds of the text; nothing when it is neither form or does not fit
// a 32-bit signed count.
std::optional<std::int32_t> parse_play_time(std::string_view text);

// "mm:ss", or "h:mm:ss" from one hour on, of a count of milliseconds
// (rounded down to the second); minutes below an hour take at least
// `minute_digits` digits ("m:ss" with 1).
std::string format_play_time(std::int64_t milliseconds, int minute_digits = 2);

}  // namespace tunebrix::cli
