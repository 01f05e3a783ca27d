/*
 * Adapts the control's event interface to the host's callback. Each event override packs its
 * arguments as Variants and calls on_event_, and ReturnError copies the handler's values back into
 * its by-reference parameters. Create builds the control in the site with this object as sink, and
 * Retire releases it and detaches notifications.
 */
#include "hosts/script/script_instance.h"

namespace tunebrix::script {

ScriptInstance::ScriptInstance(std::string id, HeadlessMessageLoop& loop, int dpi_x, int dpi_y,
                               EventHandler on_event,
                               std::function<void(std::string_view)> on_notification)
    : id_(std::move(id)), on_event_(std::move(on_event)), container_(loop, dpi_x, dpi_y) {
    container_.SetNotificationHandler(std::move(on_notification));
}

void ScriptInstance::Create(PropertyBag* saved, std::optional<std::array<int, 2>> size_px) {
    std::function<void()> lay_out;
    if (size_px)
        lay_out = [this, size = *size_px] { container_.RequestSizePixels(size[0], size[1]); };
    site_.Create(this, saved, ContainerSite::UnreadableSaved::Report, lay_out);
}

void ScriptInstance::Advise() {
    site_.Advise(*this);
}

void ScriptInstance::Unadvise() {
    site_.Unadvise();
}

void ScriptInstance::Retire() {
    site_.Release();
    // Clearing the handler stops the retired instance's container from reporting any further
    // notifications.
    container_.SetNotificationHandler(nullptr);
}

void ScriptInstance::ReturnError(std::int32_t& errLong, WideString& errDescription) {
    // The handler works on these copies; only after it returns are the values written back to the
    // control's variables.
    Variant args[] = {Variant(errLong), Variant(errDescription)};
    on_event_(*this, "ReturnError", args);
    // The handler's values are of the declared types: the host converted them.
    errLong = args[0].to_i4();
    errDescription = args[1].to_bstr();
}

void ScriptInstance::PlaymodeChanged() {
    on_event_(*this, "PlaymodeChanged", {});
}

void ScriptInstance::PlayFinished() {
    on_event_(*this, "PlayFinished", {});
}

}  // namespace tunebrix::script
