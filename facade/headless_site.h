// A Player's control in a headless container with a message loop of its own.
#pragma once

#include "facade/forwarding_site.h"
#include "platform/container/headless_container.h"

namespace tunebrix::detail {

class HeadlessSite final : public ForwardingSite {
  public:
    HeadlessSite() = default;

    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) override;

  protected:
    ContainerSite& site() override { return site_; }

  private:
    HeadlessContainer container_;  // outlives the control sited in it
    ContainerSite site_{container_};
};

}  // namespace tunebrix::detail
