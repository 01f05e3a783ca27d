#include "tags/normal_attributes.h"

namespace tunebrix::tags {

bool WithNormalAttributes(WideStringView path, kernel::FileSystem& fs,
                          const std::function<void()>& work) {
    const auto noted = fs.attributes(path);
    if (!noted) return false;
    bool ok = fs.set_attributes(path, kernel::file_attribute::kNormal);
    if (ok) {
        try {
            work();
        } catch (...) {
            ok = false;
        }
    }
    // Also after a failed attempt at normal, which may have changed some bits.
    const bool restored = fs.set_attributes(path, *noted);
    return ok && restored;
}

}  // namespace tunebrix::tags
