// One control sited in a container, created and taken down the way every
// container does it: constructed, its events connected (so that creation's
// reports reach them), Initialize, the properties saved with it (or a new
// instance's defaults), its size; at the end Terminate, its events
// disconnected, the container's resize handler and the control's timers
// dropped. The Player, the command line, the script host and the Qt host each
// hold one instead of repeating the sequence.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "control/tunebrix_player.h"
#include "platform/container/site_container.h"

namespace tunebrix {

class ContainerSite {
  public:
    // What a saved property that does not convert does to the creation.
    enum class UnreadableSaved {
        // Loading stops there: the control keeps what it read before it, and
        // Create throws the AutomationError once the control is sized.
        Report,
        // The control starts as a new instance instead.
        StartAnew,
    };

    // `container` must outlive the site; it becomes `services.container`.
    explicit ContainerSite(SiteContainer& container, PlayerServices services = {});
    // Releases the control and destroys it.
    ~ContainerSite();
    ContainerSite(const ContainerSite&) = delete;
    ContainerSite& operator=(const ContainerSite&) = delete;

    // Constructs the control and runs its creation; once per site. `events`
    // are connected before creation runs (none: no sink yet, see Advise);
    // `saved` holds the properties saved with the control (none: a new
    // instance's defaults); `lay_out` is how the container lays the control
    // out as it sites it (a form's size for it): the control is resized once
    // either way.
    void Create(PlayerEvents* events, PropertyBag* saved = nullptr,
                UnreadableSaved unreadable = UnreadableSaved::Report,
                const std::function<void()>& lay_out = {});
    bool created() const { return control_.has_value(); }
    TunebrixPlayer& control() { return *control_; }
    const TunebrixPlayer& control() const { return *control_; }
    SiteContainer& container() { return container_; }

    // Connects `events` unless a sink is connected already.
    void Advise(PlayerEvents& events);
    // Disconnects the sink, when one is connected.
    void Unadvise();
    // Writes the control's properties into `bag`.
    void Save(PropertyBag& bag) { control_->WriteProperties(bag); }

    // Terminates the control, disconnects its sink and drops its resize
    // handler and timers. The object itself lives until the site goes, since a
    // call of its own may still be running below the caller. Twice: nothing.
    void Release();

  private:
    SiteContainer& container_;
    PlayerServices services_;
    std::optional<TunebrixPlayer> control_;
    std::optional<std::uint32_t> cookie_;
    bool released_ = false;
};

}  // namespace tunebrix
