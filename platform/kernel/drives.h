// The machine's drives: the letters of the drive table (host_path.h).
#pragma once

#include <cstdint>

namespace tunebrix::kernel {

// Writes the root of every drive in letter order, each as "X:\" and a NUL,
// and one more NUL after the last; bytes behind that are left as they were.
// Returns the length written without the final NUL. When `buffer_length` is
// too small, writes nothing and returns the length needed, final NUL included.
std::uint32_t GetLogicalDriveStringsA(std::uint32_t buffer_length, char* buffer);

}  // namespace tunebrix::kernel
