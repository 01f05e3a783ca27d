// GetSystemDirectoryA: the directory the control deploys its engine library
// into and loads it from. It is TUNEBRIX_SYSTEM_DIR, or else
// $XDG_DATA_HOME/tunebrix/system (~/.local/share/tunebrix/system), created
// with mode 0755 when missing.
#pragma once

#include <cstdint>
#include <string>

namespace tunebrix::kernel {

// Writes the directory (ANSI, NUL-terminated) into `buffer` and returns its
// length without the NUL; when `size` is too small, writes nothing and
// returns the size needed (with the NUL); 0 on failure.
std::uint32_t GetSystemDirectoryA(char* buffer, std::uint32_t size);

// The directory as a host path, whether or not it exists yet ("" when
// neither TUNEBRIX_SYSTEM_DIR, XDG_DATA_HOME nor HOME names one).
std::string SystemDirectoryHostPath();

// Whether a library file may be loaded: a regular file (not a link) in a
// directory, both owned by this user or root and writable by no one else.
bool IsTrustedLibrary(const std::string& host_path);

}  // namespace tunebrix::kernel
