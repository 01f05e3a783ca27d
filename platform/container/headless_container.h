// A container without a display, for the command line, the script host and
// the tests: a real message loop (timers and posted messages on the calling
// thread), a clock that is either the real one or driven by hand, recorded
// property-change notifications, and an in-memory extent and screen density.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/container/container.h"

namespace tunebrix {

class HeadlessContainer final : public Container {
  public:
    enum class ClockKind { Real, Manual };

    explicit HeadlessContainer(ClockKind clock = ClockKind::Real, int dpi_x = 96, int dpi_y = 96);

    // ---- Container
    void ProcessPendingMessages() override;
    TimerId CreateTimer(std::int32_t interval_ms, std::function<void()> tick) override;
    void SetTimerEnabled(TimerId timer, bool enabled) override;
    void DestroyTimer(TimerId timer) override;
    void PropertyChanged(std::int32_t member_id, std::string_view name) override;
    double TwipsPerPixelX() const override { return 1440.0 / dpi_x_; }
    double TwipsPerPixelY() const override { return 1440.0 / dpi_y_; }
    SizeTwips Extent() const override { return extent_; }
    void SetExtent(SizeTwips extent) override;

    // ---- the host's side
    // Posts a message that runs when the loop next processes messages at
    // least `after_ms` from now.
    void Post(std::int32_t after_ms, std::function<void()> message);
    // Runs the message loop for `ms` of (real or manual) time.
    void RunFor(std::int32_t ms);
    // Runs the loop until `done` answers true after a processed message, or
    // the time is up; answers whether `done` was reached.
    bool RunUntil(const std::function<bool()>& done, std::int32_t timeout_ms);
    // Called when the extent changes: the container resizes its control.
    void SetResizeHandler(std::function<void()> handler) { on_resize_ = std::move(handler); }
    // Called with each property-change notification.
    void SetNotificationHandler(std::function<void(std::string_view)> handler) {
        on_notification_ = std::move(handler);
    }
    void SetDpi(int dpi_x, int dpi_y);
    // Asks for a size in pixels, as a form would when it lays the control out.
    void RequestSizePixels(int width, int height);

    bool modified() const { return modified_; }
    void clear_modified() { modified_ = false; }
    const std::vector<std::string>& notifications() const { return notifications_; }
    void clear_notifications() { notifications_.clear(); }

    // Manual clock only: moves time on (no message runs until the loop does).
    void Advance(std::int32_t ms) { manual_now_ms_ += ms; }
    std::int64_t NowMs() const;

  private:
    struct Timer {
        std::int32_t interval_ms;
        std::function<void()> tick;
        bool enabled = true;
        bool running = false;
        std::int64_t next_due_ms;
    };
    struct Posted {
        std::int64_t due_ms;
        std::uint64_t sequence;
        std::function<void()> message;
    };

    // The earliest time a message or timer falls due, or a very large value.
    std::int64_t NextDueMs() const;
    void WaitUntil(std::int64_t ms);

    ClockKind clock_;
    int dpi_x_;
    int dpi_y_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::int64_t manual_now_ms_ = 0;
    std::map<TimerId, Timer> timers_;
    TimerId next_timer_ = 1;
    std::vector<Posted> posted_;
    std::uint64_t next_sequence_ = 0;
    SizeTwips extent_{1605, 1590};
    std::function<void()> on_resize_;
    std::function<void(std::string_view)> on_notification_;
    std::vector<std::string> notifications_;
    bool modified_ = false;
};

}  // namespace tunebrix
