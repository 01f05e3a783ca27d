#include "facade/end_of_play_rule.h"

#include <utility>

namespace tunebrix {

namespace {
constexpr std::int16_t kModeEnded = 2;
}

bool EndOfPlayRule::PlaymodeChanged(std::int16_t mode) {
    const bool finished = std::exchange(finished_in_this_poll_, false);
    return !finished && mode == kModeEnded;
}

}  // namespace tunebrix
