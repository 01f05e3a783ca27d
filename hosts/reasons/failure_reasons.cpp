#include "hosts/reasons/failure_reasons.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hosts/code_page_hint.h"
#include "platform/kernel/dos_attributes.h"
#include "platform/kernel/find_files.h"

namespace tunebrix::hosts {

namespace {

std::string system_text(int error) {
    return std::strerror(error);
}

// Missing, not a regular file, unreadable or too many files open; "" when
// none of these.
std::string access_problem(const std::string& path, struct stat& info) {
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? "the file does not exist"
                               : "the file cannot be reached (" + system_text(errno) + ")";
    }
    if (S_ISDIR(info.st_mode)) return "it is a directory, not a file";
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    if (errno == EMFILE || errno == ENFILE) {
        return "too many files are open (" + system_text(errno) +
               "); raise the limit (ulimit -n) or close files";
    }
    return "the file cannot be read (" + system_text(errno) + ")";
}

}  // namespace

bool TooLongForTheControl(const std::string& host_path) {
    return to_ansi(widen_file_name(host_path)).size() > kLongestControlPath;
}

std::string TooLongText(const std::string& host_path) {
    return "the path is " + std::to_string(to_ansi(widen_file_name(host_path)).size()) +
           " characters long; the control reaches files by paths of at most " +
           std::to_string(kLongestControlPath);
}

std::string ReadProblem(const std::string& host_path) {
    // The name as the control receives it: widened from the host's UTF-8.
    if (std::string problem = CodePageHint(widen_file_name(host_path)); !problem.empty())
        return problem;
    if (TooLongForTheControl(host_path)) return TooLongText(host_path);
    struct stat info {};
    if (std::string problem = access_problem(host_path, info); !problem.empty()) return problem;
    // The control opens no file marked hidden or system, as a file dialog
    // would not show it.
    const std::uint32_t attributes = kernel::read_dos_attributes(host_path).value_or(0);
    if ((attributes & (kernel::FILE_ATTRIBUTE_HIDDEN | kernel::FILE_ATTRIBUTE_SYSTEM)) != 0) {
        return "the file is marked hidden or system (a name starting with \".\", or the "
               "attribute user.DOSATTRIB), and such files are not opened";
    }
    if (info.st_size == 0) return "the file is empty";
    return "the file holds no MPEG audio that can be played";
}

std::optional<EngineLoadProblem> CreationProblem() {
    return LastEngineLoadProblem();
}

}  // namespace tunebrix::hosts
