/*
 * Hosts one control on a Qt form: a ControlFace widget shows it, QTimers drive its ticks, and the
 * face's screen gives the twips per pixel. Sizes flow both ways: the face's resizes become extent
 * requests through RequestSizePixels, and SetExtent pushes the extent back to the face with
 * ApplySize, which does not ask again.
 */
#include "platform/container/qt/qt_container.h"

#include <QApplication>
#include <QScreen>
#include <cmath>
#include <stdexcept>

#include "platform/automation/numeric.h"
#include "platform/container/qt/qt_form_window.h"

namespace tunebrix::qt {

namespace {
const QScreen* screen_of(const QWidget* widget) {
    // Falls back to the primary screen when the widget is null or has no screen; with no screen at
    // all the conversions throw.
    const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) throw std::runtime_error("no screen");
    return screen;
}
}  // namespace

QtContainer::QtContainer(QWidget* form) : face_(new ControlFace(form)) {
    face_->SetSizeRequestHandler([this](int w, int h) { RequestSizePixels(w, h); });
    // ApplySize does not call the handler just set, so the starting extent reaches the face
    // unchanged.
    face_->ApplySize(ToPixelsX(extent_.width), ToPixelsY(extent_.height));
}

QtContainer::~QtContainer() {
    StopTimers();
    delete face_.data();  // unless the form has deleted it already
}

void QtContainer::ProcessPendingMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

Container::TimerId QtContainer::CreateTimer(std::int32_t interval_ms, std::function<void()> tick) {
    const TimerId id = next_timer_++;
    Timer& timer = timers_[id];
    timer.qtimer = std::make_unique<QTimer>();
    timer.qtimer->setInterval(interval_ms);
    timer.tick = std::move(tick);
    // Ticks go through Tick by id, so a tick can be kept from running inside itself and a timer
    // already removed does nothing.
    QObject::connect(timer.qtimer.get(), &QTimer::timeout, [this, id] { Tick(id); });
    timer.qtimer->start();
    return id;
}

void QtContainer::Tick(TimerId id) {
    auto found = timers_.find(id);
    // A tick never runs inside itself (a tick may process messages).
    if (found == timers_.end() || found->second.running) return;
    found->second.running = true;
    // Copied because destroying the timer inside the tick would free the stored function while it
    // runs.
    const std::function<void()> tick = found->second.tick;
    tick();
    found = timers_.find(id);  // the tick may have destroyed its timer
    if (found != timers_.end()) found->second.running = false;
}

void QtContainer::SetTimerEnabled(TimerId timer, bool enabled) {
    const auto found = timers_.find(timer);
    if (found == timers_.end()) return;
    // QTimer::start restarts the interval from now.
    if (enabled)
        found->second.qtimer->start();
    else
        found->second.qtimer->stop();
}

void QtContainer::DestroyTimer(TimerId timer) {
    const auto found = timers_.find(timer);
    if (found == timers_.end()) return;
    // The QTimer may be emitting right now: let the loop delete it.
    QTimer* qtimer = found->second.qtimer.release();
    qtimer->stop();
    qtimer->deleteLater();
    timers_.erase(found);
}

void QtContainer::StopTimers() {
    while (!timers_.empty()) DestroyTimer(timers_.begin()->first);
}

void QtContainer::PropertyChanged(std::int32_t, std::string_view name) {
    modified_ = true;
    // Unlike the headless container, no list of notifications is kept.
    if (on_notification_) on_notification_(name);
}

double QtContainer::TwipsPerPixelX() const {
    return 1440.0 / screen_of(face_)->logicalDotsPerInchX();
}

double QtContainer::TwipsPerPixelY() const {
    return 1440.0 / screen_of(face_)->logicalDotsPerInchY();
}

int QtContainer::ToPixelsX(std::int32_t twips) const {
    return round_to_i32(twips / TwipsPerPixelX());
}

int QtContainer::ToPixelsY(std::int32_t twips) const {
    return round_to_i32(twips / TwipsPerPixelY());
}

void QtContainer::SetExtent(SizeTwips extent) {
    if (extent == extent_) return;
    extent_ = extent;
    if (face_) face_->ApplySize(ToPixelsX(extent.width), ToPixelsY(extent.height));
    if (on_resize_) on_resize_();
}

void QtContainer::RequestSizePixels(int width, int height) {
    // At 96 logical dpi, 107 x 106 pixels give 1605 x 1590 twips.
    SetExtent(
        SizeTwips{round_to_i32(width * TwipsPerPixelX()), round_to_i32(height * TwipsPerPixelY())});
}

void QtContainer::ShowModal(forms::Form& form) {
    // A QCoreApplication without widgets cannot show windows, so only a QApplication is accepted.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        throw std::runtime_error("no Qt application to show the form " + form.name + " in");
    // The form's top-level window owns the modal window when the face has a parent; otherwise the
    // window has no owner.
    QWidget* owner = face_ && face_->parentWidget() != nullptr ? face_->window() : nullptr;
    QtFormWindow window(form, owner);
    window.Run();
}

}  // namespace tunebrix::qt
