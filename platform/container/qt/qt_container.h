// A container on a Qt form: the control's window (ControlFace) as a child of
// the form, its timers as QTimers on the Qt event loop, "process pending
// messages" as one pass of that loop, the screen's logical density as twips
// per pixel, and modal forms as Qt dialogs. Everything runs on the thread of
// the QApplication.
#pragma once

#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/container/qt/control_face.h"
#include "platform/container/site_container.h"

namespace tunebrix::qt {

class QtContainer final : public SiteContainer {
  public:
    // The control's window becomes a child of `form` (none: a window of its own).
    explicit QtContainer(QWidget* form = nullptr);
    ~QtContainer() override;
    QtContainer(const QtContainer&) = delete;
    QtContainer& operator=(const QtContainer&) = delete;

    // ---- Container
    void ProcessPendingMessages() override;
    TimerId CreateTimer(std::int32_t interval_ms, std::function<void()> tick) override;
    void SetTimerEnabled(TimerId timer, bool enabled) override;
    void DestroyTimer(TimerId timer) override;
    void PropertyChanged(std::int32_t member_id, std::string_view name) override;
    double TwipsPerPixelX() const override;
    double TwipsPerPixelY() const override;
    SizeTwips Extent() const override { return extent_; }
    void SetExtent(SizeTwips extent) override;
    void ShowModal(forms::Form& form) override;

    // ---- SiteContainer
    void SetResizeHandler(std::function<void()> handler) override {
        on_resize_ = std::move(handler);
    }
    void StopTimers() override;

    // ---- the form's side
    ControlFace* face() const { return face_; }
    // Called with each property-change notification.
    void SetNotificationHandler(std::function<void(std::string_view)> handler) {
        on_notification_ = std::move(handler);
    }
    // Asks for a size in pixels, as the form does when it lays the control out.
    void RequestSizePixels(int width, int height);
    bool modified() const { return modified_; }
    void clear_modified() { modified_ = false; }

  private:
    struct Timer {
        std::unique_ptr<QTimer> qtimer;
        std::function<void()> tick;
        bool running = false;
    };
    void Tick(TimerId timer);
    int ToPixelsX(std::int32_t twips) const;
    int ToPixelsY(std::int32_t twips) const;

    QPointer<ControlFace> face_;
    std::map<TimerId, Timer> timers_;
    TimerId next_timer_ = 1;
    SizeTwips extent_{1605, 1590};  // the control's design size
    std::function<void()> on_resize_;
    std::function<void(std::string_view)> on_notification_;
    bool modified_ = false;
};

}  // namespace tunebrix::qt
