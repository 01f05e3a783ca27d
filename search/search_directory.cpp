/*
 * Lists one directory level with the platform's find functions and recurses through GetAllFiles.
 * DirectoryLevel ties the find handle and the shared Depth counter to a scope, so every return or
 * exception closes the handle and lowers Depth. Each entry's name, path and find data live in the
 * shared SearchState, which a nested search overwrites.
 */
#include "search/search_directory.h"

#include <string>

#include "platform/automation/code_page.h"
#include "platform/kernel/find_files.h"
#include "search/get_all_files.h"
#include "search/search_text.h"

namespace tunebrix::search {

namespace {

class DirectoryLevel {
  public:
    // Depth stays raised for the level's lifetime; GetAllFiles and SearchDirectory read it to tell
    // a host's search from a nested level.
    explicit DirectoryLevel(SearchState& state) : state_(state) { ++state_.Depth; }
    ~DirectoryLevel() {
        if (handle_ != kernel::INVALID_FIND_HANDLE) kernel::FindClose(handle_);
        --state_.Depth;
    }
    DirectoryLevel(const DirectoryLevel&) = delete;
    DirectoryLevel& operator=(const DirectoryLevel&) = delete;

    bool first(const WideString& path) {
        const std::string pattern = to_ansi(path + u"*.*");
        // Only the directory bit is read: the cheap level spares a stat and an
        // extended-attribute read per entry.
        handle_ = kernel::FindFirstFileExA(pattern.c_str(), kernel::FindInfoLevel::DirectoryTree,
                                           &state_.FindData);
        return handle_ != kernel::INVALID_FIND_HANDLE;
    }
    bool next() { return kernel::FindNextFileA(handle_, &state_.FindData) != 0; }

  private:
    SearchState& state_;
    kernel::FindHandle handle_ = kernel::INVALID_FIND_HANDLE;
};

}  // namespace

CollectionRef SearchDirectory(SearchContext& context, WideString& path) {
    SearchState& state = context.state;
    if (state.Depth == 0) {
        state.Results = Collection::make();
        path = EnsureTrailingBackslash(path);
    }
    DirectoryLevel level(state);
    // The cancel flag is checked before each entry. A handler's cancel therefore stops this level,
    // and each level above stops before its own next entry.
    for (bool has_entry = level.first(path); has_entry && !is_true(context.cancel_requested);
         has_entry = level.next()) {
        state.CurrentName = AnsiBufferToString(state.FindData.cFileName);
        // Skips "." and "..", and also any other name that starts with a dot.
        if (state.CurrentName.starts_with(u'.')) continue;
        state.CurrentPath.assign(path).append(state.CurrentName);
        const std::uint32_t attributes = state.FindData.dwFileAttributes;
        if ((attributes & kernel::FILE_ATTRIBUTE_DIRECTORY) != 0) {
            if ((attributes & kernel::FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
            // Taken before the host's handlers run: a search they start shares
            // this state and moves CurrentPath on.
            WideString subdirectory = state.CurrentPath + u'\\';
            if (context.process_pending_messages) context.process_pending_messages();
            // Depth is above 0 here, so this call adds to the same Results and neither replaces
            // them nor clears the cancel flag.
            GetAllFiles(context, subdirectory);
        } else if (HasMp3Extension(state.CurrentName)) {
            state.Results->Add(state.CurrentPath);
        }
    }
    return state.Results;
}

}  // namespace tunebrix::search
