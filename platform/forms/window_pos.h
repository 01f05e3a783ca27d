// Top-level windows by handle, and SetWindowPos over them: z-order (topmost
// or not), place and outer size in pixels. A host registers each window it
// shows for a form while that window exists.
#pragma once

#include <cstdint>

namespace tunebrix::forms {

using WindowHandle = std::intptr_t;

// Special "insert after" handles.
inline constexpr WindowHandle kHwndTop = 0;
inline constexpr WindowHandle kHwndTopmost = -1;
inline constexpr WindowHandle kHwndNoTopmost = -2;

// Flags.
inline constexpr std::uint32_t kSwpNoSize = 0x0001;
inline constexpr std::uint32_t kSwpNoMove = 0x0002;
inline constexpr std::uint32_t kSwpNoZOrder = 0x0004;

class NativeWindow {
  public:
    virtual void SetTopmost(bool topmost) = 0;
    virtual void MoveTo(int x, int y) = 0;                // outer top-left, pixels
    virtual void ResizeOuter(int width, int height) = 0;  // frame included, pixels

  protected:
    ~NativeWindow() = default;
};

// Handles are never 0 or negative and never reused within a process.
WindowHandle RegisterWindow(NativeWindow& window);
void UnregisterWindow(WindowHandle handle);

// Answers nonzero on success and 0 when `window` names no registered window.
// Only kHwndTopmost and kHwndNoTopmost change the z-order here; any other
// "insert after" keeps the window's topmost state.
int SetWindowPos(WindowHandle window, WindowHandle insert_after, int x, int y, int cx, int cy,
                 std::uint32_t flags);

}  // namespace tunebrix::forms
