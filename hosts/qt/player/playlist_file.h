// Playlists as albums and other players hand them over: M3U and M3U8, one
// entry a line, "#" lines for comments and extended facts. The queue takes
// the files they name.
#pragma once

#include <QString>
#include <QStringList>

namespace tunebrix::qt {

// True for the names the queue reads as playlists (.m3u, .m3u8).
bool IsPlaylist(const QString& path);

// The entries of the playlist at `path`, as paths: relative ones taken from
// the playlist's folder, file:// URLs as their local files, "\" as a folder
// separator (lists made on Windows). Other URLs are left out. An .m3u that is
// not UTF-8 is read as Latin-1, as older players wrote it. Empty when the file
// cannot be read.
QStringList ReadPlaylist(const QString& path);

}  // namespace tunebrix::qt
