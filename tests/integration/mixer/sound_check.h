// What the integration tests hear and see of the private PulseAudio server:
// a tone this process plays, what the null sink's monitor records, and the
// sink's volume as pactl shows it.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct pa_simple;

namespace tunebrix::testing {

inline constexpr const char* kNullSink = "tunebrix_null";

// Runs a shell command and returns its standard output.
std::string run_command(const std::string& command);

// The raw per-channel volumes of a sink, as pactl prints them.
std::vector<std::uint32_t> sink_volumes(const std::string& sink);

// The index of this process's first sink input, if it has one.
std::optional<std::uint32_t> own_sink_input();

// The raw per-channel volumes of a sink input, as pactl prints them.
std::vector<std::uint32_t> sink_input_volumes(std::uint32_t index);

// A stereo 440 Hz tone from this process, through its own playback stream on
// the default sink, until destroyed. The stream exists when the constructor
// returns.
class TonePlayer {
  public:
    explicit TonePlayer(float amplitude);
    ~TonePlayer();
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

    void set_amplitude(float amplitude) { amplitude_ = amplitude; }

  private:
    void play();

    pa_simple* stream_ = nullptr;
    std::atomic<float> amplitude_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct ChannelLevels {
    double left_rms = 0;
    double right_rms = 0;
};

// Records the null sink's monitor with parec for a moment and measures each
// channel.
ChannelLevels record_monitor();

}  // namespace tunebrix::testing
