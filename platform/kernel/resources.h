// The resources a library carries: typed, named blocks of bytes built into it
// at link time, looked up as FindResource/LoadResource would, without regard
// to the case of type and name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tunebrix::kernel {

struct ResourceEntry {
    std::string_view type;  // "Bytes", "BITMAP", "TYPELIB"
    std::string_view name;  // "MP3Bytes", "30000", "1"
    std::uint16_t language;
    std::span<const std::byte> (*data)();
};

// The data of the entry with that type and name in `resources`, or an empty
// span when there is none.
std::span<const std::byte> LoadResourceData(std::span<const ResourceEntry> resources,
                                            std::string_view type, std::string_view name);

}  // namespace tunebrix::kernel
