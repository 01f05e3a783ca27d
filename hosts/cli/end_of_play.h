// Tells the command once per play when it has ended, by the rule the Player
// follows too (facade/end_of_play_rule.h).
#pragma once

#include <functional>

#include "facade/end_of_play_rule.h"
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
    EndOfPlayRule rule_;
};

}  // namespace tunebrix::cli
