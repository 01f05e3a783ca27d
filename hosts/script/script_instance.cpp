#include "hosts/script/script_instance.h"

namespace tunebrix::script {

ScriptInstance::ScriptInstance(std::string id, HeadlessMessageLoop& loop, int dpi_x, int dpi_y,
                               EventHandler on_event,
                               std::function<void(std::string_view)> on_notification)
    : id_(std::move(id)),
      on_event_(std::move(on_event)),
      container_(loop, dpi_x, dpi_y),
      player_(PlayerServices{&container_}) {
    container_.SetResizeHandler([this] { player_.Resize(); });
    container_.SetNotificationHandler(std::move(on_notification));
}

void ScriptInstance::Advise() {
    if (cookie_ == 0) cookie_ = player_.connection_point().Advise(*this);
}

void ScriptInstance::Unadvise() {
    if (cookie_ != 0) player_.connection_point().Unadvise(cookie_);
    cookie_ = 0;
}

void ScriptInstance::Retire() {
    Unadvise();
    container_.SetResizeHandler(nullptr);
    container_.SetNotificationHandler(nullptr);
    container_.StopTimers();
}

void ScriptInstance::ReturnError(std::int32_t& errLong, WideString& errDescription) {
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
