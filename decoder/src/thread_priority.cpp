#include "decoder/src/thread_priority.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace tunebrix::engine {
namespace {

struct PriorityRow {
    int windows;
    ThreadPriority linux;
};

constexpr std::array<PriorityRow, 7> kPriorities{{
    {-15, {true, 0}},    // idle
    {-2, {false, 10}},   // lowest
    {-1, {false, 5}},    // below normal
    {0, {false, 0}},     // normal
    {1, {false, -5}},    // above normal
    {2, {false, -10}},   // highest
    {15, {false, -20}},  // time critical
}};

}  // namespace

std::optional<ThreadPriority> thread_priority_from_windows(int windows_priority) {
    for (const auto& row : kPriorities) {
        if (row.windows == windows_priority) return row.linux;
    }
    return std::nullopt;
}

int base_nice() {
    static const int nice = [] {
        errno = 0;
        const int value = ::getpriority(PRIO_PROCESS, 0);
        return errno == 0 ? value : 0;
    }();
    return nice;
}

void apply_thread_priority(pid_t tid, const ThreadPriority& priority) {
    sched_param param{};
    if (priority.idle) {
        ::sched_setscheduler(tid, SCHED_IDLE, &param);
        return;
    }
    if (::sched_getscheduler(tid) == SCHED_IDLE) ::sched_setscheduler(tid, SCHED_OTHER, &param);
    // On Linux the nice value of PRIO_PROCESS with a thread id is that
    // thread's own.
    const int nice = std::clamp(base_nice() + priority.nice_offset, -20, 19);
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice);
}

}  // namespace tunebrix::engine
