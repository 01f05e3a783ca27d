// The control's volume and mixer members, and the mixer's part in creation
// and destruction.
#include "control/tunebrix_player.h"
#include "mixer/mixer_controls.h"
#include "mixer/peak_level.h"
#include "mixer/speaker_volume.h"
#include "mixer/wave_volume.h"

namespace tunebrix {

// Fills the state's mixer handle, the speaker volume control record and the two availability
// flags. MP3SetSpeakerVolume and MP3GetVolume later use this handle, and CloseMixer closes it.
void TunebrixPlayer::OpenMixer() {
    using namespace multimedia;
    multimedia().mixerOpen(&state_.MixerHandle, 0, 0, 0, 0);  // its answer is not examined
    mixer::GetMixerLineControl(multimedia(), state_.MixerHandle,
                               MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                               MIXERCONTROL_CONTROLTYPE_VOLUME, state_.SpeakerVolumeControl,
                               state_.MP3IsSpeakerControlAvailable);
    mixer::ProbePeakMeter(multimedia(), state_.MixerHandle, state_.MP3IsPeakmeterAvailable);
}

void TunebrixPlayer::CloseMixer() {
    multimedia().mixerClose(state_.MixerHandle);
}

// Both parameters are references, so dispatch copies their values back into the caller's variables
// after the call.
void TunebrixPlayer::MP3SetWaveVolume(std::int16_t& leftChannelVolume,
                                      std::int16_t& rightChannelVolume) {
    mixer::SetWaveVolume(multimedia(), leftChannelVolume, rightChannelVolume);
}

std::int32_t TunebrixPlayer::get_MP3GetWaveVolumeLeft() {
    return mixer::GetWaveVolumeLeft(multimedia());
}

std::int32_t TunebrixPlayer::get_MP3GetWaveVolumeRight() {
    return mixer::GetWaveVolumeRight(multimedia());
}

// Uses the handle and the speaker control record that OpenMixer stored in the state.
void TunebrixPlayer::MP3SetSpeakerVolume(std::int32_t& speakerVolume) {
    mixer::SetSpeakerVolume(multimedia(), state_.MixerHandle, state_.SpeakerVolumeControl,
                            speakerVolume);
}

std::int16_t TunebrixPlayer::MP3GetSpeakerVolume() {
    return mixer::GetSpeakerVolume(multimedia());
}

// An empty reading and a thrown exception end the same way: one 22008 report and a result of 0.
std::int32_t TunebrixPlayer::MP3GetVolume() {
    try {
        if (auto level =
                mixer::GetVolume(multimedia(), state_.MixerHandle, state_.MP3GetPlayerMode)) {
            return *level;
        }
    } catch (const std::exception&) {
        // Any failure of the reading is the same report.
    }
    events_.RaiseReturnError(errors::kNoSpeakerControl);
    return 0;
}

}  // namespace tunebrix
