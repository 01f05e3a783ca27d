/*
 * Explains why the control could not open a file. The checks run in order: characters the ANSI
 * code page cannot carry, a path longer than the control takes, stat and open failures, hidden or
 * system attributes, and lastly an empty file or one without playable audio. The first check that
 * finds something gives the Problem, and the last step always answers not_an_mp3.
 */
#include "facade/reasons/read_problem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "facade/reasons/code_page_hint.h"
#include "platform/automation/code_page.h"
#include "platform/kernel/dos_attributes.h"
#include "platform/kernel/find_files.h"

namespace tunebrix::reasons {

namespace {

std::string system_text(int error) {
    return std::strerror(error);
}

// Missing, not a regular file, unreadable or too many files open; no text
// when none of these.
Problem access_problem(const std::string& path, struct stat& info) {
    // stat fills `info`, which ReadProblem later reads for the file size.
    if (::stat(path.c_str(), &info) != 0) {
        // Only ENOENT means not_found; any other stat failure is cannot_read with the system text.
        if (errno == ENOENT) return {ErrorKind::not_found, "the file does not exist"};
        return {ErrorKind::cannot_read, "the file cannot be reached (" + system_text(errno) + ")"};
    }
    if (S_ISDIR(info.st_mode)) return {ErrorKind::cannot_read, "it is a directory, not a file"};
    if (!S_ISREG(info.st_mode)) return {ErrorKind::cannot_read, "it is not a regular file"};
    // Opened and closed at once, only to learn whether the file can be read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    // Running out of descriptors gets a hint on raising the limit rather than blaming the file.
    if (errno == EMFILE || errno == ENFILE) {
        return {ErrorKind::cannot_read, "too many files are open (" + system_text(errno) +
                                            "); raise the limit (ulimit -n) or close files"};
    }
    return {ErrorKind::cannot_read, "the file cannot be read (" + system_text(errno) + ")"};
}

}  // namespace

bool TooLongForTheControl(const std::string& host_path) {
    // Measured after conversion to the ANSI code page, as the control receives the name.
    return to_ansi(widen_file_name(host_path)).size() > kLongestControlPath;
}

std::string TooLongText(const std::string& host_path) {
    return "the path is " + std::to_string(to_ansi(widen_file_name(host_path)).size()) +
           " characters long; the control reaches files by paths of at most " +
           std::to_string(kLongestControlPath);
}

Problem ReadProblem(const std::string& host_path) {
    // The name as the control receives it: widened from the host's UTF-8.
    if (std::string hint = CodePageHint(widen_file_name(host_path)); !hint.empty())
        return {ErrorKind::cannot_read, std::move(hint)};
    if (TooLongForTheControl(host_path)) return {ErrorKind::cannot_read, TooLongText(host_path)};
    struct stat info {};
    // Empty text means stat and open both succeeded, so the checks go on.
    if (Problem problem = access_problem(host_path, info); !problem.text.empty()) return problem;
    // The control opens no file marked hidden or system, as a file dialog
    // would not show it.
    const std::uint32_t attributes = kernel::read_dos_attributes(host_path).value_or(0);
    if ((attributes & (kernel::FILE_ATTRIBUTE_HIDDEN | kernel::FILE_ATTRIBUTE_SYSTEM)) != 0) {
        return {ErrorKind::cannot_read,
                "the file is marked hidden or system (a name starting with \".\", or the "
                "attribute user.DOSATTRIB), and such files are not opened"};
    }
    // A regular, readable file of size 0 is reported as empty rather than as holding no audio.
    if (info.st_size == 0) return {ErrorKind::not_an_mp3, "the file is empty"};
    return {ErrorKind::not_an_mp3, "the file holds no MPEG audio that can be played"};
}

}  // namespace tunebrix::reasons
