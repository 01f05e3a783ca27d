#include "decoder/src/end_notice.h"

#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "decoder/include/tunebrix/engine.h"

namespace tunebrix::engine {

EndNotice::EndNotice() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (!fd_) throw std::system_error(errno, std::generic_category(), "eventfd");
}

// The bits go first, the fd after: a take that drains the fd between the two
// finds the bits at the next take, whose fd is readable again.
void EndNotice::raise(std::int32_t what) {
    raised_.fetch_or(what);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd_.get(), &one, sizeof one);
}

void EndNotice::raise_track_change() {
    track_changes_.fetch_add(1);
    raise(TUNEBRIX_NOTICE_TRACK_CHANGED);
}

std::int32_t EndNotice::take() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(fd_.get(), &count, sizeof count);
    const std::int32_t changes = std::min(track_changes_.exchange(0), 255);
    return raised_.exchange(0) | changes << 8;
}

}  // namespace tunebrix::engine
