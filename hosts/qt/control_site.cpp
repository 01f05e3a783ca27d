#include "hosts/qt/control_site.h"

#include <optional>
#include <system_error>

#include "platform/container/json_property_bag.h"

namespace tunebrix::qt {

namespace {
// The settings saved with the form; none when there is no file or it cannot
// be read.
std::optional<JsonPropertyBag> load_settings(const std::filesystem::path& file) {
    std::error_code error;
    if (file.empty() || !std::filesystem::exists(file, error)) return std::nullopt;
    try {
        return JsonPropertyBag::Load(file);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
}  // namespace

ControlSite::ControlSite(QWidget* form, std::filesystem::path settings_file,
                         PlayerServices services, PlayerEvents* events)
    : settings_file_(std::move(settings_file)), container_(form), site_(container_, services) {
    std::optional<JsonPropertyBag> saved = load_settings(settings_file_);
    // Settings that do not convert count as none.
    site_.Create(events, saved ? &*saved : nullptr, ContainerSite::UnreadableSaved::StartAnew);
    container_.clear_modified();
}

ControlSite::~ControlSite() {
    if (container_.modified()) Save();
}

void ControlSite::Save() {
    if (settings_file_.empty()) return;
    try {
        JsonPropertyBag bag;
        site_.Save(bag);
        std::filesystem::create_directories(settings_file_.parent_path());
        bag.Save(settings_file_);
        container_.clear_modified();
    } catch (const std::exception&) {
    }
}

}  // namespace tunebrix::qt
