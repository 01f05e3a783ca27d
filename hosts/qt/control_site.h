// One control on a Qt form, started as a container starts a control:
// creation, then the settings saved with the form (or a new instance's
// defaults when there are none), then its size; at the end the settings are
// saved again when they changed, and the control is destroyed.
#pragma once

#include <filesystem>

#include "facade/container_site.h"
#include "platform/container/qt/qt_container.h"

namespace tunebrix::qt {

class ControlSite {
  public:
    // `settings_file` empty: nothing is loaded or saved. `services.container`
    // is ignored: the site is the control's container. `events`, when given,
    // is connected before creation runs, so that creation's reports reach it,
    // and stays connected until the control is gone.
    ControlSite(QWidget* form, std::filesystem::path settings_file, PlayerServices services = {},
                PlayerEvents* events = nullptr);
    ~ControlSite();
    ControlSite(const ControlSite&) = delete;
    ControlSite& operator=(const ControlSite&) = delete;

    QtContainer& container() { return container_; }
    TunebrixPlayer& player() { return site_.control(); }
    ControlFace* face() const { return container_.face(); }

    // Disconnects the `events` given at construction (a window does so
    // before it is torn down).
    void DisconnectEvents() { site_.Unadvise(); }

    // Writes the control's settings into the settings file; failures to
    // write it are swallowed (the form keeps running).
    void Save();

  private:
    std::filesystem::path settings_file_;
    QtContainer container_;  // outlives the control sited in it
    ContainerSite site_;
};

}  // namespace tunebrix::qt
