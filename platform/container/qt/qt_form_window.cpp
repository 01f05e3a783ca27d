/*
 * Builds a modal Qt dialog from a form description. The frame's window flags come from the form's
 * options, and the dialog gets a fixed client size. Labels and buttons are placed by converting
 * twips to pixels with the screen's logical dots per inch. The dialog registers itself in the
 * window_pos registry when constructed and unregisters when destroyed, so SetWindowPos reaches it
 * only while it exists. Run calls on_load and then exec. Button clicks pass the button's name to
 * on_click, and labels_ lets SetLabelText find a label by name later.
 */
#include "platform/container/qt/qt_form_window.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "platform/automation/numeric.h"

namespace tunebrix::qt {

namespace {

// Any value the switch does not name falls back to the palette's ordinary WindowText colour.
QColor system_colour(forms::SystemColour colour) {
    switch (colour) {
        case forms::SystemColour::ActiveCaption:
            // The desktop's colour for the active window's title.
            return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    }
    return QGuiApplication::palette().color(QPalette::WindowText);
}

QFont font_of(const forms::Font& design) {
    // Arial where installed; fontconfig gives its metric-compatible substitute otherwise.
    QFont font(QString::fromStdString(design.name));
    font.setPointSizeF(design.points);
    font.setBold(design.bold);
    return font;
}

// CustomizeWindowHint turns off Qt's default title-bar buttons, so only the close, minimise and
// maximise buttons the form asks for appear.
Qt::WindowFlags flags_of(const forms::Form& form, bool owned) {
    // An owned dialog stays out of the task bar; one without an owner does
    // so as a utility window.
    Qt::WindowFlags flags = (owned || form.show_in_taskbar) ? Qt::Dialog : Qt::Tool;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (form.control_box) flags |= Qt::WindowCloseButtonHint;
    if (form.min_button) flags |= Qt::WindowMinimizeButtonHint;
    if (form.max_button) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

}  // namespace

QtFormWindow::QtFormWindow(forms::Form& form, QWidget* owner)
    : QDialog(owner, flags_of(form, owner != nullptr)), form_(form) {
    setObjectName(QString::fromStdString(form.name));
    setWindowTitle(QString::fromStdString(form.caption));
    setModal(true);
    // ToPixelsX and ToPixelsY ask screen() for its density, so this works before the dialog is
    // shown. At 96 dpi a width of 1605 twips becomes 1605 / 15 = 107 pixels.
    setFixedSize(ToPixelsX(form.client.width), ToPixelsY(form.client.height));
    // Once the native window exists, windowHandle() is no longer null, so FrameMargins and
    // OuterSize give real margins even before exec shows the dialog.
    winId();  // the native window exists from here on: its frame is known

    for (const forms::Label& design : form.labels) {
        auto* label = new QLabel(QString::fromStdString(design.text), this);
        label->setObjectName(QString::fromStdString(design.name));
        label->setFont(font_of(design.font));
        // A transparent label leaves its background unpainted, so the dialog's background shows
        // through.
        label->setAutoFillBackground(!design.transparent);
        if (design.fore_colour) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, system_colour(*design.fore_colour));
            label->setPalette(palette);
        }
        label->move(ToPixelsX(design.rect.left), ToPixelsY(design.rect.top));
        // An auto-sized label keeps only the position from rect; its size comes from its text.
        if (design.auto_size)
            label->adjustSize();
        else
            label->resize(ToPixelsX(design.rect.width), ToPixelsY(design.rect.height));
        // The auto_size flag is kept so SetLabelText can refit the label. If two labels share a
        // name, the later one replaces the earlier in the map.
        labels_[design.name] = {label, design.auto_size};
    }
    for (const forms::CommandButton& design : form.buttons) {
        auto* button = new QPushButton(QString::fromStdString(design.caption), this);
        button->setObjectName(QString::fromStdString(design.name));
        // In a QDialog, push buttons are auto-default, so Enter would click whichever button has
        // focus; turning that off stops it.
        button->setAutoDefault(false);
        button->setGeometry(ToPixelsX(design.rect.left), ToPixelsY(design.rect.top),
                            ToPixelsX(design.rect.width), ToPixelsY(design.rect.height));
        // The name is copied so the lambda keeps its own string and does not refer to the form's
        // vector. Using `this` as the context object drops the connection when the dialog is
        // destroyed.
        const std::string name = design.name;
        connect(button, &QPushButton::clicked, this, [this, name] {
            if (form_.on_click) form_.on_click(*this, name);
        });
    }
    // Registration comes last, after every widget exists, so a SetWindowPos call reaches a fully
    // built window.
    handle_ = forms::RegisterWindow(*this);
}

QtFormWindow::~QtFormWindow() {
    forms::UnregisterWindow(handle_);
}

// on_load runs before exec, so the form's code can move the window or change label texts before
// the window becomes visible.
void QtFormWindow::Run() {
    if (form_.on_load) form_.on_load(*this);
    exec();
}

double QtFormWindow::TwipsPerPixelX() const {
    // An inch is 1440 twips, so a screen at 96 logical dpi gives 15 twips per pixel.
    return 1440.0 / screen()->logicalDotsPerInchX();
}

double QtFormWindow::TwipsPerPixelY() const {
    return 1440.0 / screen()->logicalDotsPerInchY();
}

int QtFormWindow::ToPixelsX(double twips) const {
    return round_to_i32(twips / TwipsPerPixelX());
}

int QtFormWindow::ToPixelsY(double twips) const {
    return round_to_i32(twips / TwipsPerPixelY());
}

// Before a native window exists there is no QWindow to ask, and the margins count as zero.
QMargins QtFormWindow::FrameMargins() const {
    return windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
}

// The outer size is the client size plus the frame. For example, a 107-pixel client with 1-pixel
// side frames at 15 twips per pixel gives (107 + 2) × 15 = 1635 twips.
SizeTwips QtFormWindow::OuterSize() const {
    const QMargins frame = FrameMargins();
    return {round_to_i32((width() + frame.left() + frame.right()) * TwipsPerPixelX()),
            round_to_i32((height() + frame.top() + frame.bottom()) * TwipsPerPixelY())};
}

SizeTwips QtFormWindow::ScreenSize() const {
    const QRect screen_rect = screen()->geometry();
    return {round_to_i32(screen_rect.width() * TwipsPerPixelX()),
            round_to_i32(screen_rect.height() * TwipsPerPixelY())};
}

// The position is measured from the screen's own top-left corner. For a top-level widget, move()
// places the frame, which makes this the outer corner.
void QtFormWindow::Move(double left, double top) {
    const QRect screen_rect = screen()->geometry();
    move(screen_rect.x() + ToPixelsX(left), screen_rect.y() + ToPixelsY(top));
}

// A name with no label is ignored. The text arrives as UTF-8, and auto-sized labels are refitted
// to the new text.
void QtFormWindow::SetLabelText(std::string_view label, std::string_view text) {
    const auto found = labels_.find(label);
    if (found == labels_.end()) return;
    auto [widget, auto_size] = found->second;
    widget->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (auto_size) widget->adjustSize();
}

void QtFormWindow::SetTopmost(bool topmost) {
    // Visibility is read before the flags change, because setting window flags hides the widget.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    winId();              // new flags make a new native window
    if (visible) show();  // and hide the old one
}

void QtFormWindow::ResizeOuter(int width, int height) {
    const QMargins frame = FrameMargins();
    // setFixedSize takes the client size, so the frame is taken off both axes. An outer size of
    // 400 × 300 with margins of 1, 30, 1 and 1 gives a client of 398 × 269.
    setFixedSize(width - frame.left() - frame.right(), height - frame.top() - frame.bottom());
}

}  // namespace tunebrix::qt
