/*
 * Tells whether a device number belongs to one of the kernel's pseudo file systems. The device's
 * major:minor is looked up in /proc/self/mountinfo, and the type found there is matched against a
 * fixed list. Each answer is kept per device in a process-wide map.
 */
#include "platform/kernel/pseudo_file_systems.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tunebrix::kernel {

namespace {

constexpr std::string_view kPseudoTypes[] = {
    "proc",      "sysfs",       "devtmpfs", "devpts",   "cgroup",    "cgroup2",    "debugfs",
    "tracefs",   "securityfs",  "pstore",   "bpf",      "configfs",  "fusectl",    "mqueue",
    "hugetlbfs", "binfmt_misc", "autofs",   "efivarfs", "selinuxfs", "rpc_pipefs", "nsfs"};

// The file system type mounted as `device`, from the mount table; empty when
// the device is not listed (a subvolume, a device mounted since).
std::string file_system_type(dev_t device) {
    std::ifstream mounts("/proc/self/mountinfo");
    // Mountinfo's third field is written in this same form, so device 8:1 is searched for as
    // "8:1".
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::string line;
    while (std::getline(mounts, line)) {
        // "id parent major:minor root mount-point options [optional...] - type source ..."
        std::istringstream fields(line);
        std::string id, parent, numbers;
        fields >> id >> parent >> numbers;
        if (numbers != wanted) continue;
        // The optional fields vary in number, so the type is taken as the first word after " - "
        // rather than by position; the first line for the device wins.
        const std::size_t separator = line.find(" - ");
        if (separator == std::string::npos) continue;
        std::istringstream tail(line.substr(separator + 3));
        std::string type;
        tail >> type;
        return type;
    }
    return {};
}

}  // namespace

bool is_pseudo_file_system(dev_t device) {
    static std::mutex mutex;
    static std::unordered_map<dev_t, bool> known;
    // The file is read while the lock is held, so a second caller for the same device waits and
    // then finds the cached answer. False answers are cached too, including the empty type of an
    // unlisted device.
    const std::lock_guard lock(mutex);
    const auto found = known.find(device);
    if (found != known.end()) return found->second;
    const std::string type = file_system_type(device);
    const bool pseudo =
        std::find(std::begin(kPseudoTypes), std::end(kPseudoTypes), type) != std::end(kPseudoTypes);
    known.emplace(device, pseudo);
    return pseudo;
}

}  // namespace tunebrix::kernel
