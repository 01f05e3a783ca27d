// The hosts' playlist reader on M3U files as players and albums leave them.
#include "hosts/playlist/playlist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tunebrix::hosts {
namespace {

namespace fs = std::filesystem;

// A fresh directory, removed with everything in it at the end.
class TemporaryDirectory {
  public:
    TemporaryDirectory() {
        // mkdtemp fills in the X's in place; on failure path_ stays empty, which the test asserts
        // against.
        std::string name = (fs::temp_directory_path() / "playlist-XXXXXX").string();
        if (mkdtemp(name.data()) != nullptr) path_ = name;
    }
    ~TemporaryDirectory() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::vector<fs::path> Read(const fs::path& dir, const char* name, const std::string& bytes) {
    // Binary mode keeps the \r\n line ends as given, and the temporary stream is closed before the
    // playlist is read.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return ReadPlaylist(dir / name);
}

TEST(Playlist, TakesTheFilesItNames) {
    TemporaryDirectory directory;
    ASSERT_FALSE(directory.path().empty());
    // This path is absolute because relative entries are expected back resolved against the
    // playlist's own folder.
    const fs::path base = fs::absolute(directory.path());
    const struct {
        const char* what;
        const char* name;
        std::string bytes;
        std::vector<fs::path> files;
    } cases[] = {
        {"relative names, comments and blank lines",
         "album.m3u",
         "#EXTM3U\n#EXTINF:215,Artist - One\n01 One.mp3\n\n  02 Two.mp3  \n",
         {base / "01 One.mp3", base / "02 Two.mp3"}},
        {"Windows line ends and separators",
         "win.m3u",
         "CD1\\01.mp3\r\n..\\x.mp3\r\n",
         {base / "CD1/01.mp3", base.parent_path() / "x.mp3"}},
        {"absolute paths and file URLs, streams and other hosts left out",
         "mixed.m3u8",
         "/music/a.mp3\nfile:///music/b%20c.mp3\nfile://localhost/music/d.mp3\n"
         "file://server/share/e.mp3\nhttp://radio.example/stream\n",
         {"/music/a.mp3", "/music/b c.mp3", "/music/d.mp3"}},
        {"UTF-8 with a byte order mark",
         "bom.m3u8",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9.mp3\n",
         {base / "caf\xC3\xA9.mp3"}},
        {"Latin-1, as older players wrote .m3u",
         "old.m3u",
         "caf\xE9.mp3\n",
         {base / "caf\xC3\xA9.mp3"}},
    };
    // In the Windows case "..\\x.mp3" lands at base.parent_path(), so the ".." step is expected to
    // be folded away. In the mixed case only file URLs with no host or with localhost survive, and
    // they come back percent-decoded.
    for (const auto& c : cases)
        EXPECT_EQ(Read(directory.path(), c.name, c.bytes), c.files) << c.what;
    // A playlist that cannot be opened yields an empty list.
    EXPECT_TRUE(ReadPlaylist(directory.path() / "missing.m3u").empty());
}

TEST(Playlist, KnowsPlaylistsByTheirSuffix) {
    // The suffix is matched without regard to case, and only after a dot.
    EXPECT_TRUE(IsPlaylist("/a/b.m3u"));
    EXPECT_TRUE(IsPlaylist("/a/B.M3U8"));
    EXPECT_FALSE(IsPlaylist("/a/b.mp3"));
    EXPECT_FALSE(IsPlaylist("/a/m3u"));
}

}  // namespace
}  // namespace tunebrix::hosts
