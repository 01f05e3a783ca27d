/*
 * Reports the wave-output peak meter as a percentage of its maximum while the player plays.
 * GetVolume finds the meter through FindLineControl, reads one value through a global memory
 * block, and scales it. Any failed step gives no value, while a mode other than kPlaying gives 0
 * without asking the mixer.
 */
#include "mixer/peak_level.h"

#include <cstdlib>
#include <limits>

#include "mixer/mixer_controls.h"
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
    const LineControl found =
        FindLineControl(multimedia, mixer_handle, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
                        MIXERCONTROL_CONTROLTYPE_PEAKMETER);
    if (!found.control) return std::nullopt;
    return PeakMeter{found.control->dwControlID, found.control->lMaximum};
}

std::optional<std::int32_t> read_meter(Multimedia& multimedia, std::uint32_t mixer_handle,
                                       std::uint32_t control_id) {
    std::int32_t value = 0;
    ScopedGlobalBlock block(sizeof value);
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
    // The local keeps 0 until the block's contents are copied back after a successful read.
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
    // A reading above 21474836 in magnitude pushes the product past the 32-bit range, and
    // INT32_MIN has no 32-bit absolute value, so both give no value.
    if (product > std::numeric_limits<std::int32_t>::max() ||
        *value == std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    // Example: a reading of -16384 with a maximum of 32767 gives 1638400 / 32767 = 50.0015, which
    // rounds to 50; the sign of the reading is dropped.
    return round_half_even<std::int32_t>(static_cast<double>(product) / meter->maximum);
}

}  // namespace tunebrix::mixer
