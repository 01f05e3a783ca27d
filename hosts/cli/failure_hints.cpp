#include "hosts/cli/failure_hints.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/engine_enums.h"
#include "hosts/code_page_hint.h"

namespace tunebrix::cli {

namespace {

std::string system_text(int error) {
    return std::strerror(error);
}

// The name as the control receives it: widened from the command line's bytes.
std::string name_problem(const std::string& path) {
    return hosts::CodePageHint(widen_file_name(path));
}

// Missing, not a regular file or unreadable; "" when none of these.
std::string access_problem(const std::string& path, struct stat& info) {
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? "the file does not exist"
                               : "the file cannot be reached (" + system_text(errno) + ")";
    }
    if (S_ISDIR(info.st_mode)) return "it is a directory, not a file";
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    if (::access(path.c_str(), R_OK) != 0) {
        return "the file cannot be read (" + system_text(errno) + ")";
    }
    return {};
}

}  // namespace

std::string write_problem(const std::string& path) {
    if (std::string problem = name_problem(path); !problem.empty()) {
        return "the WAV file " + printable_file_name(path) + " cannot be written: " + problem;
    }
    // Opened without truncating, and created only to be removed again, so
    // that asking changes nothing.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return {};
    }
    if (errno == EEXIST) fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    return "the WAV file " + printable_file_name(path) + " cannot be written (" +
           system_text(errno) + ")";
}

std::string output_problem(int end_error, const std::string& wav_path) {
    if (end_error == 0) return {};
    if (end_error == kEndSameFile) return "the WAV file would overwrite the MP3 it decodes";
    // The header's sizes are known last and go back to the file's start.
    if (end_error == ESPIPE) {
        return "the WAV file " + wav_path + " cannot be written to a pipe (it must be seekable)";
    }
    return "the WAV file " + wav_path + " cannot be written (" + system_text(end_error) + ")";
}

std::string tag_problem(const std::string& path) {
    if (std::string problem = name_problem(path); !problem.empty()) return problem;
    struct stat info {};
    if (std::string problem = access_problem(path, info); !problem.empty()) return problem;
    if (info.st_size <= 1000) return "a file of 1000 bytes or fewer has no room for a tag";
    if (::access(path.c_str(), W_OK) != 0 && errno != EACCES) {
        return "the file cannot be written (" + system_text(errno) + ")";
    }
    return "the file or its directory cannot be written";
}

}  // namespace tunebrix::cli
