// Integer conversions as Automation makes them: reals round to the nearest
// integer with halves to the even neighbour, and a result that does not fit
// its target fails with Overflow (AutomationError, code 6).
#pragma once

#include <cstdint>

namespace tunebrix {

std::int16_t round_to_i16(double value);
std::int32_t round_to_i32(double value);
std::int16_t narrow_to_i16(std::int32_t value);  // overflow-checked
std::int32_t checked_add(std::int32_t a, std::int32_t b);

}  // namespace tunebrix
