/*
 * Answers each MixerBackend call from the scripted state. Every call's name is logged, and
 * successful writes are recorded for the test to inspect.
 */
#include "platform/multimedia/fake_mixer.h"

#include <algorithm>

namespace tunebrix::multimedia {

void FakeMixer::add_line(MixerLineInfo line) {
    mixer_ = true;
    lines_.push_back(std::move(line));
}

void FakeMixer::add_aux_device(std::string name, std::optional<std::uint32_t> volume) {
    aux_.push_back(AuxDeviceInfo{std::move(name), volume});
}

void FakeMixer::note(std::string call) {
    // The report comes before the call is logged, and the call is still answered afterwards.
    if (report_unexpected_) report_unexpected_(call);
    calls_.push_back(std::move(call));
}

std::optional<std::uint32_t> FakeMixer::wave_volume() {
    note("wave_volume");
    return wave_word_;
}

bool FakeMixer::set_wave_volume(std::uint32_t word) {
    note("set_wave_volume");
    // Without a scripted wave device the write fails and nothing is recorded.
    if (!wave_word_) return false;
    wave_word_ = word;
    wave_writes_.push_back(word);
    return true;
}

bool FakeMixer::has_mixer() {
    note("has_mixer");
    return mixer_;
}

std::vector<MixerLineInfo> FakeMixer::mixer_lines() {
    note("mixer_lines");
    return lines_;
}

std::optional<std::int32_t> FakeMixer::control_value(std::uint32_t control_id) {
    note("control_value");
    auto found = readings_.find(control_id);
    if (found == readings_.end()) return std::nullopt;
    return found->second;
}

bool FakeMixer::set_control_value(std::uint32_t control_id, std::int32_t value) {
    note("set_control_value");
    // A refused write is not added to control_writes. An accepted write becomes the control's
    // reading, so a later control_value returns it.
    if (std::find(refused_.begin(), refused_.end(), control_id) != refused_.end()) return false;
    control_writes_.emplace_back(control_id, value);
    readings_[control_id] = value;
    return true;
}

std::vector<AuxDeviceInfo> FakeMixer::aux_devices() {
    note("aux_devices");
    return aux_;
}

}  // namespace tunebrix::multimedia
