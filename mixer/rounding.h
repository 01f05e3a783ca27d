// Real numbers to integers as the control converts them: the nearest integer,
// a half going to the even neighbour, and no result when the value does not
// fit the target (the caller's overflow).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace tunebrix::mixer {

template <typename Int>
std::optional<Int> round_half_even(double value) {
    if (std::isnan(value)) return std::nullopt;
    double below = std::floor(value);
    double fraction = value - below;
    double nearest = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) nearest += 1.0;
    if (nearest < static_cast<double>(std::numeric_limits<Int>::min()) ||
        nearest > static_cast<double>(std::numeric_limits<Int>::max())) {
        return std::nullopt;
    }
    return static_cast<Int>(nearest);
}

// A 16-bit channel level as a percentage of 65,536 (not 65,535), so that
// 0xFFFF reads as 100 and 0x8000 as 50.
inline std::int32_t level_percent(std::uint32_t level) {
    return *round_half_even<std::int32_t>(static_cast<std::int32_t>(100 * level) / 65536.0);
}

}  // namespace tunebrix::mixer
