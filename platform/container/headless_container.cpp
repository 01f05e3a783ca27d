#include "platform/container/headless_container.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace tunebrix {

HeadlessContainer::HeadlessContainer(ClockKind clock, int dpi_x, int dpi_y)
    : clock_(clock), dpi_x_(dpi_x), dpi_y_(dpi_y) {}

std::int64_t HeadlessContainer::NowMs() const {
    if (clock_ == ClockKind::Manual) return manual_now_ms_;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
}

void HeadlessContainer::ProcessPendingMessages() {
    const std::int64_t now = NowMs();
    // Posted messages first, in the order they fall due; what a message posts
    // for now runs at the next pass, so a pass always ends.
    std::vector<Posted> due;
    std::erase_if(posted_, [&](Posted& p) {
        if (p.due_ms > now) return false;
        due.push_back(std::move(p));
        return true;
    });
    std::sort(due.begin(), due.end(), [](const Posted& a, const Posted& b) {
        return a.due_ms != b.due_ms ? a.due_ms < b.due_ms : a.sequence < b.sequence;
    });
    for (Posted& p : due) p.message();

    std::vector<TimerId> ids;
    for (const auto& [id, timer] : timers_) ids.push_back(id);
    for (TimerId id : ids) {
        auto found = timers_.find(id);
        if (found == timers_.end()) continue;
        Timer& timer = found->second;
        if (!timer.enabled || timer.running || timer.next_due_ms > now) continue;
        // One tick however many intervals went by; the next one counts from now.
        timer.next_due_ms = now + timer.interval_ms;
        timer.running = true;
        auto tick = timer.tick;
        tick();
        found = timers_.find(id);
        if (found != timers_.end()) found->second.running = false;
    }
}

Container::TimerId HeadlessContainer::CreateTimer(std::int32_t interval_ms,
                                                  std::function<void()> tick) {
    const TimerId id = next_timer_++;
    timers_[id] = Timer{interval_ms, std::move(tick), true, false, NowMs() + interval_ms};
    return id;
}

void HeadlessContainer::SetTimerEnabled(TimerId timer, bool enabled) {
    auto found = timers_.find(timer);
    if (found == timers_.end()) return;
    if (enabled && !found->second.enabled)
        found->second.next_due_ms = NowMs() + found->second.interval_ms;
    found->second.enabled = enabled;
}

void HeadlessContainer::DestroyTimer(TimerId timer) {
    timers_.erase(timer);
}

void HeadlessContainer::PropertyChanged(std::int32_t, std::string_view name) {
    modified_ = true;
    notifications_.emplace_back(name);
    if (on_notification_) on_notification_(name);
}

void HeadlessContainer::SetExtent(SizeTwips extent) {
    if (extent == extent_) return;
    extent_ = extent;
    if (on_resize_) on_resize_();
}

void HeadlessContainer::SetDpi(int dpi_x, int dpi_y) {
    dpi_x_ = dpi_x;
    dpi_y_ = dpi_y;
}

void HeadlessContainer::RequestSizePixels(int width, int height) {
    SetExtent(SizeTwips{static_cast<std::int32_t>(std::lround(width * TwipsPerPixelX())),
                        static_cast<std::int32_t>(std::lround(height * TwipsPerPixelY()))});
}

void HeadlessContainer::Post(std::int32_t after_ms, std::function<void()> message) {
    posted_.push_back(
        Posted{NowMs() + std::max(after_ms, 0), next_sequence_++, std::move(message)});
}

std::int64_t HeadlessContainer::NextDueMs() const {
    std::int64_t next = std::numeric_limits<std::int64_t>::max();
    for (const Posted& p : posted_) next = std::min(next, p.due_ms);
    for (const auto& [id, timer] : timers_) {
        if (timer.enabled && !timer.running) next = std::min(next, timer.next_due_ms);
    }
    return next;
}

void HeadlessContainer::WaitUntil(std::int64_t ms) {
    if (clock_ == ClockKind::Manual) {
        manual_now_ms_ = std::max(manual_now_ms_, ms);
        return;
    }
    const std::int64_t now = NowMs();
    if (ms > now) std::this_thread::sleep_for(std::chrono::milliseconds(ms - now));
}

void HeadlessContainer::RunFor(std::int32_t ms) {
    RunUntil([] { return false; }, ms);
}

bool HeadlessContainer::RunUntil(const std::function<bool()>& done, std::int32_t timeout_ms) {
    const std::int64_t deadline = NowMs() + timeout_ms;
    for (;;) {
        ProcessPendingMessages();
        if (done()) return true;
        const std::int64_t now = NowMs();
        if (now >= deadline) return false;
        WaitUntil(std::min(NextDueMs(), deadline));
    }
}

}  // namespace tunebrix
