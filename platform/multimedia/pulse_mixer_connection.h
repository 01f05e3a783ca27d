// A libpulse connection on its own threaded main loop, with synchronous
// requests under time limits, for the PulseAudio mixer.
//
// Every use of libpulse objects happens with the loop's lock held (Lock);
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

    class Lock {
      public:
        explicit Lock(PulseConnection& connection) : loop_(connection.loop_) {
            pa_threaded_mainloop_lock(loop_);
        }
        ~Lock() { pa_threaded_mainloop_unlock(loop_); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        pa_threaded_mainloop* loop_;
    };

    // The ready context, connecting first when needed; nullptr without a
    // server. Lock held.
    pa_context* context();
    // Waits, lock held, until `done` holds or `limit` passes; returns `done()`.
    bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit);
    // Waits for `operation` (owned from here) to finish, cancelling it when it
    // takes too long; true when it ran to its end. Lock held.
    bool complete(pa_operation* operation);
    // Wakes the threads waiting in wait_for; for callbacks.
    void signal() { pa_threaded_mainloop_signal(loop_, 0); }

  private:
    void drop_context();

    std::string server_;
    std::function<void(pa_context*)> on_ready_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::optional<std::chrono::steady_clock::time_point> failed_at_;
};

}  // namespace tunebrix::multimedia
