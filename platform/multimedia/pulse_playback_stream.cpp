// PlaybackStream over PulseAudio's asynchronous API with a threaded main loop.
// Every pa_* call runs under the main loop's lock; the loop's own thread only
// signals waiters from the callbacks.
#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <utility>

#include "platform/multimedia/playback_stream.h"

namespace tunebrix::multimedia {
namespace {

class MainLoopLock {
  public:
    explicit MainLoopLock(pa_threaded_mainloop* loop) : loop_(loop) {
        pa_threaded_mainloop_lock(loop_);
    }
    ~MainLoopLock() { pa_threaded_mainloop_unlock(loop_); }
    MainLoopLock(const MainLoopLock&) = delete;
    MainLoopLock& operator=(const MainLoopLock&) = delete;

  private:
    pa_threaded_mainloop* loop_;
};

// Drops our reference to an operation we do not follow.
void forget(pa_operation* operation) {
    if (operation != nullptr) pa_operation_unref(operation);
}

class PulsePlaybackStream final : public PlaybackStream {
  public:
    explicit PulsePlaybackStream(const PcmFormat& format) : format_(format) {}
    ~PulsePlaybackStream() override;

    bool connect(const std::string& name, std::chrono::milliseconds timeout);

    std::optional<std::size_t> write(std::span<const std::byte> pcm) override;
    DrainResult drain() override;
    void discard() override;
    void set_paused(bool paused) override;
    std::uint64_t frames_heard() override;
    // Frames written but not heard yet; called with the lock held.
    std::uint64_t frames_queued();
    void interrupt() override;

  private:
    static void on_state(pa_context*, void* self) {
        static_cast<PulsePlaybackStream*>(self)->wake();
    }
    static void on_stream(pa_stream*, void* self) {
        static_cast<PulsePlaybackStream*>(self)->wake();
    }
    static void on_writable(pa_stream*, std::size_t, void* self) {
        static_cast<PulsePlaybackStream*>(self)->wake();
    }
    static void on_drained(pa_stream*, int, void* self) {
        static_cast<PulsePlaybackStream*>(self)->wake();
    }
    static void on_timeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        auto* stream = static_cast<PulsePlaybackStream*>(self);
        stream->timed_out_ = true;
        stream->wake();
    }

    void wake() { pa_threaded_mainloop_signal(loop_, 0); }
    bool stream_ready() const {
        return stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY;
    }
    // Consumes a pending interrupt; called with the lock held.
    bool take_interrupt() { return std::exchange(interrupted_, false); }

    PcmFormat format_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    // The fields below are guarded by the main loop's lock.
    bool timed_out_ = false;
    bool interrupted_ = false;
    std::uint64_t frames_written_ = 0;
};

PulsePlaybackStream::~PulsePlaybackStream() {
    if (loop_ == nullptr) return;
    {
        MainLoopLock lock(loop_);
        if (stream_ != nullptr) {
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (context_ != nullptr) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

bool PulsePlaybackStream::connect(const std::string& name, std::chrono::milliseconds timeout) {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) return false;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    context_ = pa_context_new(api, name.c_str());
    if (context_ == nullptr) return false;
    pa_context_set_state_callback(context_, &on_state, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    if (pa_threaded_mainloop_start(loop_) < 0) return false;

    MainLoopLock lock(loop_);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
    pa_time_event* deadline = pa_context_rttime_new(
        context_, pa_rtclock_now() + static_cast<pa_usec_t>(micros), &on_timeout, this);
    const auto give_up = [&] {
        if (deadline != nullptr) api->time_free(deadline);
        return false;
    };

    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state) || timed_out_) return give_up();
        pa_threaded_mainloop_wait(loop_);
    }

    const pa_sample_spec sample_format{PA_SAMPLE_S16LE, format_.rate,
                                       static_cast<std::uint8_t>(format_.channels)};
    if (!pa_sample_spec_valid(&sample_format)) return give_up();
    stream_ = pa_stream_new(context_, name.c_str(), &sample_format, nullptr);
    if (stream_ == nullptr) return give_up();
    pa_stream_set_state_callback(stream_, &on_stream, this);
    pa_stream_set_write_callback(stream_, &on_writable, this);
    // A short target buffer keeps seeks and the end of playback close to what
    // is heard; the position is corrected for the latency anyway.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(200'000, &sample_format));
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        return give_up();
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state) || timed_out_) return give_up();
        pa_threaded_mainloop_wait(loop_);
    }
    if (deadline != nullptr) api->time_free(deadline);
    return true;
}

std::optional<std::size_t> PulsePlaybackStream::write(std::span<const std::byte> pcm) {
    MainLoopLock lock(loop_);
    std::size_t taken = 0;
    while (taken < pcm.size()) {
        if (!stream_ready()) return std::nullopt;
        if (take_interrupt()) break;
        const std::size_t writable = pa_stream_writable_size(stream_);
        if (writable == static_cast<std::size_t>(-1)) return std::nullopt;
        // Whole frames only, so that a partial write never splits a frame.
        std::size_t chunk = std::min(writable, pcm.size() - taken);
        chunk -= chunk % format_.frame_bytes();
        if (chunk == 0) {
            pa_threaded_mainloop_wait(loop_);
            continue;
        }
        if (pa_stream_write(stream_, pcm.data() + taken, chunk, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            return std::nullopt;
        }
        taken += chunk;
        frames_written_ += chunk / format_.frame_bytes();
    }
    return taken;
}

DrainResult PulsePlaybackStream::drain() {
    MainLoopLock lock(loop_);
    if (!stream_ready()) return DrainResult::failed;
    if (take_interrupt()) return DrainResult::interrupted;
    pa_operation* operation = pa_stream_drain(stream_, &on_drained, this);
    if (operation == nullptr) return DrainResult::failed;
    DrainResult result = DrainResult::failed;
    for (;;) {
        if (!stream_ready()) break;
        if (pa_operation_get_state(operation) != PA_OPERATION_RUNNING) {
            result = DrainResult::drained;
            break;
        }
        if (take_interrupt()) {
            result = DrainResult::interrupted;
            break;
        }
        pa_threaded_mainloop_wait(loop_);
    }
    if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return result;
}

void PulsePlaybackStream::discard() {
    MainLoopLock lock(loop_);
    if (stream_ready()) forget(pa_stream_flush(stream_, nullptr, nullptr));
    frames_written_ = 0;
}

void PulsePlaybackStream::set_paused(bool paused) {
    MainLoopLock lock(loop_);
    if (stream_ready()) forget(pa_stream_cork(stream_, paused ? 1 : 0, nullptr, nullptr));
    interrupted_ = true;
    wake();
}

std::uint64_t PulsePlaybackStream::frames_heard() {
    MainLoopLock lock(loop_);
    if (!stream_ready()) return 0;
    const std::uint64_t queued = frames_queued();
    return frames_written_ > queued ? frames_written_ - queued : 0;
}

std::uint64_t PulsePlaybackStream::frames_queued() {
    const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
    // A stream the server has not started taking (its buffer still filling,
    // or the sink still playing out what it rendered ahead) is not running
    // yet, and the interpolated latency says nothing of it: what lies between
    // us and the ear is then all that is in the server.
    if (timing != nullptr && timing->playing == 0 && pa_stream_is_corked(stream_) == 0 &&
        timing->write_index_corrupt == 0 && timing->read_index_corrupt == 0) {
        const std::int64_t in_buffer =
            std::max<std::int64_t>(timing->write_index - timing->read_index, 0);
        return static_cast<std::uint64_t>(in_buffer) / format_.frame_bytes() +
               timing->sink_usec * format_.rate / 1'000'000;
    }
    pa_usec_t latency = 0;
    int negative = 0;
    // Without timing information yet (just after the start or a discard),
    // nothing counts as heard.
    if (pa_stream_get_latency(stream_, &latency, &negative) < 0) return frames_written_;
    if (negative != 0) latency = 0;
    return latency * format_.rate / 1'000'000;
}

void PulsePlaybackStream::interrupt() {
    MainLoopLock lock(loop_);
    interrupted_ = true;
    wake();
}

}  // namespace

std::unique_ptr<PlaybackStream> open_sound_server_stream(const PcmFormat& format,
                                                         const std::string& name,
                                                         std::chrono::milliseconds timeout) {
    auto stream = std::make_unique<PulsePlaybackStream>(format);
    if (!stream->connect(name, timeout)) return nullptr;
    return stream;
}

}  // namespace tunebrix::multimedia
