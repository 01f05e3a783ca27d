/*
 * Connects lazily to a PulseAudio server on a threaded main loop and turns libpulse's asynchronous
 * calls into blocking waits bounded by a timer event. context() reuses a ready context or builds a
 * new one, waits through wait_for until it settles, and runs on_ready only for a fresh connection.
 * complete() waits the same way on an operation. Callbacks only signal the loop, and each waiter
 * re-checks its own condition when woken. A failed attempt records its time, so calls inside
 * kRetryAfter return nullptr at once.
 */
#include "platform/multimedia/pulse_mixer_connection.h"

#include <stdexcept>

namespace tunebrix::multimedia {
namespace {

// Lives in wait_for's frame; the timer's callback sets passed and wakes the waiter, so the wait
// ends even when `done` never holds.
struct Deadline {
    PulseConnection* connection;
    bool passed = false;
};

// True once connecting is over either way, at READY or at a failed or terminated state, so a wait
// stops on success and on failure alike.
bool context_settled(pa_context* context) {
    pa_context_state_t state = pa_context_get_state(context);
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
}

}  // namespace

PulseConnection::PulseConnection(std::string server, std::function<void(pa_context*)> on_ready)
    : server_(std::move(server)), on_ready_(std::move(on_ready)) {
    loop_.reset(pa_threaded_mainloop_new());
    if (!loop_ || pa_threaded_mainloop_start(loop_.get()) < 0) {
        throw std::runtime_error("cannot start the PulseAudio main loop");
    }
}

PulseConnection::~PulseConnection() {
    {
        // The context is released under the lock, since the loop's thread may be running its
        // callbacks; the loop itself is released only after this scope ends.
        PulseLock lock(loop_.get());
        context_.reset();
    }
    loop_.reset();
}

pa_context* PulseConnection::context() {
    if (context_) {
        if (pa_context_get_state(context_.get()) == PA_CONTEXT_READY) return context_.get();
        context_.reset();  // the server went away; start afresh
    }
    auto now = std::chrono::steady_clock::now();
    // For example, with a failure at 0 s, a call at 1 s returns nullptr without trying, and a call
    // at 3 s tries again.
    if (failed_at_ && now - *failed_at_ < kRetryAfter) return nullptr;

    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Tunebrix mixer");
    context_.reset(pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_.get()), nullptr,
                                                properties));
    // libpulse copies the property list into the context, so it is freed here.
    pa_proplist_free(properties);
    if (!context_) {
        failed_at_ = now;
        return nullptr;
    }
    pa_context_set_state_callback(
        context_.get(),
        [](pa_context*, void* self) { static_cast<PulseConnection*>(self)->signal(); }, this);
    bool started = pa_context_connect(context_.get(), server_.empty() ? nullptr : server_.c_str(),
                                      PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    // The state callback signals on every change; the wait ends at READY, on failure, or after
    // kConnectTimeout.
    if (started) wait_for([this] { return context_settled(context_.get()); }, kConnectTimeout);
    // A time-out leaves the context still connecting; it is dropped and counted as a failure.
    if (!started || pa_context_get_state(context_.get()) != PA_CONTEXT_READY) {
        context_.reset();
        failed_at_ = std::chrono::steady_clock::now();
        return nullptr;
    }
    failed_at_.reset();
    if (on_ready_) on_ready_(context_.get());
    return context_.get();
}

bool PulseConnection::wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    if (done()) return true;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_.get());
    Deadline deadline{this};
    timeval when{};
    pa_gettimeofday(&when);
    // The limit goes from milliseconds to microseconds: 2000 ms adds 2,000,000 µs to the current
    // time.
    pa_timeval_add(&when, static_cast<pa_usec_t>(limit.count()) * PA_USEC_PER_MSEC);
    pa_time_event* timer = api->time_new(
        api, &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
            auto* d = static_cast<Deadline*>(data);
            d->passed = true;
            d->connection->signal();
        },
        &deadline);
    while (!done() && !deadline.passed) pa_threaded_mainloop_wait(loop_.get());
    // Freed before `deadline` leaves scope, so the timer's callback can never touch a dead frame.
    api->time_free(timer);
    return done();
}

bool PulseConnection::complete(pa_operation* request) {
    // Released on every path; one still running is cancelled so that its
    // callback, which writes into the caller's frame, never runs.
    const PulseOperation operation(request);
    if (!operation) return false;
    pa_operation* op = operation.get();
    pa_operation_set_state_callback(
        op, [](pa_operation*, void* self) { static_cast<PulseConnection*>(self)->signal(); }, this);
    wait_for([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; }, kRequestTimeout);
    // A request that timed out is still RUNNING here and yields false.
    return pa_operation_get_state(op) == PA_OPERATION_DONE;
}

}  // namespace tunebrix::multimedia
