#include "mixer/mixer_controls.h"

#include "platform/multimedia/mixer_global_memory.h"

namespace tunebrix::mixer {

using namespace multimedia;

void GetMixerLineControl(Multimedia& multimedia, std::uint32_t mixer_handle,
                         std::uint32_t component_type, std::uint32_t control_type,
                         MixerControlRecord& record, VariantBool& line_available) {
    MixerLineA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = component_type;
    if (multimedia.mixerGetLineInfoA(mixer_handle, &line,
                                     MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_COMPONENTTYPE)) {
        line_available = VariantBool::False;
        return;
    }
    line_available = VariantBool::True;

    ScopedGlobalBlock block(GMEM_ZEROINIT, sizeof(MixerControlRecord));
    MixerLineControlsA controls{};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = control_type;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof(MixerControlRecord);
    controls.pamxctrl = block.address();
    record.cbStruct = sizeof(MixerControlRecord);
    if (multimedia.mixerGetLineControlsA(mixer_handle, &controls,
                                         MIXER_OBJECTF_MIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) ==
        MMSYSERR_NOERROR) {
        MoveFromBlock(&record, block.address(), sizeof record);
    }
}

void ProbePeakMeter(Multimedia& multimedia, std::uint32_t mixer_handle,
                    VariantBool& peak_available) {
    MixerLineA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    if (multimedia.mixerGetLineInfoA(mixer_handle, &line,
                                     MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) ==
        MMSYSERR_NOERROR) {
        peak_available = VariantBool::True;
    }
}

bool SetMixerControlValue(Multimedia& multimedia, std::uint32_t mixer_handle,
                          const MixerControlRecord& record, std::int32_t value) {
    ScopedGlobalBlock block(GMEM_ZEROINIT, sizeof value);
    MixerControlDetails details{};
    details.cbStruct = sizeof details;
    details.dwControlID = record.dwControlID;
    details.cChannels = 1;
    details.cMultipleItems = 0;
    details.cbDetails = sizeof value;
    details.paDetails = block.address();
    MoveToBlock(block.address(), &value, sizeof value);
    return multimedia.mixerSetControlDetails(
               mixer_handle, &details, MIXER_OBJECTF_MIXER | MIXER_SETCONTROLDETAILSF_VALUE) ==
           MMSYSERR_NOERROR;
}

}  // namespace tunebrix::mixer
