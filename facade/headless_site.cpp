#include "facade/headless_site.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tunebrix::detail {

bool HeadlessSite::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto limit = std::numeric_limits<std::int32_t>::max();
    const auto ms = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, limit);
    return container_.RunUntil(done, static_cast<std::int32_t>(ms));
}

}  // namespace tunebrix::detail
