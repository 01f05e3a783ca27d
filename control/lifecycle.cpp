// Creation, sizing and destruction of the control.
#include "control/file_existence.h"
#include "control/tunebrix_player.h"
#include "engine/deployment.h"
#include "engine/engine_library.h"
#include "platform/automation/numeric.h"
#include "platform/kernel/system_directory.h"

namespace tunebrix {

namespace {
constexpr int kFacePixels = 48;
}

void TunebrixPlayer::Initialize() {
    try {
        const std::string directory = EngineSystemDirectory();
        if (!ExistsAsPlainFile(directory + "\\Tunebrix.dll")) ExtractEngine();
        container_.ProcessPendingMessages();
        if (engine_ == nullptr) {
            // Bound by its full path, and only when nobody but this user (or
            // root) could have put it there and it holds the image this
            // control carries.
            owned_engine_ =
                std::make_unique<EngineLibrary>(EngineHostPath(directory), &CheckEngineFile);
            engine_ = owned_engine_.get();
        }
        engine().init();  // the control's own player: no other control shares it
        state_.LengthMs = 0;
        OpenMixer();
    } catch (const std::exception&) {
        events_.RaiseReturnError(errors::kCreationFailed);
        container_.SetTimerEnabled(tmeMain_, false);
        poll_timer_enabled_ = false;
    }
}

void TunebrixPlayer::Resize() {
    // Fixed at 48 x 48 pixels, whatever size the container asks for; the
    // container resizes again only when the extent really changes.
    SizeTwips extent = container_.Extent();
    extent.height = round_to_i32(kFacePixels * container_.TwipsPerPixelY());
    container_.SetExtent(extent);
    extent = container_.Extent();
    extent.width = round_to_i32(kFacePixels * container_.TwipsPerPixelX());
    container_.SetExtent(extent);
}

void TunebrixPlayer::Terminate() {
    try {
        engine().deinit();
        CloseMixer();
    } catch (const std::exception&) {
        events_.RaiseReturnError(errors::kDestructionFailed);
    }
}

}  // namespace tunebrix
