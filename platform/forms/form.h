// A form as the control describes it: its frame, its client area, its labels
// and command buttons, placed in twips, with the handlers the form's code
// runs. The container builds a real window from it (the Qt host) or refuses
// when it has no display.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/window_pos.h"

namespace tunebrix {

struct SizeTwips {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const SizeTwips&, const SizeTwips&) = default;
};

namespace forms {

struct RectTwips {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The system colours a form can ask for; the host's palette resolves them.
enum class SystemColour { ActiveCaption };

struct Font {
    std::string name;
    double points = 0;
    bool bold = false;
};

struct Label {
    std::string name;
    std::string text;  // UTF-8
    Font font;
    std::optional<SystemColour> fore_colour;  // none: the ordinary text colour
    bool transparent = true;
    bool auto_size = true;  // sized to its text; `rect` then gives only the place
    RectTwips rect;
};

struct CommandButton {
    std::string name;
    std::string caption;  // "&" marks the access key
    RectTwips rect;
};

class FormWindow;

struct Form {
    std::string name;
    std::string caption;  // title bar text
    // A fixed dialog frame: not resizable, sized by `client`.
    bool control_box = true;  // the close box
    bool min_button = false;
    bool max_button = false;
    bool show_in_taskbar = false;
    SizeTwips client;
    std::vector<Label> labels;
    std::vector<CommandButton> buttons;
    // Runs once the window exists, before it becomes visible.
    std::function<void(FormWindow&)> on_load;
    // A command button was clicked.
    std::function<void(FormWindow&, std::string_view button)> on_click;
};

// A form's window while it exists; what the form's handlers reach of it.
class FormWindow {
  public:
    virtual WindowHandle handle() const = 0;
    // The screen's twips per pixel in each axis.
    virtual double TwipsPerPixelX() const = 0;
    virtual double TwipsPerPixelY() const = 0;
    // The outer size, frame and title bar included.
    virtual SizeTwips OuterSize() const = 0;
    virtual SizeTwips ScreenSize() const = 0;
    // Places the outer top-left corner on the screen.
    virtual void Move(double left, double top) = 0;
    virtual void SetLabelText(std::string_view label, std::string_view text) = 0;
    // Closes the window; a modal display ends.
    virtual void Unload() = 0;

  protected:
    ~FormWindow() = default;
};

}  // namespace forms
}  // namespace tunebrix
