/*
 * Turns the names a host was given into one list of files to play, keeping the arguments' order
 * and noting each argument that gave nothing.
 */
#include "hosts/playlist/expand_arguments.h"

#include <algorithm>
#include <filesystem>

#include "hosts/playlist/playlist.h"
#include "hosts/track_order.h"

namespace tunebrix::hosts {

Expansion ExpandArguments(const std::vector<std::string>& arguments,
                          const std::function<FolderSearch(const std::string&)>& search) {
    namespace fs = std::filesystem;
    Expansion expansion;
    for (const std::string& argument : arguments) {
        std::error_code error;
        // The error_code overloads make a missing or unreadable name test false instead of
        // throwing.
        if (IsPlaylist(argument) && fs::is_regular_file(argument, error)) {
            const std::vector<fs::path> entries = ReadPlaylist(argument);
            // An empty playlist is only noted; the arguments after it are still expanded.
            if (entries.empty()) expansion.empty.push_back({EmptyArgument::kPlaylist, argument});
            for (const fs::path& entry : entries) expansion.files.push_back(entry.string());
            continue;
        }
        // A name that does not exist is not a directory either, so it goes into the list as a
        // file.
        if (!fs::is_directory(argument, error)) {
            expansion.files.push_back(argument);
            continue;
        }
        FolderSearch found = search(argument);
        if (found.cancelled) {
            expansion.cancelled = true;
            // Files from earlier arguments stay in the result.
            return expansion;
        }
        if (found.files.empty()) expansion.empty.push_back({EmptyArgument::kFolder, argument});
        // An album's tracks in the order of their numbered names.
        std::sort(found.files.begin(), found.files.end(),
                  [](const std::string& a, const std::string& b) { return InTrackOrder(a, b); });
        expansion.files.insert(expansion.files.end(), found.files.begin(), found.files.end());
    }
    return expansion;
}

}  // namespace tunebrix::hosts
