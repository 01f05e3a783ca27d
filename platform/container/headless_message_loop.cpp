/*
 * Runs timers and posted messages on the calling thread against a steady clock or a manual one.
 * RunUntil alternates a pass (ProcessPass) with a sleep (WaitUntil) that lasts until the earlier
 * of NextDueMs and the deadline. The sleep ends early when another thread posts through incoming_
 * and the eventfd, or a watched descriptor turns readable. Only incoming_ is guarded by the mutex;
 * timers_ and posted_ are touched only by the loop's thread.
 */
#include "platform/container/headless_message_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <stdexcept>

namespace tunebrix {

HeadlessMessageLoop::HeadlessMessageLoop(ClockKind clock)
    : clock_(clock), wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    // Without the wake-up descriptor other threads could not end a sleep, so a failure to make it
    // ends construction with an exception.
    if (!wake_fd_) throw std::runtime_error("cannot make the message loop's wake-up descriptor");
}

std::int64_t HeadlessMessageLoop::NowMs() const {
    if (clock_ == ClockKind::Manual) return manual_now_ms_;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
}

bool HeadlessMessageLoop::ProcessPass(const std::function<bool()>* stop) {
    // One reading of the clock serves the whole pass, so messages and timers that fall due while
    // it runs wait for the next pass.
    const std::int64_t now = NowMs();
    {
        std::lock_guard lock(incoming_mutex_);
        // Messages from other threads are due now and take the next sequence numbers, so they run
        // after anything due earlier or posted earlier.
        for (auto& message : incoming_) {
            posted_.push_back(Posted{now, next_sequence_++, std::move(message)});
        }
        incoming_.clear();
    }
    std::vector<Posted> due;
    // Due messages leave posted_ before any of them runs, so whatever they post lands in posted_
    // for a later pass.
    std::erase_if(posted_, [&](Posted& p) {
        if (p.due_ms > now) return false;
        due.push_back(std::move(p));
        return true;
    });
    // With due 10 seq 3, due 10 seq 1 and due 5 seq 4, the order is seq 4, seq 1, seq 3.
    std::sort(due.begin(), due.end(), [](const Posted& a, const Posted& b) {
        return a.due_ms != b.due_ms ? a.due_ms < b.due_ms : a.sequence < b.sequence;
    });
    for (std::size_t i = 0; i < due.size(); ++i) {
        // Moved out first: the message may post, and so grow posted_.
        auto message = std::move(due[i].message);
        message();
        if (stop != nullptr && (*stop)()) {
            // The messages not yet run go back with their due times and sequences, so the next
            // pass sorts them into the same order.
            for (std::size_t j = i + 1; j < due.size(); ++j) posted_.push_back(std::move(due[j]));
            return true;
        }
    }

    std::vector<TimerId> ids;
    // Ids are copied first because a tick may create or destroy timers; a timer destroyed by an
    // earlier tick is skipped.
    for (const auto& [id, timer] : timers_) ids.push_back(id);
    for (TimerId id : ids) {
        auto found = timers_.find(id);
        if (found == timers_.end()) continue;
        Timer& timer = found->second;
        if (!timer.enabled || timer.running || timer.next_due_ms > now) continue;
        // The next due time counts from now, not from the missed one: interval 100, due at 100,
        // pass at 350 gives one tick and a next due of 450.
        timer.next_due_ms = now + timer.interval_ms;
        timer.running = true;
        auto tick = timer.tick;  // the tick may destroy its own timer
        tick();
        found = timers_.find(id);
        if (found != timers_.end()) found->second.running = false;
        if (stop != nullptr && (*stop)()) return true;
    }
    return false;
}

HeadlessMessageLoop::TimerId HeadlessMessageLoop::CreateTimer(std::int32_t interval_ms,
                                                              std::function<void()> tick) {
    const TimerId id = next_timer_++;
    timers_[id] = Timer{interval_ms, std::move(tick), true, false, NowMs() + interval_ms};
    return id;
}

void HeadlessMessageLoop::SetTimerEnabled(TimerId timer, bool enabled) {
    auto found = timers_.find(timer);
    if (found == timers_.end()) return;
    // Re-enabling starts a fresh interval from now, so a long-paused timer does not tick at once;
    // enabling an enabled timer keeps its schedule.
    if (enabled && !found->second.enabled)
        found->second.next_due_ms = NowMs() + found->second.interval_ms;
    found->second.enabled = enabled;
}

void HeadlessMessageLoop::DestroyTimer(TimerId timer) {
    timers_.erase(timer);
}

bool HeadlessMessageLoop::TimerEnabled(TimerId timer) const {
    auto found = timers_.find(timer);
    return found != timers_.end() && found->second.enabled;
}

void HeadlessMessageLoop::Post(std::int32_t after_ms, std::function<void()> message) {
    posted_.push_back(
        Posted{NowMs() + std::max(after_ms, 0), next_sequence_++, std::move(message)});
}

void HeadlessMessageLoop::PostFromAnyThread(std::function<void()> message) {
    {
        std::lock_guard lock(incoming_mutex_);
        incoming_.push_back(std::move(message));
    }
    Wake();
}

void HeadlessMessageLoop::Wake() {
    const std::uint64_t one = 1;
    // A full counter already wakes the loop; nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(wake_fd_.get(), &one, sizeof one);
}

std::int64_t HeadlessMessageLoop::NextDueMs() const {
    std::int64_t next = std::numeric_limits<std::int64_t>::max();
    for (const Posted& p : posted_) next = std::min(next, p.due_ms);
    for (const auto& [id, timer] : timers_) {
        if (timer.enabled && !timer.running) next = std::min(next, timer.next_due_ms);
    }
    return next;
}

void HeadlessMessageLoop::WaitUntil(std::int64_t ms) {
    if (clock_ == ClockKind::Manual) {
        // With a manual clock nothing sleeps: time jumps straight to the wake time, so RunFor on a
        // manual clock takes no real time.
        manual_now_ms_ = std::max(manual_now_ms_, ms);
        return;
    }
    const std::int64_t now = NowMs();
    {
        std::lock_guard lock(incoming_mutex_);
        if (!incoming_.empty()) return;
    }
    std::vector<pollfd> fds{{wake_fd_.get(), POLLIN, 0}};
    for (const int fd : watched_fds_) {
        if (fd >= 0) fds.push_back({fd, POLLIN, 0});
    }
    // ms - now is clamped to 0 .. INT_MAX for poll; with nothing due NextDueMs is huge, but
    // RunUntil caps it at its deadline.
    const int timeout = static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(ms - now, 0),
                                                                std::numeric_limits<int>::max()));
    // A signal ends the sleep early (EINTR), which is what its handler wants.
    if (::poll(fds.data(), fds.size(), timeout) > 0 && (fds[0].revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        // A read without EFD_SEMAPHORE resets the eventfd counter to zero, so the next poll can
        // sleep again.
        [[maybe_unused]] const ssize_t read = ::read(wake_fd_.get(), &count, sizeof count);
    }
}

void HeadlessMessageLoop::RunFor(std::int32_t ms) {
    RunUntil([] { return false; }, ms);
}

bool HeadlessMessageLoop::RunUntil(const std::function<bool()>& done, std::int32_t timeout_ms) {
    const std::int64_t deadline = NowMs() + std::max(timeout_ms, 0);
    // done is asked before the first pass, so a condition already met runs no message.
    if (done()) return true;
    for (;;) {
        if (ProcessPass(&done)) return true;
        const std::int64_t now = NowMs();
        if (now >= deadline) return false;
        WaitUntil(std::min(NextDueMs(), deadline));
        if (done()) return true;
    }
}

}  // namespace tunebrix
