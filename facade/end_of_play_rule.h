// When a play has ended, once per play: at PlayFinished, or at the poll that
// finds the engine in "ended" without it. The control raises no PlayFinished
// while its pause flag is set (MP3Pause called an odd number of times, say a
// pause, a stop and a new play): then only PlaymodeChanged tells of the end,
// and the engine waits in "ended" until the host stops it. The command line,
// the Player and the desktop player follow it.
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
