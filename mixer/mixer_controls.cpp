/*
 * Looks up mixer lines and their controls and writes control values. Each request reaches the
 * mixer through a global memory block, which is copied in before the call or copied out after it.
 * find_line turns a component type into a line, and FindLineControl builds on it to fetch one
 * control record of a given type. GetMixerLineControl and ProbePeakMeter reduce that lookup to the
 * record and availability flags the caller keeps. SetMixerControlValue takes a record found this
 * way and writes a single 32-bit value to its control.
 */
#include "mixer/mixer_controls.h"

#include "platform/multimedia/mixer_global_memory.h"

namespace tunebrix::mixer {

using namespace multimedia;

namespace {

// Any non-zero result from the line query counts as no line, so a missing component type and a
// failing mixer both give an empty result.
std::optional<MixerLineA> find_line(Multimedia& multimedia, std::uint32_t mixer_handle,
                                    std::uint32_t component_type) {
    MixerLineA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = component_type;
    if (multimedia.mixerGetLineInfoA(mixer_handle, &line,
                                     MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_COMPONENTTYPE)) {
        return std::nullopt;
    }
    return line;
}

}  // namespace

LineControl FindLineControl(Multimedia& multimedia, std::uint32_t mixer_handle,
                            std::uint32_t component_type, std::uint32_t control_type) {
    const std::optional<MixerLineA> line = find_line(multimedia, mixer_handle, component_type);
    if (!line) return {};

    // The block is sized for exactly one record; the mixer fills it, and the record is copied out
    // only after the call succeeds.
    ScopedGlobalBlock block(sizeof(MixerControlRecord));
    MixerLineControlsA controls{};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = line->dwLineID;
    controls.dwControlType = control_type;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof(MixerControlRecord);
    controls.pamxctrl = block.address();
    MixerControlRecord record{};
    if (multimedia.mixerGetLineControlsA(mixer_handle, &controls,
                                         MIXER_OBJECTF_MIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) !=
            MMSYSERR_NOERROR ||
        !MoveFromBlock(&record, block.address(), sizeof record)) {
        // The line is still reported as found when its control cannot be fetched, so callers can
        // tell a missing control from a missing line.
        return {true, std::nullopt};
    }
    return {true, record};
}

void GetMixerLineControl(Multimedia& multimedia, std::uint32_t mixer_handle,
                         std::uint32_t component_type, std::uint32_t control_type,
                         MixerControlRecord& record, VariantBool& line_available) {
    const LineControl found =
        FindLineControl(multimedia, mixer_handle, component_type, control_type);
    line_available = to_variant_bool(found.line_found);
    if (!found.line_found) return;
    record.cbStruct = sizeof(MixerControlRecord);
    if (found.control) record = *found.control;
}

void ProbePeakMeter(Multimedia& multimedia, std::uint32_t mixer_handle,
                    VariantBool& peak_available) {
    if (find_line(multimedia, mixer_handle, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT)) {
        peak_available = VariantBool::True;
    }
}

bool SetMixerControlValue(Multimedia& multimedia, std::uint32_t mixer_handle,
                          const MixerControlRecord& record, std::int32_t value) {
    ScopedGlobalBlock block(sizeof value);
    MixerControlDetails details{};
    details.cbStruct = sizeof details;
    details.dwControlID = record.dwControlID;
    details.cChannels = 1;
    details.cMultipleItems = 0;
    details.cbDetails = sizeof value;
    details.paDetails = block.address();
    // The value is placed in the block before the call because the details point the mixer at the
    // block, not at the local variable.
    MoveToBlock(block.address(), &value, sizeof value);
    return multimedia.mixerSetControlDetails(
               mixer_handle, &details, MIXER_OBJECTF_MIXER | MIXER_SETCONTROLDETAILSF_VALUE) ==
           MMSYSERR_NOERROR;
}

}  // namespace tunebrix::mixer
