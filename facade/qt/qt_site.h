// A Player's control on a Qt widget: its face as a child of the widget, its
// poll as a timer on the Qt event loop. The control itself is made in the
// control library (make_hosted_site); this site owns the container it lives in.
#pragma once

#include <memory>

#include "facade/hosted_site.h"
#include "platform/container/qt/qt_container.h"

namespace tunebrix::detail {

class QtSite final : public Site {
  public:
    explicit QtSite(QWidget* form);

    void Create(PlayerEvents& events) override { control_site_->Create(events); }
    PlayerInterface& control() override { return control_site_->control(); }
    std::int32_t LastEndError() override { return control_site_->LastEndError(); }
    std::int32_t LastEndPosition() override { return control_site_->LastEndPosition(); }
    std::int32_t EnginePosition() override { return control_site_->EnginePosition(); }
    void Poll() override { control_site_->Poll(); }
    bool PollOnNotice() override { return control_site_->PollOnNotice(); }
    bool QueueFile(const WideString& path) override { return control_site_->QueueFile(path); }
    std::vector<WideString> TakeStartedFiles() override {
        return control_site_->TakeStartedFiles();
    }
    Container& message_loop() override { return container_; }
    void ProcessPendingMessages() override { container_.ProcessPendingMessages(); }
    // Runs the Qt event loop until `done` or the timeout.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) override;

    qt::ControlFace* face() const { return container_.face(); }

  private:
    qt::QtContainer container_;  // outlives the control sited in it
    std::unique_ptr<Site> control_site_;
};

}  // namespace tunebrix::detail
