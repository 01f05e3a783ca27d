/*
 * Sites a control in a SiteContainer. Create builds the control from services that point at this
 * container, hooks its resizes and events, loads saved or default properties, then lays out;
 * Release takes all of that down once, and the destructor calls it.
 */
#include "facade/container_site.h"

#include "tunebrix/automation_error.h"

namespace tunebrix {

namespace {
// The services are taken by value and given this container, so the control made from services_
// reaches it.
PlayerServices in_container(PlayerServices services, Container& container) {
    services.container = &container;
    return services;
}
}  // namespace

ContainerSite::ContainerSite(SiteContainer& container, PlayerServices services)
    : container_(container), services_(in_container(services, container)) {}

ContainerSite::~ContainerSite() {
    Release();
}

void ContainerSite::Create(PlayerEvents* events, PropertyBag* saved, UnreadableSaved unreadable,
                           const std::function<void()>& lay_out) {
    control_.emplace(services_);
    container_.SetResizeHandler([this] { control_->Resize(); });
    if (events != nullptr) Advise(*events);
    control_->Initialize();

    std::optional<AutomationError> load_failure;
    if (saved == nullptr) {
        control_->InitProperties();
    } else {
        // Under any choice but StartAnew a read failure is kept, not thrown, so layout and the
        // first resize still happen before it is rethrown at the end.
        try {
            control_->ReadProperties(*saved);
        } catch (const AutomationError& e) {
            if (unreadable == UnreadableSaved::StartAnew)
                control_->InitProperties();
            else
                load_failure = e;
        }
    }

    bool resized = false;
    const auto resize = [this] { control_->Resize(); };
    // During lay_out the handler notes whether the container resized, so that the control gets
    // exactly one Resize after layout when it did not.
    container_.SetResizeHandler([&resized, resize] {
        resized = true;
        resize();
    });
    try {
        if (lay_out) lay_out();
    } catch (...) {
        // The plain handler goes back before rethrowing, since this one captures a local that dies
        // with the frame.
        container_.SetResizeHandler(resize);
        throw;
    }
    container_.SetResizeHandler(resize);
    if (!resized) control_->Resize();

    if (load_failure) throw *load_failure;
}

void ContainerSite::Advise(PlayerEvents& events) {
    if (!cookie_) cookie_ = control_->connection_point().Advise(events);
}

void ContainerSite::Unadvise() {
    if (cookie_) control_->connection_point().Unadvise(*cookie_);
    cookie_.reset();
}

void ContainerSite::Release() {
    // Does nothing before Create or on a second call.
    if (!control_ || released_) return;
    released_ = true;
    control_->Terminate();
    Unadvise();
    container_.SetResizeHandler(nullptr);
    container_.StopTimers();
}

}  // namespace tunebrix
