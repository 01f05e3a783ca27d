/*
 * Describes the about box as a form value: the product label, a version label that is filled in
 * later, and an OK button. FrmAbout returns this description along with two handlers. The load
 * handler sizes the window, makes it topmost, centres it and replaces lblCaption's placeholder
 * with VersionLine's text. The click handler unloads the window when cmdUnload is pressed.
 */
#include "about/frm_about.h"

#include "platform/automation/numeric.h"

namespace tunebrix::about {

std::string VersionLine(const FileVersion& version) {
    // For example, major 1, minor 2 and revision 5 give "Version   1.2.05", because the ".0" is
    // literal text.
    return "Version   " + std::to_string(version.major) + "." + std::to_string(version.minor) +
           ".0" + std::to_string(version.revision);
}

namespace {

// Before the window shows: topmost at its own size, centred on the screen,
// and the version line in place of the design text.
void Load(forms::FormWindow& window, const FileVersion& version) {
    const SizeTwips outer = window.OuterSize();
    // Converts twips to pixels for SetWindowPos. For example, an outer width of 4800 twips at 15
    // twips per pixel becomes 320 pixels.
    forms::SetWindowPos(window.handle(), forms::kHwndTopmost, 0, 0,
                        round_to_i32(outer.width / window.TwipsPerPixelX()),
                        round_to_i32(outer.height / window.TwipsPerPixelY()), 0);
    const SizeTwips screen = window.ScreenSize();
    // Move works in twips, the same unit as OuterSize. For example, a screen 19200 wide and a
    // window 4800 wide put the left edge at 7200.
    window.Move((screen.width - outer.width) / 2.0, (screen.height - outer.height) / 2.0);
    window.SetLabelText("lblCaption", VersionLine(version));
}

}  // namespace

forms::Form FrmAbout(const FileVersion& version) {
    forms::Form form;
    form.name = "frmAbout";
    form.caption = "";
    form.control_box = true;
    form.min_button = false;
    form.max_button = false;
    form.show_in_taskbar = false;
    // Every control's rect fits inside this client area: the button's right edge is 3420 + 975 =
    // 4395 and its bottom edge is 1740 + 495 = 2235.
    form.client = {4725, 2535};
    // Both labels: transparent, sized to their text.
    form.labels.push_back(forms::Label{.name = "lblControl",
                                       .text = "Tunebrix Control",
                                       .font = {"Arial", 18, true},
                                       .fore_colour = forms::SystemColour::ActiveCaption,
                                       .transparent = true,
                                       .auto_size = true,
                                       .rect = {240, 240, 4080, 435}});
    // The "#" text and the zero size are placeholders; auto_size sizes the label once Load writes
    // the version line.
    form.labels.push_back(forms::Label{.name = "lblCaption",
                                       .text = "#",
                                       .font = {"Arial", 9.75, true},
                                       .fore_colour = std::nullopt,
                                       .transparent = true,
                                       .auto_size = true,
                                       .rect = {240, 720, 0, 0}});
    form.buttons.push_back(forms::CommandButton{
        .name = "cmdUnload", .caption = "&OK", .rect = {3420, 1740, 975, 495}});
    // The version is captured by copy, so the handler keeps it after FrmAbout returns.
    form.on_load = [version](forms::FormWindow& window) { Load(window, version); };
    form.on_click = [](forms::FormWindow& window, std::string_view button) {
        // Buttons with any other name are ignored.
        if (button == "cmdUnload") window.Unload();
    };
    return form;
}

}  // namespace tunebrix::about
