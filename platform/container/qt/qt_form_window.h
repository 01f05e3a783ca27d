// A form shown as a Qt dialog: its fixed frame and flags, its labels and
// buttons placed from twips with the screen's twips per pixel, registered as
// a top-level window for SetWindowPos while it exists.
#pragma once

#include <QDialog>
#include <QLabel>
#include <map>
#include <string>

#include "platform/forms/form.h"
#include "platform/forms/window_pos.h"

namespace tunebrix::qt {

class QtFormWindow final : public QDialog, public forms::FormWindow, public forms::NativeWindow {
  public:
    // The dialog belongs to `owner` (a form's window) when there is one.
    QtFormWindow(forms::Form& form, QWidget* owner);
    ~QtFormWindow() override;

    // Runs the load handler, then shows the dialog modally until it closes.
    void Run();

    // ---- FormWindow
    forms::WindowHandle handle() const override { return handle_; }
    double TwipsPerPixelX() const override;
    double TwipsPerPixelY() const override;
    SizeTwips OuterSize() const override;
    SizeTwips ScreenSize() const override;
    void Move(double left, double top) override;
    void SetLabelText(std::string_view label, std::string_view text) override;
    void Unload() override { done(QDialog::Accepted); }

    // ---- NativeWindow
    void SetTopmost(bool topmost) override;
    void MoveTo(int x, int y) override { move(x, y); }
    void ResizeOuter(int width, int height) override;

  private:
    QMargins FrameMargins() const;
    int ToPixelsX(double twips) const;
    int ToPixelsY(double twips) const;

    forms::Form& form_;
    forms::WindowHandle handle_ = 0;
    std::map<std::string, std::pair<QLabel*, bool>, std::less<>> labels_;  // widget, auto-sized
};

}  // namespace tunebrix::qt
