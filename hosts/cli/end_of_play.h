// Tells the command once per play when it has ended: by PlayFinished, or,
// when the whole play fell between two polls and no poll saw it playing, by
// the poll that finds the engine in "ended" (the control then raises only
// PlaymodeChanged, and the engine waits in "ended" for a stop).
#pragma once

#include <functional>

#include "hosts/cli/control_host.h"

namespace tunebrix::cli {

class EndOfPlay {
  public:
    // `on_end` runs inside the poll, like the control's handlers.
    EndOfPlay(ControlHost& host, std::function<void()> on_end);
    ~EndOfPlay();
    EndOfPlay(const EndOfPlay&) = delete;
    EndOfPlay& operator=(const EndOfPlay&) = delete;

  private:
    ControlHost& host_;
    std::function<void()> on_end_;
    bool finished_in_this_poll_ = false;
};

}  // namespace tunebrix::cli
