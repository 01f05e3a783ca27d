// The peak meter of a sink's output on a PulseAudio server (or PipeWire's
// PulseAudio service), fed by the server's peak detection on the sink's
// monitor source.
//
// The meter's stream runs only while someone reads the level: it opens on the
// first reading (which waits a little for a first peak) and closes once nobody
// has read for two seconds. It delivers 10 peaks a second, two at a time, so
// that neither the sink it listens to nor this process need wake more often
// than that, and it does not keep the sink awake. A reading older than a few
// peaks means the monitor went quiet (a suspended sink): it reads 0.
//
// All calls with the connection's lock held, but for the destructor, which
// takes it; the stream's callbacks and the idle check run on the loop's
// thread with the lock held too.
#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/multimedia/pulse_handles.h"
#include "platform/multimedia/pulse_mixer_connection.h"

namespace tunebrix::multimedia {

class PulsePeakMeter {
  public:
    // The level of a full-scale peak.
    static constexpr std::int32_t kMaximum = 32767;

    explicit PulsePeakMeter(PulseConnection& connection) : connection_(connection) {}
    ~PulsePeakMeter();
    PulsePeakMeter(const PulsePeakMeter&) = delete;
    PulsePeakMeter& operator=(const PulsePeakMeter&) = delete;

    // The level of `monitor` (a monitor source's name), 0..kMaximum; nothing
    // when its stream cannot run.
    std::optional<std::int32_t> read(pa_context* context, const std::string& monitor);

  private:
    bool running() const;
    bool start(pa_context* context, const std::string& source);
    void stop();
    // Closes the meter once nobody has read it for a while: a check on the
    // loop's thread, put off again while readings come.
    void watch_idle();
    void arm_idle_check(std::chrono::steady_clock::time_point at);
    void check_idle();
    // Keeps the latest peak the stream delivered.
    void take_peaks(pa_stream* stream);

    PulseConnection& connection_;
    PulseStream stream_;
    std::string source_;
    std::chrono::steady_clock::time_point last_read_;
    pa_time_event* idle_check_ = nullptr;
    float peak_ = 0.0f;
    std::optional<std::chrono::steady_clock::time_point> peak_at_;
};

}  // namespace tunebrix::multimedia
