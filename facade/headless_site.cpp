#include "facade/headless_site.h"

#include <algorithm>
#include <limits>

namespace tunebrix::detail {

void HeadlessSite::Create(PlayerEvents& events) {
    control_.emplace(PlayerServices{&container_});
    container_.SetResizeHandler([this] { control_->Resize(); });
    cookie_ = control_->connection_point().Advise(events);
    control_->Initialize();
    control_->InitProperties();
    control_->Resize();
}

HeadlessSite::~HeadlessSite() {
    if (!control_) return;
    control_->Terminate();
    control_->connection_point().Unadvise(cookie_);
    container_.SetResizeHandler(nullptr);
    container_.StopTimers();
    control_.reset();
}

bool HeadlessSite::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto limit = std::numeric_limits<std::int32_t>::max();
    const auto ms = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, limit);
    return container_.RunUntil(done, static_cast<std::int32_t>(ms));
}

}  // namespace tunebrix::detail
