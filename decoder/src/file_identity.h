// Which file an open descriptor reads or writes, whatever name or link led to
// it: two names for one file have the same device and inode.
#pragma once

#include <sys/stat.h>

namespace tunebrix::engine {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    static FileIdentity of(const struct stat& info) { return {info.st_dev, info.st_ino}; }
    bool operator==(const FileIdentity&) const = default;
};

}  // namespace tunebrix::engine
