// The control's file search: every file whose name ends in ".MP3", in any
// case, below a directory or on every drive but A: and B:.
//
// Runs on the host's thread to the end. Before entering each subdirectory it
// calls context.process_pending_messages once, so the host stays responsive
// and a handler may call CancelSearch; the search then returns what it has
// found so far. Raises no ReturnError; exceptions from the host's message
// processing pass through.
//
// A search started from a handler while one runs on the same SearchState:
// - the directory form runs as one more level of the running search: it starts
//   no new result collection, appends no "\" to its argument, and its finds
//   join the running search's results, which it returns;
// - the all-drives form is refused: it returns a new, empty collection and
//   leaves the running search and the cancel request alone.
#pragma once

#include "search/search_state.h"
#include "tunebrix/variant.h"
#include "tunebrix/wide_string.h"

namespace tunebrix::search {

// `start_directory` empty: all drives, in letter order, C: as "c:\"; returns a
// collection of its own. Otherwise that directory and its subdirectories;
// "\" is appended to `start_directory` in place when it lacks one, and the
// result is SearchState.Results, which the next search replaces but never
// changes. Full paths, in listing order, depth first. A search the host started
// clears cancel_requested when it ends; a pending cancel request makes the
// next search return an empty collection.
CollectionRef GetAllFiles(SearchContext& context, WideString& start_directory);

// Asks the running search, or else the next one, to stop.
void CancelSearch(SearchContext& context);

}  // namespace tunebrix::search
