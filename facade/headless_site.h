// A Player's control in a headless container with a message loop of its own.
#pragma once

#include "facade/container_site.h"
#include "platform/container/headless_container.h"

namespace tunebrix::detail {

class HeadlessSite final : public ContainerSite<HeadlessContainer> {
  public:
    HeadlessSite() = default;

    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) override;
};

}  // namespace tunebrix::detail
