#include "facade/headless_site.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tunebrix::detail {

bool HeadlessSite::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto limit = std::numeric_limits<std::int32_t>::max();
    const auto ms = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, limit);
    // The engine's notice wakes the loop as soon as a play ends, so that the
    // caller's `done` can look at once.
    container_.loop().WatchReadable(site_.created() ? site_.control().EndNotice() : -1);
    const bool reached = container_.RunUntil(done, static_cast<std::int32_t>(ms));
    container_.loop().WatchReadable(-1);
    return reached;
}

}  // namespace tunebrix::detail
