/*
 * Decides whether a path names a usable file by running the file search and accepting the first
 * match that is neither a directory nor a hidden or system entry.
 */
#include "control/file_existence.h"

#include "platform/kernel/find_files.h"

namespace tunebrix {

bool ExistsAsPlainFile(const std::string& ansi_path) {
    using namespace kernel;
    WIN32_FIND_DATAA found{};
    const FindHandle search = FindFirstFileA(ansi_path.c_str(), &found);
    if (search == INVALID_FIND_HANDLE) return false;
    constexpr std::uint32_t kRefused =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    bool exists = false;
    // With wildcards, several entries can match. The loop stops at the first acceptable one or
    // when the search runs out, and the handle is closed either way.
    do {
        exists = (found.dwFileAttributes & kRefused) == 0;
    } while (!exists && FindNextFileA(search, &found) != 0);
    FindClose(search);
    return exists;
}

}  // namespace tunebrix
