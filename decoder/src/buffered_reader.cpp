/*
 * Adapts a file descriptor to libmpg123's reader callbacks, serving reads from a 64 KiB window
 * that pread refills at the current position. open_in installs the two callbacks with this reader
 * as their handle, so libmpg123's reads and seeks land in read and seek. A seek only moves
 * position_, and the next read outside the window refills it.
 */
#include "decoder/src/buffered_reader.h"

#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tunebrix::engine {
namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

// The handle given to mpg123_open_handle is the BufferedReader itself, cast back here.
mpg123_ssize_t read_callback(void* reader, void* into, size_t size) {
    return static_cast<BufferedReader*>(reader)->read(into, size);
}
off_t seek_callback(void* reader, off_t offset, int whence) {
    return static_cast<BufferedReader*>(reader)->seek(offset, whence);
}

}  // namespace

BufferedReader::BufferedReader(int fd) : fd_(fd), buffer_(kBufferBytes) {}

bool BufferedReader::open_in(mpg123_handle* handle) {
    return mpg123_replace_reader_handle(handle, read_callback, seek_callback, nullptr) ==
               MPG123_OK &&
           mpg123_open_handle(handle, this) == MPG123_OK;
}

bool BufferedReader::fill() {
    for (;;) {
        // pread leaves the descriptor's own offset untouched; a short count near the end of the
        // file only narrows the window.
        const ssize_t n = ::pread(fd_, buffer_.data(), buffer_.size(), position_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        buffer_start_ = position_;
        buffered_ = static_cast<std::size_t>(n);
        return true;
    }
}

ssize_t BufferedReader::read(void* into, std::size_t size) {
    auto* out = static_cast<std::byte*>(into);
    std::size_t done = 0;
    while (done < size) {
        const bool in_buffer =
            position_ >= buffer_start_ && position_ < buffer_start_ + static_cast<off_t>(buffered_);
        if (!in_buffer) {
            // A failure after some bytes were copied returns that partial count, so the error
            // shows only on the next call.
            if (!fill()) return done > 0 ? static_cast<ssize_t>(done) : -1;
            if (buffered_ == 0) break;  // the end of the file
        }
        const auto offset = static_cast<std::size_t>(position_ - buffer_start_);
        const std::size_t take = std::min(size - done, buffered_ - offset);
        std::memcpy(out + done, buffer_.data() + offset, take);
        done += take;
        position_ += static_cast<off_t>(take);
    }
    return static_cast<ssize_t>(done);
}

off_t BufferedReader::seek(off_t offset, int whence) {
    off_t base = 0;
    switch (whence) {
        case SEEK_SET:
            break;
        case SEEK_CUR:
            base = position_;
            break;
        case SEEK_END: {
            struct stat info {};
            if (::fstat(fd_, &info) != 0) return -1;
            base = info.st_size;
            break;
        }
        default:
            errno = EINVAL;
            return -1;
    }
    // Rejects a target below offset 0, e.g. SEEK_CUR with -10 at position 4; a target past the end
    // is allowed and then reads as end of file.
    if (offset < -base) {
        errno = EINVAL;
        return -1;
    }
    position_ = base + offset;
    return position_;
}

}  // namespace tunebrix::engine
