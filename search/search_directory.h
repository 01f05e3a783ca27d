// One level of the recursive file search: lists one directory.
#pragma once

#include "search/search_state.h"
#include "tunebrix/variant.h"
#include "tunebrix/wide_string.h"

namespace tunebrix::search {

// Lists `path` (a directory ending in "\") with "*.*": adds every file whose
// name ends in ".MP3", any case, to SearchState.Results, passes over every
// name that starts with ".", and descends into each subdirectory through
// GetAllFiles after letting the host process its pending messages. Links to
// directories are never descended. Stops before the next entry once
// cancel_requested is true.
//
// At depth 0 it starts a new SearchState.Results and appends "\" to `path` in
// place when it lacks one; deeper it does neither. Returns SearchState.Results.
// Exceptions from the host's message processing pass through, with Depth and
// the directory handle restored.
CollectionRef SearchDirectory(SearchContext& context, WideString& path);

}  // namespace tunebrix::search
