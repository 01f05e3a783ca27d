// The kernel's own file systems (proc, sysfs, devtmpfs, cgroup and the like)
// hold no user files; the directory search leaves them out of every drive.
#pragma once

#include <sys/types.h>

namespace tunebrix::kernel {

// True when the file system mounted as device `device` (a stat st_dev) is one
// of the kernel's pseudo file systems. Looked up in /proc/self/mountinfo the
// first time a device is seen and remembered for the process; thread-safe.
bool is_pseudo_file_system(dev_t device);

}  // namespace tunebrix::kernel
