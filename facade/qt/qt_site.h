// A Player's control on a Qt widget: its face as a child of the widget, its
// poll as a timer on the Qt event loop.
#pragma once

#include <cstdint>
#include <optional>

#include "control/tunebrix_player.h"
#include "facade/site.h"
#include "hosts/qt/qt_container.h"

namespace tunebrix::detail {

class QtSite final : public Site {
  public:
    explicit QtSite(QWidget* form) : container_(form) {}
    ~QtSite() override;

    void Create(PlayerEvents& events) override;
    PlayerInterface& control() override { return *control_; }
    void Poll() override { control_->Poll(); }
    void ProcessPendingMessages() override { container_.ProcessPendingMessages(); }
    // Runs the Qt event loop until `done` or the timeout.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) override;

    qt::ControlFace* face() const { return container_.face(); }

  private:
    qt::QtContainer container_;  // outlives the control sited in it
    std::optional<TunebrixPlayer> control_;
    std::uint32_t cookie_ = 0;
};

}  // namespace tunebrix::detail
