/*
 * Takes and clears the PlayFinished flag, so an ended mode counts only when no PlayFinished came
 * first in that poll.
 */
#include "facade/end_of_play_rule.h"

#include <utility>

#include "engine/engine_enums.h"

namespace tunebrix {

bool EndOfPlayRule::PlaymodeChanged(std::int16_t mode) {
    const bool finished = std::exchange(finished_in_this_poll_, false);
    return !finished && mode == kEnded;
}

}  // namespace tunebrix
