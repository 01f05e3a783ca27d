// What the hosts play for the names they are given: a file as it is, a folder
// as the MP3 files below it in track order, a playlist as the files it names.
// The command line's `tunebrix play` and the desktop player both take their
// files this way.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tunebrix::hosts {

// The MP3 files a search found below a folder, in any order (host paths).
struct FolderSearch {
    std::vector<std::string> files;
    bool cancelled = false;
};

// An argument that stood for no file at all, for the host to report.
struct EmptyArgument {
    enum Kind { kFolder, kPlaylist };
    Kind kind;
    std::string argument;
};

struct Expansion {
    std::vector<std::string> files;  // host paths, in the order to play them
    std::vector<EmptyArgument> empty;
    bool cancelled = false;  // a search was cancelled: the arguments after it are left out
};

// Expands `arguments` (host paths) in their order. A folder is searched with
// `search` (the control's search, which the host runs and may cancel); an
// .m3u or .m3u8 that is a file is read as a playlist; anything else, even a
// name that is not there, is a file to play (opening it tells what is wrong).
Expansion ExpandArguments(const std::vector<std::string>& arguments,
                          const std::function<FolderSearch(const std::string&)>& search);

}  // namespace tunebrix::hosts
