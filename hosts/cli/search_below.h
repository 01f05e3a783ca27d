// The control's search for MP3 files below a directory (or on every drive),
// run for a command: a spinner on a terminal while it runs, and Ctrl-C passed
// on as MP3CancelSearch.
#pragma once

#include <string>
#include <vector>

#include "hosts/cli/control_host.h"
#include "hosts/cli/terminal.h"

namespace tunebrix::cli {

struct SearchResult {
    std::vector<std::string> files;  // host paths, in the order the search found them
    bool cancelled = false;
};

// `start` is a host path; empty searches every drive.
SearchResult search_below(ControlHost& host, const std::string& start,
                          const InterruptFlag& interrupt);

}  // namespace tunebrix::cli
