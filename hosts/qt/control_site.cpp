#include "hosts/qt/control_site.h"

#include <system_error>

#include "platform/container/json_property_bag.h"

namespace tunebrix::qt {

PlayerServices ControlSite::WithContainer(PlayerServices services, Container& container) {
    services.container = &container;
    return services;
}

ControlSite::ControlSite(QWidget* form, std::filesystem::path settings_file,
                         PlayerServices services, PlayerEvents* events)
    : settings_file_(std::move(settings_file)), container_(form) {
    player_.emplace(WithContainer(services, container_));
    container_.SetResizeHandler([this] { player_->Resize(); });
    if (events != nullptr) events_cookie_ = player_->connection_point().Advise(*events);
    player_->Initialize();
    std::error_code error;
    bool loaded = false;
    if (!settings_file_.empty() && std::filesystem::exists(settings_file_, error)) {
        try {
            JsonPropertyBag bag = JsonPropertyBag::Load(settings_file_);
            player_->ReadProperties(bag);
            loaded = true;
        } catch (const std::exception&) {
            // An unreadable settings file counts as none.
        }
    }
    if (!loaded) player_->InitProperties();
    player_->Resize();
    container_.clear_modified();
}

ControlSite::~ControlSite() {
    if (container_.modified()) Save();
    player_->Terminate();
    DisconnectEvents();
    container_.SetResizeHandler(nullptr);
    player_.reset();
}

void ControlSite::DisconnectEvents() {
    if (events_cookie_) player_->connection_point().Unadvise(*events_cookie_);
    events_cookie_.reset();
}

void ControlSite::Save() {
    if (settings_file_.empty()) return;
    try {
        JsonPropertyBag bag;
        player_->WriteProperties(bag);
        std::filesystem::create_directories(settings_file_.parent_path());
        bag.Save(settings_file_);
        container_.clear_modified();
    } catch (const std::exception&) {
    }
}

}  // namespace tunebrix::qt
