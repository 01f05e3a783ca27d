// Changing a file that may be read-only or hidden: its attributes are noted
// and set to normal before the work, and set back after it, on success and on
// failure alike.
#pragma once

#include <functional>

#include "platform/kernel/file_system.h"
#include "tunebrix/wide_string.h"

namespace tunebrix::tags {

// Runs `work` (which opens and closes the file itself) with the file's
// attributes set to normal. False when the attributes cannot be read, set to
// normal or set back, or when `work` throws; `work` is not run when they
// cannot be read or set to normal.
bool WithNormalAttributes(WideStringView path, kernel::FileSystem& fs,
                          const std::function<void()>& work);

}  // namespace tunebrix::tags
