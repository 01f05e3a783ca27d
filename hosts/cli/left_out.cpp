/*
 * Counts MP3 files the control's search cannot list because their paths are too long. A Walk
 * recurses from the start, or from every drive root in the environment's drive table, skipping dot
 * names and not following links to directories, and counts each MP3 name whose path is too long
 * and not already in the search's listing.
 */
#include "hosts/cli/left_out.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <unordered_set>

#include "hosts/reasons/failure_reasons.h"
#include "platform/kernel/host_path.h"
#include "search/search_text.h"

namespace tunebrix::cli {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

struct Walk {
    // The set of listed host paths, owned by find_left_out and outliving the walk.
    const std::unordered_set<std::string>& found;
    std::size_t left_out = 0;

    void below(const std::string& directory) {
        const std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
        // A directory that cannot be opened is skipped without a word.
        if (!dir) return;
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string name = entry->d_name;
            if (name.starts_with('.')) continue;
            // A slash is added only when missing, so "/" and "music" give "/music", not "//music".
            const std::string path = directory + (directory.ends_with('/') ? "" : "/") + name;
            struct stat link {};
            if (::lstat(path.c_str(), &link) != 0) continue;
            struct stat target = link;
            // lstat tells a link from its target; a link whose target is gone is skipped.
            if (S_ISLNK(link.st_mode) && ::stat(path.c_str(), &target) != 0) continue;
            if (S_ISDIR(target.st_mode)) {
                // A linked directory is never entered, which also keeps link loops from recursing
                // forever.
                if (!S_ISLNK(link.st_mode)) below(path);
            } else if (search::HasMp3Extension(widen_utf8(name)) &&
                       hosts::TooLongForTheControl(path) && !found.contains(path)) {
                ++left_out;
            }
        }
    }
};

}  // namespace

LeftOut find_left_out(const std::string& start, const std::vector<std::string>& found) {
    // A set makes each check against the listing a hash lookup instead of a scan of the vector.
    const std::unordered_set<std::string> listed(found.begin(), found.end());
    Walk walk{listed};
    if (!start.empty()) {
        walk.below(start);
    } else {
        const kernel::DriveTable drives = kernel::DriveTable::from_environment();
        for (const char letter : drives.letters()) {
            if (const auto root = drives.directory(letter)) walk.below(*root);
        }
    }
    if (walk.left_out == 0) return {};
    // The reason names one more than the longest path the control takes, the shortest length that
    // is left out.
    return {walk.left_out, "their paths are " + std::to_string(hosts::kLongestControlPath + 1) +
                               " characters or more, longer than the control reaches"};
}

}  // namespace tunebrix::cli
