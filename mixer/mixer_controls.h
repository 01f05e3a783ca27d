// Access to mixer device 0's lines and controls: the creation-time probes of
// the speaker line and the wave-output line, and writing one control value.
//
// Every call names the mixer by the handle the control opened (or by device
// number 0, which the API accepts alike). Every memory block handed to the
// mixer is released before the routine returns, on every path.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/multimedia/mixer_api.h"
#include "platform/multimedia/mixer_multimedia.h"
#include "tunebrix/variant.h"

namespace tunebrix::mixer {

using multimedia::MixerControlRecord;
using multimedia::Multimedia;

// What the mixer has of one line's control: whether the line exists, and its
// control of the type asked for when the line has one.
struct LineControl {
    bool line_found = false;
    std::optional<MixerControlRecord> control;
};
// Finds the line of `component_type` and its control of `control_type`; every
// search of a line's control goes through here.
LineControl FindLineControl(Multimedia& multimedia, std::uint32_t mixer_handle,
                            std::uint32_t component_type, std::uint32_t control_type);

// Finds the line of `component_type` and fetches its control of
// `control_type` into `record`. `line_available` tells whether the line
// exists, whatever the outcome of the control's search; when the line exists,
// the record's cbStruct becomes 152 and the rest is replaced only when the
// control is found. Without the line the record is untouched.
void GetMixerLineControl(Multimedia& multimedia, std::uint32_t mixer_handle,
                         std::uint32_t component_type, std::uint32_t control_type,
                         MixerControlRecord& record, VariantBool& line_available);

// Sets `peak_available` when the mixer has a wave-output source line (whether
// or not it has a peak meter); otherwise leaves it as it is.
void ProbePeakMeter(Multimedia& multimedia, std::uint32_t mixer_handle,
                    VariantBool& peak_available);

// Writes one 32-bit value to the record's control; true when the mixer
// accepted it.
bool SetMixerControlValue(Multimedia& multimedia, std::uint32_t mixer_handle,
                          const MixerControlRecord& record, std::int32_t value);

}  // namespace tunebrix::mixer
