// A Player's control on a Qt widget: its face as a child of the widget, its
// poll as a timer on the Qt event loop.
#pragma once

#include "facade/container_site.h"
#include "hosts/qt/qt_container.h"

namespace tunebrix::detail {

class QtSite final : public ContainerSite<qt::QtContainer> {
  public:
    explicit QtSite(QWidget* form) : ContainerSite(form) {}

    // Runs the Qt event loop until `done` or the timeout.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) override;

    qt::ControlFace* face() const { return container_.face(); }
};

}  // namespace tunebrix::detail
