/*
 * Watches one regular file through a nonblocking inotify descriptor for a close after writing. The
 * constructor sets up the watch or leaves the descriptor empty; Closed drains the events that have
 * come so far, and once it sees a close it keeps answering true without reading again.
 */
#include "hosts/cli/file_closed_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace tunebrix::cli {

FileClosedWatch::FileClosedWatch(const std::string& path) {
    struct stat facts {};
    if (::stat(path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return;
    kernel::UniqueFd fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    // The descriptor is kept only once a watch is added, so fd() stays -1 on any failure.
    if (!fd || ::inotify_add_watch(fd.get(), path.c_str(), IN_CLOSE_WRITE) < 0) return;
    fd_ = std::move(fd);
}

bool FileClosedWatch::Closed() {
    if (closed_ || !fd_) return closed_;
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t size = ::read(fd_.get(), buffer.data(), buffer.size());
        // A nonblocking read with nothing queued fails with EAGAIN, which ends the loop.
        if (size < 0 && errno == EINTR) continue;
        if (size <= 0) break;  // nothing more for now
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= size;) {
            inotify_event event;
            // Copied out because an event inside the byte buffer may not be aligned; each event is
            // followed by len name bytes, skipped with it.
            std::memcpy(&event, buffer.data() + at, sizeof event);
            if ((event.mask & IN_CLOSE_WRITE) != 0) closed_ = true;
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    return closed_;
}

}  // namespace tunebrix::cli
