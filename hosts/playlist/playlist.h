// Playlists as albums and other players hand them over: M3U and M3U8, one
// entry a line, "#" lines for comments and extended facts. The hosts play
// the files they name.
#pragma once

#include <filesystem>
#include <vector>

namespace tunebrix::hosts {

// True for the names read as playlists (.m3u, .m3u8, in any case).
bool IsPlaylist(const std::filesystem::path& path);

// The entries of the playlist at `path`, as paths: relative ones taken from
// the playlist's folder, file:// URLs as their local files, "\" as a folder
// separator (lists made on Windows). Other URLs are left out. An .m3u that is
// not UTF-8 is read as Latin-1, as older players wrote it. Empty when the file
// cannot be read.
std::vector<std::filesystem::path> ReadPlaylist(const std::filesystem::path& path);

}  // namespace tunebrix::hosts
