// The host thread's message loop without a display: repeating timers and
// posted messages, run on the calling thread against a clock that is either
// the real one or moved by hand. Several containers (one per control) share
// one loop, as the controls of one form share their thread's message queue:
// processing messages anywhere runs everything that is due, whoever posted it.
//
// Rules that callers rely on:
// - posted messages that are due run before due timer ticks, in the order they
//   fall due (ties in posting order);
// - a message posted while a pass runs waits for the next pass, so a pass
//   always ends;
// - a timer's tick never runs inside itself; ticks that fall due while the
//   thread is busy are not queued up: one tick, then the next interval counts
//   from then;
// - between messages the thread sleeps until the next one falls due, another
//   thread posts or wakes it, or the watched descriptor becomes readable: it
//   never wakes on a fixed step.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/kernel/unique_fd.h"

namespace tunebrix {

class HeadlessMessageLoop {
  public:
    enum class ClockKind { Real, Manual };
    using TimerId = std::uint32_t;

    explicit HeadlessMessageLoop(ClockKind clock = ClockKind::Real);
    HeadlessMessageLoop(const HeadlessMessageLoop&) = delete;
    HeadlessMessageLoop& operator=(const HeadlessMessageLoop&) = delete;

    // Runs every message that is due now once, then returns.
    void ProcessPendingMessages() { ProcessPass(nullptr); }

    TimerId CreateTimer(std::int32_t interval_ms, std::function<void()> tick);
    void SetTimerEnabled(TimerId timer, bool enabled);
    void DestroyTimer(TimerId timer);
    bool TimerEnabled(TimerId timer) const;

    // Posts a message that runs when the loop next processes messages at
    // least `after_ms` from now.
    void Post(std::int32_t after_ms, std::function<void()> message);

    // Thread-safe: posts a message from any thread; it runs at the loop's
    // next pass, and a loop that sleeps wakes for it.
    void PostFromAnyThread(std::function<void()> message);
    // Thread-safe and safe in a signal handler: ends the loop's current sleep
    // so that the caller of RunUntil looks at `done` again.
    void Wake();
    // Real clock only: the loop's sleep also ends when `fd` has input; -1
    // watches nothing. The loop only wakes; the caller reads.
    void WatchReadable(int fd) { WatchReadable(std::vector<int>{fd}); }
    // The same for several descriptors (negative ones are skipped).
    void WatchReadable(std::vector<int> fds) { watched_fds_ = std::move(fds); }

    // Runs the loop for `ms` of (real or manual) time.
    void RunFor(std::int32_t ms);
    // Runs the loop until `done` answers true right after a message or a
    // wake-up, or the time is up; answers whether `done` was reached. The
    // message after which `done` turned true has run to its end; later
    // messages of that pass wait.
    bool RunUntil(const std::function<bool()>& done, std::int32_t timeout_ms);

    // Manual clock only: moves time on (no message runs until the loop does).
    void Advance(std::int32_t ms) { manual_now_ms_ += ms; }
    std::int64_t NowMs() const;

  private:
    struct Timer {
        std::int32_t interval_ms;
        std::function<void()> tick;
        bool enabled = true;
        bool running = false;
        std::int64_t next_due_ms;
    };
    struct Posted {
        std::int64_t due_ms;
        std::uint64_t sequence;
        std::function<void()> message;
    };

    // One pass over what is due; stops early after the message that makes
    // `stop` true, leaving the rest for the next pass. Answers whether it
    // stopped.
    bool ProcessPass(const std::function<bool()>* stop);
    // The earliest time a message or timer falls due, or a very large value.
    std::int64_t NextDueMs() const;
    void WaitUntil(std::int64_t ms);

    ClockKind clock_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::int64_t manual_now_ms_ = 0;
    std::map<TimerId, Timer> timers_;
    TimerId next_timer_ = 1;
    std::vector<Posted> posted_;
    std::uint64_t next_sequence_ = 0;

    kernel::UniqueFd wake_fd_;  // an eventfd: written to wake the sleeping loop
    std::vector<int> watched_fds_;
    std::mutex incoming_mutex_;
    std::vector<std::function<void()>> incoming_;  // posted by other threads
};

}  // namespace tunebrix
