// The real file system: POSIX calls on the host path a Windows-style path
// maps to.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/automation/code_page.h"
#include "platform/kernel/dos_attributes.h"
#include "platform/kernel/file_system.h"
#include "platform/kernel/host_path.h"
#include "platform/kernel/unique_fd.h"

namespace tunebrix::kernel {

// The message is what followed by strerror's text for the number, for example "cannot open /x: No
// such file or directory".
FileError::FileError(int error_number, const std::string& what)
    : std::runtime_error(what + ": " + std::strerror(error_number)), error_number_(error_number) {}

namespace {

// The path as an "A" function receives it: ANSI bytes, then the host path.
std::optional<std::string> host_path_of(WideStringView path) {
    // Goes through the ANSI bytes, so a character the code page lacks reaches the host as "?",
    // just as it would through an "A" function.
    return host_path_from_ansi(to_ansi(path));
}

off_t to_off_t(std::uint64_t offset) {
    // Offsets above the largest off_t would turn negative, so they fail with EOVERFLOW before any
    // system call.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        throw FileError(EOVERFLOW, "file offset out of range");
    }
    return static_cast<off_t>(offset);
}

class PosixFile final : public OpenFile {
  public:
    // file_ is declared before fd_, so it is initialized first and fd_ can read the descriptor
    // from it.
    PosixFile(UniqueFd fd, std::string host_path)
        : file_(std::move(fd)), fd_(file_.get()), host_path_(std::move(host_path)) {}

    std::uint64_t length() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) fail("cannot learn the length of");
        return static_cast<std::uint64_t>(st.st_size);
    }

    std::string read_at(std::uint64_t offset, std::size_t size) override {
        std::string bytes(size, '\0');
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n =
                ::pread(fd_, bytes.data() + done, size - done, to_off_t(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fail("cannot read");
            if (n == 0) throw FileError(EIO, "read past the end of " + host_path_);
            done += static_cast<std::size_t>(n);
        }
        return bytes;
    }

    void write_at(std::uint64_t offset, std::string_view bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::pwrite(fd_, bytes.data() + done, bytes.size() - done, to_off_t(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fail("cannot write");
            // A short pwrite loops for the rest. If a later call fails, the bytes already written
            // stay in the file.
            done += static_cast<std::size_t>(n);
        }
    }

    void truncate(std::uint64_t length) override {
        // Retried only while the call is interrupted by a signal.
        while (::ftruncate(fd_, to_off_t(length)) != 0) {
            if (errno != EINTR) fail("cannot truncate");
        }
    }

  private:
    [[noreturn]] void fail(const char* what) const {
        // Reads errno when it throws, so it must be called right after the failing system call.
        throw FileError(errno, std::string(what) + " " + host_path_);
    }

    UniqueFd file_;
    const int fd_;
    std::string host_path_;
};

class PosixFileSystem final : public FileSystem {
  public:
    std::unique_ptr<OpenFile> open(WideStringView path, FileAccess access) override {
        const auto host = host_path_of(path);
        // A path naming a drive the table lacks reports ENOENT.
        if (!host) throw FileError(ENOENT, "no drive for " + printable_file_name(path));
        // Non-blocking, so that opening a FIFO does not wait for a writer
        // before it is refused below.
        const int flags = (access == FileAccess::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC |
                          O_NOCTTY | O_NONBLOCK;
        UniqueFd owned(::open(host->c_str(), flags));
        if (!owned) throw FileError(errno, "cannot open " + *host);
        const int fd = owned.get();
        // The descriptor is wrapped before fstat, so any throw below closes it.
        auto file = std::make_unique<PosixFile>(std::move(owned), *host);
        struct stat st {};
        if (::fstat(fd, &st) != 0) throw FileError(errno, "cannot examine " + *host);
        // A directory fails with EISDIR; a device, FIFO or socket fails with EINVAL.
        if (!S_ISREG(st.st_mode)) {
            throw FileError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "not a regular file: " + *host);
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return file;
    }

    std::optional<std::uint32_t> attributes(WideStringView path) override {
        const auto host = host_path_of(path);
        if (!host) return std::nullopt;
        // A drive the table lacks gives nothing; otherwise read_dos_attributes decides the result.
        return read_dos_attributes(*host);
    }

    bool set_attributes(WideStringView path, std::uint32_t attributes) override {
        const auto host = host_path_of(path);
        // A drive the table lacks gives false without touching any file.
        return host && write_dos_attributes(*host, attributes);
    }
};

}  // namespace

FileSystem& real_file_system() {
    // One instance per process, built on first use.
    static PosixFileSystem instance;
    return instance;
}

}  // namespace tunebrix::kernel
