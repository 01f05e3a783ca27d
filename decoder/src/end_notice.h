// The end notice of a player: an eventfd that becomes readable when a play
// ends (by itself, by a failure or by a stop) or a queued track starts, and
// the set of what happened since the owner last took it. The play thread
// raises; the owner's thread takes.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/kernel/unique_fd.h"

namespace tunebrix::engine {

class EndNotice {
  public:
    // Throws std::system_error when no eventfd can be made.
    EndNotice();

    int fd() const { return fd_.get(); }
    // Any thread: adds `what` (TUNEBRIX_NOTICE_* bits) and makes the fd readable.
    void raise(std::int32_t what);
    // Any thread: a queued file started to be heard.
    void raise_track_change();
    // What was raised since the last take, and the fd drained; 0 for nothing.
    std::int32_t take();

  private:
    kernel::UniqueFd fd_;
    std::atomic<std::int32_t> raised_ = 0;
    std::atomic<std::int32_t> track_changes_ = 0;
};

}  // namespace tunebrix::engine
