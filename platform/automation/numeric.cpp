/*
 * Implements the Automation integer conversions. round_half_even rounds a double, round_to checks
 * the rounded value against the target type's limits, and the narrowing and addition helpers raise
 * Overflow instead of wrapping.
 */
#include "platform/automation/numeric.h"

#include <cmath>
#include <limits>

#include "tunebrix/automation_error.h"

namespace tunebrix {

namespace {

double round_half_even(double value) {
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff < 0.5) return floor;
    if (diff > 0.5) return floor + 1.0;
    // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2, since
    // fmod(-3, 2) is -1.
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

template <typename Int>
Int round_to(double value) {
    // NaN fails every comparison, so it is rejected here; infinities fail the range test below.
    if (std::isnan(value)) throw AutomationError(AutomationCode::Overflow);
    const double rounded = round_half_even(value);
    if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max())) {
        throw AutomationError(AutomationCode::Overflow);
    }
    return static_cast<Int>(rounded);
}

}  // namespace

std::int16_t round_to_i16(double value) {
    return round_to<std::int16_t>(value);
}
std::int32_t round_to_i32(double value) {
    return round_to<std::int32_t>(value);
}

std::int16_t narrow_to_i16(std::int32_t value) {
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        throw AutomationError(AutomationCode::Overflow);
    }
    return static_cast<std::int16_t>(value);
}

std::int32_t checked_add(std::int32_t a, std::int32_t b) {
    std::int32_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) throw AutomationError(AutomationCode::Overflow);
    return sum;
}

}  // namespace tunebrix
