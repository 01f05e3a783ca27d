/*
 * Finds a resource's bytes by scanning the entries in order and comparing type and name without
 * regard to ASCII case; the language plays no part and the first matching entry wins.
 */
#include "platform/kernel/resources.h"

#include <algorithm>
#include <cctype>

namespace tunebrix::kernel {

namespace {
bool same_ignoring_case(std::string_view a, std::string_view b) {
    // The lengths must match as well; the unsigned char cast keeps toupper defined for bytes above
    // 127.
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}
}  // namespace

std::span<const std::byte> LoadResourceData(std::span<const ResourceEntry> resources,
                                            std::string_view type, std::string_view name) {
    for (const ResourceEntry& entry : resources) {
        if (same_ignoring_case(entry.type, type) && same_ignoring_case(entry.name, name)) {
            return entry.data();
        }
    }
    return {};
}

}  // namespace tunebrix::kernel
