// Owners for libpulse's objects, so that no early return leaks one: the
// threaded main loop, a context, a stream, an operation and a timer, and the
// scoped lock every use of them takes.
//
// A context or stream is released with its callbacks cleared first, so that
// nothing calls back into an owner that is going away; release them with the
// loop's lock held, the loop itself without it.
#pragma once

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <memory>

namespace tunebrix::multimedia {

// Holds the threaded main loop's lock for its scope.
class PulseLock {
  public:
    explicit PulseLock(pa_threaded_mainloop* loop) : loop_(loop) {
        pa_threaded_mainloop_lock(loop_);
    }
    ~PulseLock() { pa_threaded_mainloop_unlock(loop_); }
    PulseLock(const PulseLock&) = delete;
    PulseLock& operator=(const PulseLock&) = delete;

  private:
    pa_threaded_mainloop* loop_;
};

struct PulseLoopRelease {
    void operator()(pa_threaded_mainloop* loop) const {
        pa_threaded_mainloop_stop(loop);  // harmless on a loop never started
        pa_threaded_mainloop_free(loop);
    }
};
struct PulseContextRelease {
    void operator()(pa_context* context) const {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};
struct PulseStreamRelease {
    void operator()(pa_stream* stream) const {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
};
struct PulseOperationRelease {
    // An operation still running is cancelled, so that its callback, which
    // may point into a frame that is gone, never runs.
    void operator()(pa_operation* operation) const {
        pa_operation_set_state_callback(operation, nullptr, nullptr);
        if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
            pa_operation_cancel(operation);
        }
        pa_operation_unref(operation);
    }
};

using PulseMainLoop = std::unique_ptr<pa_threaded_mainloop, PulseLoopRelease>;
using PulseContext = std::unique_ptr<pa_context, PulseContextRelease>;
using PulseStream = std::unique_ptr<pa_stream, PulseStreamRelease>;
using PulseOperation = std::unique_ptr<pa_operation, PulseOperationRelease>;

// A timer on the main loop: once `usec` has passed it rings and wakes every
// waiter of the loop, so that a wait on the loop can be bounded. Create and
// destroy it with the loop's lock held.
class PulseAlarm {
  public:
    PulseAlarm(pa_threaded_mainloop* loop, pa_context* context, pa_usec_t usec) : loop_(loop) {
        event_ = pa_context_rttime_new(context, pa_rtclock_now() + usec, &on_ring, this);
        rang_ = event_ == nullptr;  // without a timer, at once: no wait goes unbounded
    }
    ~PulseAlarm() {
        if (event_ != nullptr) pa_threaded_mainloop_get_api(loop_)->time_free(event_);
    }
    PulseAlarm(const PulseAlarm&) = delete;
    PulseAlarm& operator=(const PulseAlarm&) = delete;

    bool rang() const { return rang_; }

  private:
    static void on_ring(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        auto* alarm = static_cast<PulseAlarm*>(self);
        alarm->rang_ = true;
        pa_threaded_mainloop_signal(alarm->loop_, 0);
    }

    pa_threaded_mainloop* loop_;
    pa_time_event* event_ = nullptr;
    bool rang_ = false;
};

// Drops the reference to an operation whose end nobody waits for: it runs to
// its end in the server.
inline void forget(pa_operation* operation) {
    if (operation != nullptr) pa_operation_unref(operation);
}

}  // namespace tunebrix::multimedia
