// One control the script host created: its site in a headless container on
// the host's shared message loop, the control itself, and the host's event
// sink, which hands every event to the host as named Automation arguments.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "facade/container_site.h"
#include "platform/container/headless_container.h"

namespace tunebrix::script {

class ScriptInstance final : private PlayerEvents {
  public:
    // The sink's view of an event: its name and its by-reference arguments
    // (empty for the events without arguments). What the handler leaves in
    // the arguments reaches the control's variables.
    using EventHandler =
        std::function<void(ScriptInstance&, std::string_view event, std::span<Variant> args)>;

    ScriptInstance(std::string id, HeadlessMessageLoop& loop, int dpi_x, int dpi_y,
                   EventHandler on_event, std::function<void(std::string_view)> on_notification);
    ScriptInstance(const ScriptInstance&) = delete;
    ScriptInstance& operator=(const ScriptInstance&) = delete;

    // Creates the control with the host's sink connected: from `saved` (a
    // value that does not convert stops loading, and is thrown once the
    // control is sized) or as a new instance, at `size_px` or at the design
    // size.
    void Create(PropertyBag* saved, std::optional<std::array<int, 2>> size_px);

    const std::string& id() const { return id_; }
    HeadlessContainer& container() { return container_; }
    TunebrixPlayer& player() { return site_.control(); }

    // Connects or disconnects the host's sink; doing it twice changes nothing.
    void Advise();
    void Unadvise();
    // Destruction has begun: a second destroy must wait for the first.
    bool destroying() const { return destroying_; }
    void set_destroying() { destroying_ = true; }
    // The control is gone for the script: it is terminated, its sink is
    // disconnected and its timers stopped, though the object may live until
    // the running op ends.
    void Retire();

  private:
    void ReturnError(std::int32_t& errLong, WideString& errDescription) override;
    void PlaymodeChanged() override;
    void PlayFinished() override;

    std::string id_;
    EventHandler on_event_;
    HeadlessContainer container_;  // outlives the control sited in it
    ContainerSite site_{container_};
    bool destroying_ = false;
};

}  // namespace tunebrix::script
