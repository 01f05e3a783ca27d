#include "control/tunebrix_player.h"

#include "control/type_library.h"
#include "tunebrix/automation_error.h"

namespace tunebrix {

namespace {
constexpr std::int32_t kPollIntervalMs = 350;
}

TunebrixPlayer::TunebrixPlayer(PlayerServices services)
    : services_(services),
      container_(*services.container),
      engine_(services.engine),
      files_(services.files != nullptr ? services.files : &kernel::real_file_system()),
      multimedia_(services.multimedia != nullptr ? services.multimedia
                                                 : &multimedia::system_multimedia()) {
    tmeMain_ = container_.CreateTimer(kPollIntervalMs, [this] { Poll(); });
    poll_timer_enabled_ = true;
}

TunebrixPlayer::~TunebrixPlayer() {
    container_.DestroyTimer(tmeMain_);
}

EngineApi& TunebrixPlayer::engine() {
    if (engine_ == nullptr) throw AutomationError(AutomationCode::FileNotFound);
    return *engine_;
}

void TunebrixPlayer::InitProperties() {
    // Written straight into the fields: a new instance raises no notification.
    ControlState& s = state_;
    s.SeekableFlag = 0;
    s.MP3GetFrequency = s.MP3GetBitrate = s.MP3GetCurrentPos = s.MP3GetLength = 0;
    s.MP3GetSliderPosition = 0;
    s.MP3GetPlayerMode = s.MP3GetLayer = s.MP3GetStereoModeLong = 0;
    s.TimePosition = s.TimeLength = Date{0.0};
    s.MP3PlayStartPositionTime = s.MP3PlayStopPositionTime = Date{0.0};
    s.MP3Title = s.MP3Interpret = s.MP3Album = s.MP3Comment = s.MP3Year = u"0";
    s.MP3OutputPath = u"0";
    s.MP3SetPlayerPriority = typelib::property_let("MP3SetPlayerPriority").persisted_default;
    s.MP3SetOutputDevice = typelib::property_let("MP3SetOutputDevice").persisted_default;
    s.MP3PlayStartPosition = s.MP3PlayStopPosition = 0;
    s.MP3HasTaggedInfo = VariantBool::False;
    s.MP3PlayLong = VariantBool::False;
    // The availability flags keep what the creation probe found: nothing else
    // reads them, and a host is better served by the truth than by false.
}

}  // namespace tunebrix
