/*
 * Builds the drive root list from the environment's drive table.
 */
#include "platform/kernel/drives.h"

#include <cstring>
#include <string>

#include "platform/kernel/host_path.h"

namespace tunebrix::kernel {

std::uint32_t GetLogicalDriveStringsA(std::uint32_t buffer_length, char* buffer) {
    std::string roots;
    for (const char letter : DriveTable::from_environment().letters()) {
        roots += letter;
        roots += ":\\";
        roots += '\0';
    }
    // With drives C and D the list is "C:\", NUL, "D:\", NUL: needed is 9 and 8 is returned. An
    // empty table needs 1 and writes a lone NUL.
    const auto needed = static_cast<std::uint32_t>(roots.size() + 1);
    if (buffer == nullptr || buffer_length < needed) return needed;
    std::memcpy(buffer, roots.c_str(), needed);  // c_str() supplies the closing NUL
    return needed - 1;
}

}  // namespace tunebrix::kernel
