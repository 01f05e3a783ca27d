// A Player's control in a headless container with a message loop of its own.
#pragma once

#include <cstdint>
#include <optional>

#include "control/tunebrix_player.h"
#include "facade/site.h"
#include "platform/container/headless_container.h"

namespace tunebrix::detail {

class HeadlessSite final : public Site {
  public:
    HeadlessSite() = default;
    ~HeadlessSite() override;

    void Create(PlayerEvents& events) override;
    PlayerInterface& control() override { return *control_; }
    void Poll() override { control_->Poll(); }
    void ProcessPendingMessages() override { container_.ProcessPendingMessages(); }
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) override;

  private:
    HeadlessContainer container_;  // outlives the control sited in it
    std::optional<TunebrixPlayer> control_;
    std::uint32_t cookie_ = 0;
};

}  // namespace tunebrix::detail
