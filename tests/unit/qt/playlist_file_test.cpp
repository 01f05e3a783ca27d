// The player's playlist reader on M3U files as players and albums leave them.
#include "hosts/qt/player/playlist_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <string>

namespace tunebrix::qt {
namespace {

// Writes the bytes in binary mode so CRLF line ends, a byte order mark and Latin-1 bytes reach the
// reader unchanged, then reads that file back as a list of paths. Each case has its own file name
// in the one temporary directory.
QStringList Read(const QTemporaryDir& dir, const char* name, const std::string& bytes) {
    const QString path = dir.filePath(name);
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
    return ReadPlaylist(path);
}

TEST(PlaylistFile, TakesTheFilesItNames) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Relative entries are expected to resolve against the playlist's own directory, so every
    // expected path is built from this absolute base.
    const QString base = QDir(dir.path()).absolutePath();
    // Each case holds the playlist's file name, its raw bytes and the paths expected back. The BOM
    // and Latin-1 cases expect the same é name, so the reader must decode both encodings. The
    // Windows case expects backslashes as separators and ".." cleaned away. The mixed case expects
    // file URLs percent-decoded and http entries dropped.
    const struct {
        const char* what;
        const char* name;
        std::string bytes;
        QStringList files;
    } cases[] = {
        {"relative names, comments and blank lines",
         "album.m3u",
         "#EXTM3U\n#EXTINF:215,Artist - One\n01 One.mp3\n\n  02 Two.mp3  \n",
         {base + "/01 One.mp3", base + "/02 Two.mp3"}},
        {"Windows line ends and separators",
         "win.m3u",
         "CD1\\01.mp3\r\n..\\x.mp3\r\n",
         {base + "/CD1/01.mp3", QDir::cleanPath(base + "/../x.mp3")}},
        {"absolute paths and file URLs, streams left out",
         "mixed.m3u8",
         "/music/a.mp3\nfile:///music/b%20c.mp3\nhttp://radio.example/stream\n",
         {"/music/a.mp3", "/music/b c.mp3"}},
        {"UTF-8 with a byte order mark",
         "bom.m3u8",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9.mp3\n",
         {base + "/caf\u00e9.mp3"}},
        {"Latin-1, as older players wrote .m3u",
         "old.m3u",
         "caf\xE9.mp3\n",
         {base + "/caf\u00e9.mp3"}},
    };
    // The case's description is streamed into any failure message so the failing row can be
    // identified.
    for (const auto& c : cases) EXPECT_EQ(Read(dir, c.name, c.bytes), c.files) << c.what;
    // A playlist that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(ReadPlaylist(dir.filePath("missing.m3u")).isEmpty());
}

// Only the suffix decides, and case does not matter, so ".M3U8" counts. A file named just "m3u",
// with no dot, does not.
TEST(PlaylistFile, KnowsPlaylistsByTheirSuffix) {
    EXPECT_TRUE(IsPlaylist("/a/b.m3u"));
    EXPECT_TRUE(IsPlaylist("/a/B.M3U8"));
    EXPECT_FALSE(IsPlaylist("/a/b.mp3"));
    EXPECT_FALSE(IsPlaylist("/a/m3u"));
}

}  // namespace
}  // namespace tunebrix::qt
