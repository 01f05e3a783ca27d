// The resources built into the control: the engine library's image (type
// "Bytes", name "MP3Bytes", language 1033), the 16 x 15 toolbox bitmap (30000)
// and the type library (1).
#pragma once

#include <span>

#include "platform/kernel/resources.h"

namespace tunebrix {

std::span<const kernel::ResourceEntry> ControlResources();

}  // namespace tunebrix
