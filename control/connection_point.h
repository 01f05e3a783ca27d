// The control's event source: any number of sinks, connected and disconnected
// at any time, called synchronously on the host's thread.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "control/error_table.h"
#include "tunebrix/player_interface.h"

namespace tunebrix {

class ConnectionPoint {
  public:
    // Returns the cookie that disconnects the sink again.
    std::uint32_t Advise(PlayerEvents& sink);
    void Unadvise(std::uint32_t cookie);

    // ReturnError with fresh variables for the code and the message; what a
    // handler writes into them is never read.
    void RaiseReturnError(const ErrorReport& report);
    void RaisePlaymodeChanged();
    void RaisePlayFinished();

  private:
    // A copy is taken before raising: a handler may connect or disconnect.
    std::vector<std::pair<std::uint32_t, PlayerEvents*>> snapshot() const { return sinks_; }

    std::vector<std::pair<std::uint32_t, PlayerEvents*>> sinks_;
    std::uint32_t next_cookie_ = 1;
};

}  // namespace tunebrix
