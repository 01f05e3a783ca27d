// Windows thread priorities on Linux scheduling: nice values relative to the
// process's own, and SCHED_IDLE for the idle priority.
#pragma once

#include <sys/types.h>

#include <optional>

namespace tunebrix::engine {

struct ThreadPriority {
    bool idle = false;
    int nice_offset = 0;
};

// The scheduling of a Windows priority value; nothing for a value that is not
// one of the seven.
std::optional<ThreadPriority> thread_priority_from_windows(int windows_priority);

// The nice value that offsets count from: the process's, read once.
int base_nice();

// Applies `priority` to thread `tid`. Whatever the process is not allowed to
// do (a raise without the right) is skipped.
void apply_thread_priority(pid_t tid, const ThreadPriority& priority);

}  // namespace tunebrix::engine
