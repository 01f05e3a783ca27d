// An in-memory sound system for tests: a test scripts the wave device, the
// mixer's lines and controls with their bounds, names and values (the peak
// meter's reading among them) and the auxiliary devices, then looks at what
// the code under test asked and wrote.
//
// Nothing exists until scripted: without a wave device, a mixer line or an
// aux device the API answers as a machine without them. After forbid_calls,
// every call is reported to the test as unexpected.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/multimedia/mixer_backend.h"

namespace tunebrix::multimedia {

class FakeMixer final : public MixerBackend {
  public:
    // Script.
    // A wave output device 0 whose volume word starts at `word`.
    void add_wave_device(std::uint32_t word) { wave_word_ = word; }
    // Mixer device 0 with no lines yet; add_line makes it too.
    void add_mixer() { mixer_ = true; }
    void add_line(MixerLineInfo line);
    // The value a control reads; without one, reading the control fails.
    void set_reading(std::uint32_t control_id, std::int32_t value) {
        readings_[control_id] = value;
    }
    // Writes to this control are refused.
    void refuse_writes(std::uint32_t control_id) { refused_.push_back(control_id); }
    void add_aux_device(std::string name, std::optional<std::uint32_t> volume);

    // From now on any call is unexpected and reported through `report`.
    void forbid_calls(std::function<void(const std::string& call)> report) {
        report_unexpected_ = std::move(report);
    }

    // What the code under test did.
    const std::vector<std::string>& calls() const { return calls_; }
    const std::vector<std::uint32_t>& wave_writes() const { return wave_writes_; }
    const std::vector<std::pair<std::uint32_t, std::int32_t>>& control_writes() const {
        return control_writes_;
    }

    // MixerBackend.
    std::optional<std::uint32_t> wave_volume() override;
    bool set_wave_volume(std::uint32_t word) override;
    bool has_mixer() override;
    std::vector<MixerLineInfo> mixer_lines() override;
    std::optional<std::int32_t> control_value(std::uint32_t control_id) override;
    bool set_control_value(std::uint32_t control_id, std::int32_t value) override;
    std::vector<AuxDeviceInfo> aux_devices() override;

  private:
    void note(std::string call);

    std::optional<std::uint32_t> wave_word_;
    bool mixer_ = false;
    std::vector<MixerLineInfo> lines_;
    std::map<std::uint32_t, std::int32_t> readings_;
    std::vector<std::uint32_t> refused_;
    std::vector<AuxDeviceInfo> aux_;

    std::function<void(const std::string&)> report_unexpected_;
    std::vector<std::string> calls_;
    std::vector<std::uint32_t> wave_writes_;
    std::vector<std::pair<std::uint32_t, std::int32_t>> control_writes_;
};

}  // namespace tunebrix::multimedia
