// The state the recursive file search works on. SearchState is one record per
// control instance, kept between calls and shared by every level of a running
// search; the control owns it, and its cancel flag and drive roots, and hands
// them in through SearchContext.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/kernel/find_files.h"
#include "tunebrix/variant.h"
#include "tunebrix/wide_string.h"

namespace tunebrix::search {

struct SearchState {
    std::int32_t Depth = 0;  // SearchDirectory levels now running; 0 when idle
    WideString CurrentName;  // the entry being looked at
    WideString CurrentPath;  // the listed directory followed by CurrentName
    CollectionRef Results;   // finds of the running directory search
    kernel::WIN32_FIND_DATAA FindData{};
};

// References into the control's state, plus the host's message pump.
struct SearchContext {
    SearchState& state;
    VariantBool& cancel_requested;
    std::vector<WideString>& drive_roots;
    // Lets the calling thread process its pending messages: the host's posted
    // messages, and with them its handlers (which may cancel), run in there.
    std::function<void()> process_pending_messages;
};

}  // namespace tunebrix::search
