// The engine library's deployment at creation, with the image the control
// carries: written into the system directory when none is there, and held to
// that image before the library is loaded.
#include "engine/deployment.h"

#include "control/control_resources.h"
#include "control/tunebrix_player.h"
#include "engine/engine_file.h"

namespace tunebrix {

namespace {
std::span<const std::byte> EngineImage() {
    return kernel::LoadResourceData(ControlResources(), "Bytes", "MP3Bytes");
}
}  // namespace

std::string TunebrixPlayer::CheckEngineFile(const std::string& host_path) {
    return PrepareEngineFile(host_path, EngineImage());
}

void TunebrixPlayer::ExtractEngine() {
    try {
        DeployEngineImage(EngineImage());
    } catch (const std::exception&) {
        events_.RaiseReturnError(errors::kCannotCreateEngine);
    }
}

}  // namespace tunebrix
