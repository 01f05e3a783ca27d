// The file as libmpg123 reads it: through a buffer of its own, so that the
// decoder's many small reads (a header, then a frame, a few hundred bytes
// each) cost one system call per 64 KiB rather than two per frame. The length
// scan at Open and the preroll of a seek read every frame they pass.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <vector>

struct mpg123_handle_struct;

namespace tunebrix::engine {

class BufferedReader {
  public:
    // Reads `fd` (not owned) from offset 0.
    explicit BufferedReader(int fd);
    BufferedReader(const BufferedReader&) = delete;
    BufferedReader& operator=(const BufferedReader&) = delete;

    // Makes `handle` read the file through this reader (which must outlive
    // the handle's open stream) and opens it; false when libmpg123 refuses.
    bool open_in(mpg123_handle_struct* handle);

    // As POSIX read and lseek.
    ssize_t read(void* into, std::size_t size);
    off_t seek(off_t offset, int whence);

  private:
    bool fill();

    int fd_;
    off_t position_ = 0;
    std::vector<std::byte> buffer_;
    off_t buffer_start_ = 0;  // the file offset of buffer_[0]
    std::size_t buffered_ = 0;
};

}  // namespace tunebrix::engine
