// The control sited in a container another library owns and runs (the Qt
// component's), and the few parts of the control that library's host code
// calls. They are made here, so that the component links this library instead
// of carrying its own copy of the control; the version script exports them in
// a private version node, outside the public API.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "control/images.h"
#include "facade/site.h"
#include "platform/forms/window_pos.h"
#include "tunebrix/export.h"

namespace tunebrix {
class Container;
}

namespace tunebrix_internal {

// What a container offers beyond the Container interface.
struct ContainerHooks {
    // Installs the handler the container calls when the control's extent changes.
    std::function<void(std::function<void()>)> set_resize_handler;
    // Destroys the container's timers, as when the control is released.
    std::function<void()> stop_timers;
    // Runs the container's loop until `done` or the timeout; true when done.
    std::function<bool(const std::function<bool()>&, std::chrono::milliseconds)> run_until;
};

// A site for a control in `container`, which must outlive it.
TUNEBRIX_API std::unique_ptr<tunebrix::detail::Site> make_hosted_site(
    tunebrix::Container& container, ContainerHooks hooks);

// The control's window registry (forms::RegisterWindow, UnregisterWindow),
// its face picture (images::Face) and its rounding (round_to_i32): one of each
// per process.
TUNEBRIX_API tunebrix::forms::WindowHandle register_window(tunebrix::forms::NativeWindow& window);
TUNEBRIX_API void unregister_window(tunebrix::forms::WindowHandle handle);
TUNEBRIX_API tunebrix::images::Picture face_picture();
TUNEBRIX_API std::int32_t round_to_i32(double value);

}  // namespace tunebrix_internal
