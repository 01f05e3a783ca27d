// A repeating timer on a site's message loop that ticks only while it runs:
// the player's position callback ticks on it while a play runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "platform/container/container.h"

namespace tunebrix::detail {

class LoopTimer {
  public:
    // `container` must outlive the timer.
    explicit LoopTimer(Container& container) : container_(container) {}
    ~LoopTimer() { Clear(); }
    LoopTimer(const LoopTimer&) = delete;
    LoopTimer& operator=(const LoopTimer&) = delete;

    // Ticks `tick` every `interval` (at least 1 ms) while it runs; replaces
    // the tick set before and keeps whether it runs.
    void Set(std::chrono::milliseconds interval, std::function<void()> tick) {
        Clear();
        const auto limit = std::numeric_limits<std::int32_t>::max();
        const auto ms = std::clamp<std::chrono::milliseconds::rep>(interval.count(), 1, limit);
        id_ = container_.CreateTimer(static_cast<std::int32_t>(ms), std::move(tick));
        container_.SetTimerEnabled(*id_, running_);
    }
    // Removes the tick.
    void Clear() {
        if (id_) container_.DestroyTimer(*std::exchange(id_, std::nullopt));
    }
    // Starts or stops the ticks. Only a change reaches the container: starting
    // a running timer again would put its next tick off.
    void Run(bool running) {
        if (running == running_) return;
        running_ = running;
        if (id_) container_.SetTimerEnabled(*id_, running);
    }

  private:
    Container& container_;
    std::optional<Container::TimerId> id_;
    bool running_ = false;
};

}  // namespace tunebrix::detail
