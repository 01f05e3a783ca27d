// The control library's file version: the one table every text that shows a
// version is built from. Its numbers come from the project's version.
#pragma once

namespace tunebrix {

struct FileVersion {
    int major = 0;
    int minor = 0;
    int build = 0;
    int revision = 0;
};

inline constexpr FileVersion kFileVersion{TUNEBRIX_VERSION_MAJOR, TUNEBRIX_VERSION_MINOR,
                                          TUNEBRIX_VERSION_BUILD, TUNEBRIX_VERSION_REVISION};

}  // namespace tunebrix
