// The MP3 files below a search's start that the control's search cannot
// reach: their paths are longer than the control takes (259 bytes in the
// ANSI code page), so its listing leaves them out without a word. Found by
// walking the same tree on the host, as the search walks it (no names that
// start with ".", no links to directories).
#pragma once

#include <string>
#include <vector>

namespace tunebrix::cli {

struct LeftOut {
    std::size_t count = 0;
    std::string reason;  // "" when none were left out
};

// `start` is a host path, empty for every drive; `found` is what the search
// listed, as host paths.
LeftOut find_left_out(const std::string& start, const std::vector<std::string>& found);

}  // namespace tunebrix::cli
