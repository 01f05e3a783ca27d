// The parts of the control the Qt host code calls, reached in the control
// library: one window registry, one face picture and one rounding per process.
// Linked into the Qt component only; the programs link the parts themselves.
#include "control/images.h"
#include "facade/hosted_site.h"
#include "platform/automation/numeric.h"
#include "platform/forms/window_pos.h"

namespace tunebrix {

std::int32_t round_to_i32(double value) {
    return tunebrix_internal::round_to_i32(value);
}

namespace forms {
WindowHandle RegisterWindow(NativeWindow& window) {
    return tunebrix_internal::register_window(window);
}
void UnregisterWindow(WindowHandle handle) {
    tunebrix_internal::unregister_window(handle);
}
}  // namespace forms

namespace images {
Picture Face() {
    return tunebrix_internal::face_picture();
}
}  // namespace images

}  // namespace tunebrix
