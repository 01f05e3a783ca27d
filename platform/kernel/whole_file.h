// Writing a file whole: create it or write over it from its first byte, then
// cut it to what was written, so a longer old file leaves nothing behind.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace tunebrix::kernel {

// False when the file cannot be created, opened for writing, written or cut;
// the file is closed either way.
bool WriteWholeFile(const std::string& host_path, std::span<const std::byte> bytes);

}  // namespace tunebrix::kernel
