// Mixer lines as the tests script them into the fake.
#pragma once

#include <cstdint>

#include "platform/multimedia/fake_mixer.h"
#include "platform/multimedia/mixer_api.h"

namespace tunebrix::mixer::testing {

using namespace multimedia;

// Distinct line and control identifiers let tests tell which line a lookup found or which control
// a write reached.
inline constexpr std::uint32_t kSpeakersLineId = 0xFFFF0000;
inline constexpr std::uint32_t kWaveLineId = 0x00010000;
inline constexpr std::uint32_t kSpeakerVolumeId = 7;
inline constexpr std::uint32_t kPeakMeterId = 9;

// Uniform volume control with range 0 to 65535, the control GetMixerLineControl looks for on the
// speakers line.
inline MixerControlInfo speaker_volume_control() {
    return MixerControlInfo{kSpeakerVolumeId,
                            MIXERCONTROL_CONTROLTYPE_VOLUME,
                            MIXERCONTROL_CONTROLF_UNIFORM,
                            "Volume",
                            "Speaker Volume",
                            0,
                            65535};
}

// The minimum is fixed at -32768 while each test picks the maximum that the peak level is scaled
// against.
inline MixerControlInfo peak_meter_control(std::int32_t maximum) {
    return MixerControlInfo{
        kPeakMeterId, MIXERCONTROL_CONTROLTYPE_PEAKMETER, 0, "Peak", "Peak Meter", -32768, maximum};
}

// Speakers is a destination line; the wave line below is flagged as a source. Both have two
// channels and carry whatever controls the caller passes.
inline MixerLineInfo speakers_line(std::vector<MixerControlInfo> controls) {
    MixerLineInfo line;
    line.line_id = kSpeakersLineId;
    line.component_type = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    line.channels = 2;
    line.short_name = "Speakers";
    line.name = "Speakers";
    line.controls = std::move(controls);
    return line;
}

inline MixerLineInfo wave_line(std::vector<MixerControlInfo> controls) {
    MixerLineInfo line;
    line.line_id = kWaveLineId;
    line.component_type = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    line.line_flags = MIXERLINE_LINEF_SOURCE;
    line.channels = 2;
    line.short_name = "Wave";
    line.name = "Wave Output";
    line.controls = std::move(controls);
    return line;
}

}  // namespace tunebrix::mixer::testing
