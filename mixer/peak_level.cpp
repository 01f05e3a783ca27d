#include "mixer/peak_level.h"

#include <cstdlib>
#include <limits>

#include "mixer/rounding.h"
#include "platform/multimedia/mixer_global_memory.h"

namespace tunebrix::mixer {

using namespace multimedia;

namespace {

struct PeakMeter {
    std::uint32_t control_id;
    std::int32_t maximum;
};

std::optional<PeakMeter> find_peak_meter(Multimedia& multimedia, std::uint32_t mixer_handle) {
    MixerLineA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    if (multimedia.mixerGetLineInfoA(mixer_handle, &line,
                                     MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_COMPONENTTYPE)) {
        return std::nullopt;
    }
    ScopedGlobalBlock block(GMEM_ZEROINIT, sizeof(MixerControlRecord));
    MixerLineControlsA controls{};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_PEAKMETER;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof(MixerControlRecord);
    controls.pamxctrl = block.address();
    if (multimedia.mixerGetLineControlsA(mixer_handle, &controls,
                                         MIXER_OBJECTF_MIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE)) {
        return std::nullopt;
    }
    MixerControlRecord record{};
    if (!MoveFromBlock(&record, block.address(), sizeof record)) return std::nullopt;
    return PeakMeter{record.dwControlID, record.lMaximum};
}

std::optional<std::int32_t> read_meter(Multimedia& multimedia, std::uint32_t mixer_handle,
                                       std::uint32_t control_id) {
    std::int32_t value = 0;
    ScopedGlobalBlock block(GMEM_ZEROINIT, sizeof value);
    MixerControlDetails details{};
    details.cbStruct = sizeof details;
    details.dwControlID = control_id;
    details.cChannels = 1;
    details.cbDetails = sizeof value;
    details.paDetails = block.address();
    if (multimedia.mixerGetControlDetailsA(mixer_handle, &details,
                                           MIXER_OBJECTF_MIXER | MIXER_GETCONTROLDETAILSF_VALUE)) {
        return std::nullopt;
    }
    if (!MoveFromBlock(&value, block.address(), sizeof value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::int32_t> GetVolume(Multimedia& multimedia, std::uint32_t mixer_handle,
                                      std::int16_t player_mode) {
    if (player_mode != kPlaying) return 0;
    std::optional<PeakMeter> meter = find_peak_meter(multimedia, mixer_handle);
    if (!meter) return std::nullopt;
    std::optional<std::int32_t> value = read_meter(multimedia, mixer_handle, meter->control_id);
    if (!value) return std::nullopt;
    // The absolute value and the product are 32-bit integers: leaving that
    // range fails like a division by a maximum of 0.
    std::int64_t product = 100 * std::llabs(*value);
    if (product > std::numeric_limits<std::int32_t>::max() ||
        *value == std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    return round_half_even<std::int32_t>(static_cast<double>(product) / meter->maximum);
}

}  // namespace tunebrix::mixer
