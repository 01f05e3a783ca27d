/*
 * Sites the control in a container another library runs. ForwardingContainer sends the Container
 * calls to the owner's container and the resize, timer-stop and loop calls to the supplied hooks;
 * HostedSite puts a ContainerSite over it and runs its loop through the run_until hook. The last
 * four functions hand the component this library's window registry, face picture and rounding, so
 * one copy serves the process.
 */
#include "facade/hosted_site.h"

#include "facade/forwarding_site.h"
#include "platform/automation/numeric.h"
#include "platform/container/site_container.h"

namespace tunebrix_internal {

namespace {

using namespace tunebrix;

// The owner's container, as ContainerSite takes one.
class ForwardingContainer final : public SiteContainer {
  public:
    ForwardingContainer(Container& container, ContainerHooks hooks)
        : container_(container), hooks_(std::move(hooks)) {}

    void ProcessPendingMessages() override { container_.ProcessPendingMessages(); }
    TimerId CreateTimer(std::int32_t interval_ms, std::function<void()> tick) override {
        return container_.CreateTimer(interval_ms, std::move(tick));
    }
    void SetTimerEnabled(TimerId timer, bool enabled) override {
        container_.SetTimerEnabled(timer, enabled);
    }
    void DestroyTimer(TimerId timer) override { container_.DestroyTimer(timer); }
    void PropertyChanged(std::int32_t member_id, std::string_view name) override {
        container_.PropertyChanged(member_id, name);
    }
    double TwipsPerPixelX() const override { return container_.TwipsPerPixelX(); }
    double TwipsPerPixelY() const override { return container_.TwipsPerPixelY(); }
    SizeTwips Extent() const override { return container_.Extent(); }
    void SetExtent(SizeTwips extent) override { container_.SetExtent(extent); }
    void ShowModal(forms::Form& form) override { container_.ShowModal(form); }

    // ContainerSite sets a handler at Create and passes an empty one at Release, so this hook
    // receives both.
    void SetResizeHandler(std::function<void()> handler) override {
        hooks_.set_resize_handler(std::move(handler));
    }
    // Reached from ContainerSite::Release, after the control has been terminated.
    void StopTimers() override { hooks_.stop_timers(); }
    // Not an override; HostedSite::RunUntil calls it directly.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        return hooks_.run_until(done, timeout);
    }

  private:
    Container& container_;
    ContainerHooks hooks_;
};

class HostedSite final : public detail::ForwardingSite {
  public:
    HostedSite(Container& container, ContainerHooks hooks)
        : container_(container, std::move(hooks)) {}

    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) override {
        return container_.RunUntil(done, timeout);
    }

  protected:
    ContainerSite& site() override { return site_; }

  private:
    // Declared before site_, so it is built first and destroyed after the site whose release still
    // calls into it.
    ForwardingContainer container_;  // outlives the control sited in it
    ContainerSite site_{container_};
};

}  // namespace

// The hooks are moved in; `container` is only referenced and must outlive the returned site.
std::unique_ptr<detail::Site> make_hosted_site(Container& container, ContainerHooks hooks) {
    return std::make_unique<HostedSite>(container, std::move(hooks));
}

forms::WindowHandle register_window(forms::NativeWindow& window) {
    return forms::RegisterWindow(window);
}

void unregister_window(forms::WindowHandle handle) {
    forms::UnregisterWindow(handle);
}

images::Picture face_picture() {
    return images::Face();
}

std::int32_t round_to_i32(double value) {
    return tunebrix::round_to_i32(value);
}

}  // namespace tunebrix_internal
