// What stands behind the multimedia API's volume, mixer and auxiliary calls.
//
// A backend describes the sound system in plain terms: the output device's
// volume word, the lines and controls of mixer device 0, control values and
// the auxiliary devices. The API (mixer_multimedia.h) checks the callers'
// structures, flags and handles and turns these answers into its results.
// Every call asks afresh; nothing here is cached by the API.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tunebrix::multimedia {

struct MixerControlInfo {
    std::uint32_t control_id = 0;
    std::uint32_t control_type = 0;
    std::uint32_t flags = 0;
    std::string short_name;  // ANSI, cut to fit by the API
    std::string name;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
};

struct MixerLineInfo {
    std::uint32_t line_id = 0;
    std::uint32_t component_type = 0;
    std::uint32_t destination = 0;
    std::uint32_t source = 0;
    std::uint32_t line_flags = 0;
    std::uint32_t channels = 1;
    std::uint32_t connections = 0;
    std::uint32_t target_type = 0;
    std::string short_name;
    std::string name;
    std::vector<MixerControlInfo> controls;
};

struct AuxDeviceInfo {
    std::string name;  // ANSI product name, cut to 31 bytes by the API
    // Volume word: left level in the low 16 bits, right in the high 16 bits.
    std::optional<std::uint32_t> volume;
};

class MixerBackend {
  public:
    virtual ~MixerBackend() = default;

    // Wave output device 0's volume word; nothing when there is no device.
    virtual std::optional<std::uint32_t> wave_volume() = 0;
    // False when there is no device.
    virtual bool set_wave_volume(std::uint32_t word) = 0;

    // Whether mixer device 0 exists, and its lines (none when it does not).
    virtual bool has_mixer() = 0;
    virtual std::vector<MixerLineInfo> mixer_lines() = 0;
    // A control's value; nothing when the control cannot be read.
    virtual std::optional<std::int32_t> control_value(std::uint32_t control_id) = 0;
    // False when the control refuses the value.
    virtual bool set_control_value(std::uint32_t control_id, std::int32_t value) = 0;

    virtual std::vector<AuxDeviceInfo> aux_devices() = 0;
};

}  // namespace tunebrix::multimedia
