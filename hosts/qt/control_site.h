// One control on a Qt form, started as a container starts a control:
// creation, then the settings saved with the form (or a new instance's
// defaults when there are none), then its size; at the end the settings are
// saved again when they changed, and the control is destroyed.
#pragma once

#include <filesystem>
#include <optional>

#include "control/tunebrix_player.h"
#include "hosts/qt/qt_container.h"

namespace tunebrix::qt {

class ControlSite {
  public:
    // `settings_file` empty: nothing is loaded or saved. `services.container`
    // is ignored: the site is the control's container.
    ControlSite(QWidget* form, std::filesystem::path settings_file, PlayerServices services = {});
    ~ControlSite();
    ControlSite(const ControlSite&) = delete;
    ControlSite& operator=(const ControlSite&) = delete;

    QtContainer& container() { return container_; }
    TunebrixPlayer& player() { return *player_; }
    ControlFace* face() const { return container_.face(); }

    // Writes the control's settings into the settings file; failures to
    // write it are swallowed (the form keeps running).
    void Save();

  private:
    static PlayerServices WithContainer(PlayerServices services, Container& container);

    std::filesystem::path settings_file_;
    QtContainer container_;
    std::optional<TunebrixPlayer> player_;
};

}  // namespace tunebrix::qt
