/*
 * Writes a byte span over a file opened without truncation, then cuts the file to the span's
 * length.
 */
#include "platform/kernel/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/kernel/unique_fd.h"

namespace tunebrix::kernel {

bool WriteWholeFile(const std::string& host_path, std::span<const std::byte> bytes) {
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link.
    UniqueFd file(::open(host_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!file) return false;
    const int fd = file.get();
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte write counts as failure so the loop cannot spin; a short write simply
        // continues from done.
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    return file.reset() && ok;  // a failed close can lose what was written
}

}  // namespace tunebrix::kernel
