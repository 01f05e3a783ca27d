// A container without a display, for the command line, the script host and
// the tests: one control's site on a headless message loop (its own, or one
// shared with the other sites of the same thread), recorded property-change
// notifications, an in-memory extent and screen density, and no forms.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/container/headless_message_loop.h"
#include "platform/container/site_container.h"

namespace tunebrix {

class HeadlessContainer final : public SiteContainer {
  public:
    using ClockKind = HeadlessMessageLoop::ClockKind;

    // A site with a message loop of its own.
    explicit HeadlessContainer(ClockKind clock = ClockKind::Real, int dpi_x = 96, int dpi_y = 96);
    // A site on a loop shared with other sites; `loop` must outlive it.
    explicit HeadlessContainer(HeadlessMessageLoop& loop, int dpi_x = 96, int dpi_y = 96);
    // Destroys the timers the control left behind.
    ~HeadlessContainer() override;
    HeadlessContainer(const HeadlessContainer&) = delete;
    HeadlessContainer& operator=(const HeadlessContainer&) = delete;

    // ---- Container
    void ProcessPendingMessages() override { loop_.ProcessPendingMessages(); }
    TimerId CreateTimer(std::int32_t interval_ms, std::function<void()> tick) override;
    void SetTimerEnabled(TimerId timer, bool enabled) override;
    void DestroyTimer(TimerId timer) override;
    void PropertyChanged(std::int32_t member_id, std::string_view name) override;
    double TwipsPerPixelX() const override { return 1440.0 / dpi_x_; }
    double TwipsPerPixelY() const override { return 1440.0 / dpi_y_; }
    SizeTwips Extent() const override { return extent_; }
    void SetExtent(SizeTwips extent) override;
    // No display: refuses every form.
    [[noreturn]] void ShowModal(forms::Form& form) override;

    // ---- SiteContainer
    void SetResizeHandler(std::function<void()> handler) override {
        on_resize_ = std::move(handler);
    }
    void StopTimers() override;

    // ---- the host's side
    HeadlessMessageLoop& loop() { return loop_; }
    void Post(std::int32_t after_ms, std::function<void()> message) {
        loop_.Post(after_ms, std::move(message));
    }
    void RunFor(std::int32_t ms) { loop_.RunFor(ms); }
    bool RunUntil(const std::function<bool()>& done, std::int32_t timeout_ms) {
        return loop_.RunUntil(done, timeout_ms);
    }
    // Manual clock only: moves time on (no message runs until the loop does).
    void Advance(std::int32_t ms) { loop_.Advance(ms); }
    std::int64_t NowMs() const { return loop_.NowMs(); }
    bool TimerEnabled(TimerId timer) const { return loop_.TimerEnabled(timer); }

    // Called with each property-change notification.
    void SetNotificationHandler(std::function<void(std::string_view)> handler) {
        on_notification_ = std::move(handler);
    }
    void SetDpi(int dpi_x, int dpi_y);
    // Asks for a size in pixels, as a form would when it lays the control out.
    void RequestSizePixels(int width, int height);
    // The extent in whole pixels of this screen.
    int WidthPixels() const;
    int HeightPixels() const;

    bool modified() const { return modified_; }
    void clear_modified() { modified_ = false; }
    const std::vector<std::string>& notifications() const { return notifications_; }
    void clear_notifications() { notifications_.clear(); }

  private:
    std::unique_ptr<HeadlessMessageLoop> own_loop_;
    HeadlessMessageLoop& loop_;
    std::set<TimerId> timers_;
    int dpi_x_;
    int dpi_y_;
    SizeTwips extent_{1605, 1590};  // the control's design size
    std::function<void()> on_resize_;
    std::function<void(std::string_view)> on_notification_;
    std::vector<std::string> notifications_;
    bool modified_ = false;
};

}  // namespace tunebrix
