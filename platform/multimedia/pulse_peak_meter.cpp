/*
 * Reads a monitor source's level through a record stream with server-side peak detection, so each
 * float it delivers is a peak. read() opens the stream on demand and turns the newest peak and its
 * age into a level. take_peaks, on the loop's thread, keeps that newest peak. One reusable timer
 * event runs check_idle, which stops the stream once two seconds pass without a read. stop clears
 * the source and the peak, so a restarted stream never shows a stale one.
 */
#include "platform/multimedia/pulse_peak_meter.h"

#include <algorithm>
#include <cmath>

namespace tunebrix::multimedia {
namespace {

// With peak detection the sample rate is the number of peaks per second.
constexpr std::uint32_t kMeterRate = 10;
// Two floats per fragment: five deliveries a second at 10 peaks a second.
constexpr std::uint32_t kPeaksPerDelivery = 2;
// Five peaks' worth; an older peak reads as silence.
constexpr std::chrono::milliseconds kMeterStale{500};
constexpr std::chrono::milliseconds kFirstPeakWait{400};
constexpr std::chrono::milliseconds kMeterIdle{2000};

}  // namespace

PulsePeakMeter::~PulsePeakMeter() {
    const PulseLock lock = connection_.lock();
    // The timer is freed after the stream stops, so check_idle cannot run on a destroyed meter.
    stop();
    if (idle_check_ != nullptr) connection_.api()->time_free(idle_check_);
}

std::optional<std::int32_t> PulsePeakMeter::read(pa_context* context, const std::string& monitor) {
    last_read_ = std::chrono::steady_clock::now();
    // A failed stream, or one on another monitor (the default sink changed), is dropped and
    // reopened below on `monitor`.
    if (stream_ && (!running() || source_ != monitor)) stop();
    if (!stream_) {
        // Armed before start, so even a failed start is followed by a check, which then only turns
        // the timer off.
        watch_idle();
        if (!start(context, monitor)) return std::nullopt;
        // Waits at most 400 ms, returning as soon as a peak arrives or the stream fails; with no
        // peak yet, the reading below is 0.
        connection_.wait_for([this] { return peak_at_ || !running(); }, kFirstPeakWait);
    }
    if (!running()) return std::nullopt;
    if (!peak_at_ || std::chrono::steady_clock::now() - *peak_at_ > kMeterStale) return 0;
    // Clamped because float peaks can exceed 1.0; a peak of 0.5 gives lround(16383.5) = 16384.
    return static_cast<std::int32_t>(std::lround(std::clamp(peak_, 0.0f, 1.0f) * kMaximum));
}

bool PulsePeakMeter::running() const {
    return stream_ && PA_STREAM_IS_GOOD(pa_stream_get_state(stream_.get()));
}

bool PulsePeakMeter::start(pa_context* context, const std::string& source) {
    pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kMeterRate, 1};
    stream_.reset(pa_stream_new(context, "Peak meter", &format, nullptr));
    if (!stream_) return false;
    pa_stream_set_state_callback(
        stream_.get(),
        [](pa_stream*, void* self) { static_cast<PulsePeakMeter*>(self)->connection_.signal(); },
        this);
    pa_stream_set_read_callback(
        stream_.get(),
        [](pa_stream* stream, std::size_t, void* self) {
            static_cast<PulsePeakMeter*>(self)->take_peaks(stream);
        },
        this);
    pa_buffer_attr attributes{};
    // -1 leaves the maximum length to the server's default.
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize = sizeof(float) * kPeaksPerDelivery;
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_PEAK_DETECT |
                                                PA_STREAM_ADJUST_LATENCY |
                                                PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND);
    // Cleared before connecting, so only a peak from this stream ends read's first-peak wait.
    peak_at_.reset();
    if (pa_stream_connect_record(stream_.get(), source.c_str(), &attributes, flags) < 0) {
        stop();
        return false;
    }
    source_ = source;
    return true;
}

void PulsePeakMeter::stop() {
    stream_.reset();
    source_.clear();
    peak_at_.reset();
}

void PulsePeakMeter::watch_idle() {
    arm_idle_check(std::chrono::steady_clock::now() + kMeterIdle);
}

void PulsePeakMeter::arm_idle_check(std::chrono::steady_clock::time_point at) {
    // Turns the steady-clock target into a wall-clock timeval for libpulse; a target already past
    // gives a zero wait and fires at once.
    const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(
        at - std::chrono::steady_clock::now());
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, static_cast<pa_usec_t>(std::max<std::int64_t>(wait.count(), 0)));
    pa_mainloop_api* api = connection_.api();
    if (idle_check_ != nullptr) {
        // The one event is moved rather than a second created.
        api->time_restart(idle_check_, &when);
        return;
    }
    idle_check_ = api->time_new(
        api, &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            static_cast<PulsePeakMeter*>(self)->check_idle();
        },
        this);
}

void PulsePeakMeter::check_idle() {
    // For example, a last read at 5 s gives quiet until 7 s; a check at 6 s re-arms for 7 s.
    const auto quiet_until = last_read_ + kMeterIdle;
    if (stream_ && std::chrono::steady_clock::now() < quiet_until) {
        arm_idle_check(quiet_until);
        return;
    }
    stop();
    // A null time disables the event; watch_idle restarts it on the next start.
    connection_.api()->time_restart(idle_check_, nullptr);  // off until the next start
}

void PulsePeakMeter::take_peaks(pa_stream* stream) {
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) break;
        if (data && bytes >= sizeof(float)) {
            const auto* peaks = static_cast<const float*>(data);
            // Only the fragment's last float, the newest peak, is kept, taken as a magnitude.
            peak_ = std::fabs(peaks[bytes / sizeof(float) - 1]);
            peak_at_ = std::chrono::steady_clock::now();
        }
        pa_stream_drop(stream);
    }
    // Wakes read's wait for a first peak.
    connection_.signal();
}

}  // namespace tunebrix::multimedia
