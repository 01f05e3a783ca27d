// When a play has ended, once per play: at PlayFinished, or, when the whole
// play fell between two polls and no poll saw it playing, at the poll that
// finds the engine in "ended" (the control then raises only PlaymodeChanged,
// and the engine waits in "ended" until the host stops it). The command line
// and the Player both follow it.
#pragma once

#include <cstdint>

namespace tunebrix {

class EndOfPlayRule {
  public:
    // The control raised PlayFinished: the play has ended.
    bool PlayFinished() {
        finished_in_this_poll_ = true;
        return true;
    }
    // The control raised PlaymodeChanged with `mode` now. True when this is
    // the end of a play that raised no PlayFinished; the host then stops the
    // control, so that the next file opens.
    bool PlaymodeChanged(std::int16_t mode);

  private:
    // PlaymodeChanged follows PlayFinished in the same poll.
    bool finished_in_this_poll_ = false;
};

}  // namespace tunebrix
