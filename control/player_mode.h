// The names hosts show for the values of MP3GetPlayMode.
#pragma once

#include <string_view>

namespace tunebrix {

// "no engine" (-1), "no file" (0), "stopped" (1), "ended" (2, the play ended
// by itself), "playing" (3), "paused" (4); empty for any other value.
constexpr std::string_view PlayerModeName(int mode) {
    switch (mode) {
        case -1:
            return "no engine";
        case 0:
            return "no file";
        case 1:
            return "stopped";
        case 2:
            return "ended";
        case 3:
            return "playing";
        case 4:
            return "paused";
        default:
            return {};
    }
}

}  // namespace tunebrix
