// What the hosts play for the names they are given: files as they are,
// folders as the files a search finds below them in track order, playlists
// as the files they name; the names that stood for nothing, and a cancelled
// search.
#include "hosts/playlist/expand_arguments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tunebrix::hosts {
namespace {

namespace fs = std::filesystem;

class ExpandArgumentsTest : public ::testing::Test {
  protected:
    ExpandArgumentsTest() {
        std::string name = (fs::temp_directory_path() / "expand-XXXXXX").string();
        if (mkdtemp(name.data()) != nullptr) dir = name;
    }
    ~ExpandArgumentsTest() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string Make(const std::string& name, const std::string& bytes = "") {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
    std::string Folder(const std::string& name) {
        fs::create_directories(dir / name);
        return (dir / name).string();
    }
    // The search: every .mp3 below the folder, in the reverse of name order,
    // so that the order played is the expansion's own.
    FolderSearch Search(const std::string& folder) {
        searched.push_back(folder);
        FolderSearch found;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.path().extension() == ".mp3") found.files.push_back(entry.path().string());
        std::sort(found.files.rbegin(), found.files.rend());
        found.cancelled = cancel_searches;
        return found;
    }
    Expansion Expand(const std::vector<std::string>& arguments) {
        return ExpandArguments(arguments, [this](const std::string& f) { return Search(f); });
    }

    fs::path dir;
    std::vector<std::string> searched;
    bool cancel_searches = false;
};

TEST_F(ExpandArgumentsTest, FilesFoldersAndPlaylistsInTheirOrder) {
    const std::string a = Make("album/1 a.mp3");
    const std::string b = Make("album/2 b.mp3");
    const std::string c = Make("album/disc/10 c.mp3");
    const std::string loose = Make("loose.mp3");
    const std::string list = Make("list.m3u8", "#EXTM3U\nloose.mp3\nalbum/2 b.mp3\n");
    const std::string missing = (dir / "gone.mp3").string();
    const std::string missing_list = (dir / "gone.m3u").string();
    const std::string folder_named_like_a_list = Folder("odd.m3u");
    const std::string in_odd = Make("odd.m3u/x.mp3");

    const Expansion expansion =
        Expand({loose, Folder("album"), list, missing, missing_list, folder_named_like_a_list});
    // Within the album: "1", "2", then "disc/10" (by name, numbers as numbers).
    EXPECT_EQ(expansion.files,
              (std::vector<std::string>{loose, a, b, c, loose, b, missing, missing_list, in_odd}));
    EXPECT_TRUE(expansion.empty.empty());
    EXPECT_FALSE(expansion.cancelled);
    EXPECT_EQ(searched,
              (std::vector<std::string>{(dir / "album").string(), folder_named_like_a_list}));
}

TEST_F(ExpandArgumentsTest, NamesThatStandForNoFileAreToldInTheirOrder) {
    const std::string empty_list = Make("empty.m3u", "#EXTM3U\n# nothing\n");
    const std::string empty_folder = Folder("empty");
    const std::string song = Make("song.mp3");
    const Expansion expansion = Expand({empty_folder, song, empty_list});
    EXPECT_EQ(expansion.files, std::vector<std::string>{song});
    ASSERT_EQ(expansion.empty.size(), 2u);
    EXPECT_EQ(expansion.empty[0].kind, EmptyArgument::kFolder);
    EXPECT_EQ(expansion.empty[0].argument, empty_folder);
    EXPECT_EQ(expansion.empty[1].kind, EmptyArgument::kPlaylist);
    EXPECT_EQ(expansion.empty[1].argument, empty_list);
}

TEST_F(ExpandArgumentsTest, ACancelledSearchLeavesOutTheRest) {
    const std::string first = Make("first.mp3");
    const std::string album = Folder("album");
    Make("album/a.mp3");
    cancel_searches = true;
    const Expansion expansion = Expand({first, album, Make("after.mp3")});
    EXPECT_TRUE(expansion.cancelled);
    EXPECT_EQ(expansion.files, std::vector<std::string>{first});
}

}  // namespace
}  // namespace tunebrix::hosts
