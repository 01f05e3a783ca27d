/*
 * Works out the per-user system directory from the environment and creates it for
 * GetSystemDirectoryA. It also judges a library file by the owner and write bits of the file and
 * of its parent directory.
 */
#include "platform/kernel/system_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/automation/code_page.h"

namespace tunebrix::kernel {

namespace {

std::string system_directory_host_path() {
    // A non-empty TUNEBRIX_SYSTEM_DIR is used exactly as given; XDG_DATA_HOME counts only when it
    // is absolute.
    if (const char* dir = std::getenv("TUNEBRIX_SYSTEM_DIR"); dir != nullptr && *dir != '\0')
        return dir;
    std::string data_home;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        data_home = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        data_home = std::string(home) + "/.local/share";
    } else {
        return std::string();
    }
    return data_home + "/tunebrix/system";
}

// Creates the directory and its missing parents with mode 0755.
bool ensure_directory(const std::string& path) {
    std::string partial;
    // Makes each prefix that ends before a '/', then the whole path: "/a/b" makes "/a" at i = 2
    // and "/a/b" at i = 4. Existing parts pass through EEXIST, and the final stat rejects a path
    // that exists but is not a directory.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        partial = path.substr(0, i);
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool owned_safely(const struct stat& info) {
    const bool owner_ok = info.st_uid == ::geteuid() || info.st_uid == 0;
    return owner_ok && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::string SystemDirectoryHostPath() {
    return system_directory_host_path();
}

std::uint32_t GetSystemDirectoryA(char* buffer, std::uint32_t size) {
    const std::string host = system_directory_host_path();
    // The directory is made before the size check, so a size-only query also creates it.
    if (host.empty() || !ensure_directory(host)) return 0;
    const std::string ansi = to_ansi(widen_utf8(host));
    const auto needed = static_cast<std::uint32_t>(ansi.size() + 1);
    // A 30-byte path needs 31: size 30 returns 31 and writes nothing, while size 31 copies the NUL
    // too and returns 30.
    if (size < needed) return needed;
    std::memcpy(buffer, ansi.c_str(), needed);
    return needed - 1;
}

bool IsTrustedLibrary(const std::string& host_path) {
    struct stat file {};
    // lstat does not follow links, so a symbolic link is not a regular file and is refused. A bare
    // file name has an empty parent, which is checked as ".".
    if (::lstat(host_path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
    struct stat dir {};
    const std::string parent = std::filesystem::path(host_path).parent_path().string();
    if (::stat(parent.empty() ? "." : parent.c_str(), &dir) != 0) return false;
    return owned_safely(file) && owned_safely(dir);
}

}  // namespace tunebrix::kernel
