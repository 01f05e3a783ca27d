// A libpulse connection on its own threaded main loop, with synchronous
// requests under time limits, for the PulseAudio mixer.
//
// Every use of libpulse objects happens with the loop's lock held (lock());
// libpulse runs its callbacks on the loop's thread with that lock held too.
// A missing server is noticed within the connection time-out; after a failed
// attempt the connection is not tried again for a few seconds, so a caller
// without a server never waits long.
#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/multimedia/pulse_handles.h"

namespace tunebrix::multimedia {

class PulseConnection {
  public:
    static constexpr std::chrono::milliseconds kConnectTimeout{2000};
    static constexpr std::chrono::milliseconds kRequestTimeout{2000};
    static constexpr std::chrono::milliseconds kRetryAfter{3000};

    // `server`: a PulseAudio server address, or empty for libpulse's default.
    // `on_ready` runs (lock held) each time a new connection becomes ready.
    PulseConnection(std::string server, std::function<void(pa_context*)> on_ready);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // The loop's lock, held for the scope of what it returns.
    PulseLock lock() { return PulseLock(loop_.get()); }
    pa_mainloop_api* api() { return pa_threaded_mainloop_get_api(loop_.get()); }

    // The ready context, connecting first when needed; nullptr without a
    // server. Lock held.
    pa_context* context();
    // Waits, lock held, until `done` holds or `limit` passes; returns `done()`.
    bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit);
    // Waits for `operation` (owned from here) to finish, cancelling it when it
    // takes too long; true when it ran to its end. Lock held.
    bool complete(pa_operation* operation);
    // Wakes the threads waiting in wait_for; for callbacks.
    void signal() { pa_threaded_mainloop_signal(loop_.get(), 0); }

  private:
    std::string server_;
    std::function<void(pa_context*)> on_ready_;
    PulseMainLoop loop_;
    PulseContext context_;
    std::optional<std::chrono::steady_clock::time_point> failed_at_;
};

}  // namespace tunebrix::multimedia
