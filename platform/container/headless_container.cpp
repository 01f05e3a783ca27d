/*
 * Keeps one control's site on a headless message loop, either owned through own_loop_ or borrowed,
 * in which case loop_ refers to the caller's loop. Timer calls pass through to the loop but only
 * for the ids recorded in timers_, so other sites' timers on a shared loop are untouched and the
 * destructor removes exactly this site's. Extent and pixel sizes convert through the DPI: at 96
 * dpi a pixel is 1440 / 96 = 15 twips.
 */
#include "platform/container/headless_container.h"

#include <cmath>
#include <stdexcept>

namespace tunebrix {

// own_loop_ is declared before loop_, so it is initialized first and loop_ can bind to the loop
// just made.
HeadlessContainer::HeadlessContainer(ClockKind clock, int dpi_x, int dpi_y)
    : own_loop_(std::make_unique<HeadlessMessageLoop>(clock)),
      loop_(*own_loop_),
      dpi_x_(dpi_x),
      dpi_y_(dpi_y) {}

HeadlessContainer::HeadlessContainer(HeadlessMessageLoop& loop, int dpi_x, int dpi_y)
    : loop_(loop), dpi_x_(dpi_x), dpi_y_(dpi_y) {}

HeadlessContainer::~HeadlessContainer() {
    StopTimers();
}

void HeadlessContainer::StopTimers() {
    for (TimerId timer : timers_) loop_.DestroyTimer(timer);
    timers_.clear();
}

Container::TimerId HeadlessContainer::CreateTimer(std::int32_t interval_ms,
                                                  std::function<void()> tick) {
    const TimerId timer = loop_.CreateTimer(interval_ms, std::move(tick));
    timers_.insert(timer);
    return timer;
}

void HeadlessContainer::SetTimerEnabled(TimerId timer, bool enabled) {
    // Only this site's timers: a control cannot reach another control's.
    if (timers_.contains(timer)) loop_.SetTimerEnabled(timer, enabled);
}

void HeadlessContainer::DestroyTimer(TimerId timer) {
    if (timers_.erase(timer) != 0) loop_.DestroyTimer(timer);
}

void HeadlessContainer::PropertyChanged(std::int32_t, std::string_view name) {
    modified_ = true;
    notifications_.emplace_back(name);
    if (on_notification_) on_notification_(name);
}

void HeadlessContainer::SetExtent(SizeTwips extent) {
    // Equal extents return early, so on_resize_ runs only on a real change.
    if (extent == extent_) return;
    extent_ = extent;
    if (on_resize_) on_resize_();
}

void HeadlessContainer::SetDpi(int dpi_x, int dpi_y) {
    dpi_x_ = dpi_x;
    dpi_y_ = dpi_y;
}

// At 96 dpi, 107 x 106 pixels become 1605 x 1590 twips, the default extent, so SetExtent sees no
// change and reports no resize.
void HeadlessContainer::RequestSizePixels(int width, int height) {
    SetExtent(SizeTwips{static_cast<std::int32_t>(std::lround(width * TwipsPerPixelX())),
                        static_cast<std::int32_t>(std::lround(height * TwipsPerPixelY()))});
}

int HeadlessContainer::WidthPixels() const {
    return static_cast<int>(std::lround(extent_.width / TwipsPerPixelX()));
}

int HeadlessContainer::HeightPixels() const {
    return static_cast<int>(std::lround(extent_.height / TwipsPerPixelY()));
}

void HeadlessContainer::ShowModal(forms::Form& form) {
    throw std::runtime_error("no display to show the form " + form.name + " on");
}

}  // namespace tunebrix
