/*
 * Keeps a map from handle to NativeWindow for the registered windows, with handles taken from a
 * counter that only grows. SetWindowPos looks a window up, then applies z-order, size and position
 * unless a flag suppresses each one.
 */
#include "platform/forms/window_pos.h"

#include <map>

namespace tunebrix::forms {

namespace {
// Windows live on the host's user-interface thread only.
std::map<WindowHandle, NativeWindow*>& windows() {
    static std::map<WindowHandle, NativeWindow*> registry;
    return registry;
}
WindowHandle next_handle = 1;
}  // namespace

WindowHandle RegisterWindow(NativeWindow& window) {
    const WindowHandle handle = next_handle++;
    windows()[handle] = &window;
    return handle;
}

void UnregisterWindow(WindowHandle handle) {
    windows().erase(handle);
}

int SetWindowPos(WindowHandle window, WindowHandle insert_after, int x, int y, int cx, int cy,
                 std::uint32_t flags) {
    const auto found = windows().find(window);
    if (found == windows().end()) return 0;
    NativeWindow& native = *found->second;
    // The z-order is changed first, because in the Qt host SetTopmost makes a new native window,
    // and the resize and move then act on that window.
    if ((flags & kSwpNoZOrder) == 0) {
        if (insert_after == kHwndTopmost) native.SetTopmost(true);
        if (insert_after == kHwndNoTopmost) native.SetTopmost(false);
    }
    if ((flags & kSwpNoSize) == 0) native.ResizeOuter(cx, cy);
    if ((flags & kSwpNoMove) == 0) native.MoveTo(x, y);
    return 1;
}

}  // namespace tunebrix::forms
