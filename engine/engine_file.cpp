/*
 * Checks the engine library file and its directory before the file may be loaded, and rewrites the
 * file from the carried image where that is allowed. PrepareEngineFile first refuses a directory
 * that its group or others can write, or that belongs to neither the effective user nor root. It
 * then examines the file itself without following a link: it must be a regular file with such an
 * owner and no group or other write bit, and its bytes must equal the image. On any fault it calls
 * ReplaceWithImage, but only when the effective user owns the directory.
 */
#include "engine/engine_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/kernel/unique_fd.h"

namespace tunebrix {

namespace {

using kernel::UniqueFd;

std::string system_text(int error) {
    return std::strerror(error);
}

// A bare name has an empty parent path, so "Tunebrix.dll" gives ".", the working directory.
std::string directory_of(const std::string& host_path) {
    const std::string parent = std::filesystem::path(host_path).parent_path().string();
    return parent.empty() ? "." : parent;
}

// The owner counts only when it is the effective user or root (uid 0).
bool owner_is_trusted(const struct stat& info) {
    return info.st_uid == ::geteuid() || info.st_uid == 0;
}

bool writable_by_others(const struct stat& info) {
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Why nothing in the directory may be loaded; "" when it is safe.
std::string directory_problem(const std::string& directory, const struct stat& info) {
    const std::string named = "the directory " + directory;
    if ((info.st_mode & S_IWOTH) != 0) {
        return named + " is writable by every user, so no library in it is loaded";
    }
    if ((info.st_mode & S_IWGRP) != 0) {
        return named + " is writable by its group, so no library in it is loaded";
    }
    if (!owner_is_trusted(info)) {
        return named + " belongs to another user, so no library in it is loaded";
    }
    return {};
}

// A write that takes nothing counts as a failure, so the loop cannot spin forever; EINTR is
// retried.
bool write_all(int fd, std::span<const std::byte> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads until `size` bytes or the end; answers how many were read.
std::size_t read_up_to(int fd, std::byte* into, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, into + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// Reads from the descriptor's current position, so it expects a freshly opened file at offset 0. A
// 100000-byte image is compared as chunks of 65536 and 34464 bytes after the size check.
bool holds_image(int fd, std::span<const std::byte> image) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (static_cast<std::uint64_t>(info.st_size) != image.size()) return false;
    constexpr std::size_t kChunk = 1 << 16;
    std::vector<std::byte> buffer(kChunk);
    for (std::size_t offset = 0; offset < image.size(); offset += kChunk) {
        const std::size_t want = std::min(kChunk, image.size() - offset);
        if (read_up_to(fd, buffer.data(), want) != want ||
            std::memcmp(buffer.data(), image.data() + offset, want) != 0) {
            return false;
        }
    }
    std::byte past_end{};
    return read_up_to(fd, &past_end, 1) == 0;  // not grown since fstat
}

}  // namespace

bool HoldsImage(const std::string& host_path, std::span<const std::byte> image) {
    // O_NOFOLLOW makes the open fail on a symbolic link, so a link never counts as holding the
    // image.
    const UniqueFd file(::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    return file && holds_image(file.get(), image);
}

int ReplaceWithImage(const std::string& host_path, std::span<const std::byte> image) {
    const std::string directory = directory_of(host_path);
    // mkostemp fills in the six X's in place; the file sits in the same directory, so the rename
    // stays within one file system.
    std::string temporary = directory + "/.Tunebrix.dll.XXXXXX";
    UniqueFd file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!file) return errno;
    // mkostemp creates the file with mode 0600, so it is widened to 0644. The fsync puts the bytes
    // on disk before any name points at them.
    const bool written =
        write_all(file.get(), image) && ::fchmod(file.get(), 0644) == 0 && ::fsync(file.get()) == 0;
    int error = written ? 0 : errno;
    // A close that fails is reported too, but only when no earlier step had failed.
    if (!file.reset() && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), host_path.c_str()) != 0) error = errno;
    // On any failure only the temporary file goes; the file at host_path is never touched.
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    // The rename itself lasts only once the directory is on disk.
    const UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) ::fsync(dir.get());
    return 0;
}

std::string PrepareEngineFile(const std::string& host_path, std::span<const std::byte> image) {
    const std::string directory = directory_of(host_path);
    struct stat dir {};
    if (::stat(directory.c_str(), &dir) != 0) {
        return "the directory " + directory + " cannot be reached (" + system_text(errno) + ")";
    }
    if (std::string problem = directory_problem(directory, dir); !problem.empty()) return problem;

    struct stat file {};
    std::string fault;
    // lstat, so that a symbolic link reports "not a regular file" rather than its target's facts.
    if (::lstat(host_path.c_str(), &file) != 0) {
        fault = "it does not exist";
    } else if (!S_ISREG(file.st_mode)) {
        fault = "it is not a regular file";
    } else if (!owner_is_trusted(file) || writable_by_others(file)) {
        fault = "others could have written it";
    } else if (const UniqueFd opened(::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
               !opened && (errno == EMFILE || errno == ENFILE)) {
        // Nothing is wrong with the file: this process cannot open one now.
        return "the file cannot be opened to check it (" + system_text(errno) + ")";
    } else if (!opened || !holds_image(opened.get(), image)) {
        fault = "it differs from the engine this program carries";
    } else {
        return {};
    }
    // Replacing is left to the directory's own user; anyone else, root included, only gets the
    // reason.
    if (dir.st_uid != ::geteuid()) {
        return fault + ", and the directory belongs to another user, so it cannot be replaced";
    }
    if (const int error = ReplaceWithImage(host_path, image); error != 0) {
        return fault + " and cannot be replaced (" + system_text(error) + ")";
    }
    return {};
}

}  // namespace tunebrix
