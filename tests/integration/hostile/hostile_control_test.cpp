// Hostile files and paths through the control's members: MP3Open, the tag
// setters, MP3DeleteAllTags and MP3GetAllFiles. Each ends in its one report,
// leaves the path as it found it and never blocks (a FIFO without a writer
// included).
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "player_fixture.h"
#include "tests/integration/hostile/hostile_files.h"

namespace tunebrix {
namespace {

using testing_support::contents;
using testing_support::HostileDirectory;
using testing_support::HostilePath;
using testing_support::PlayerTest;

constexpr char kInvalidFile[] = "ReturnError 22001 Invalid MP3 file";
constexpr char kCannotSetTag[] = "ReturnError 22011 Unable to set tag";
constexpr char kCannotDeleteTags[] = "ReturnError 22010 Unable to delete tags";

// What a path is on the host, to see that nothing changed it.
struct Snapshot {
    bool exists = false;
    mode_t mode = 0;
    off_t size = 0;
    std::string bytes;  // of a regular file

    static Snapshot of(const std::string& path) {
        Snapshot s;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return s;
        s.exists = true;
        s.mode = st.st_mode;
        if (S_ISREG(st.st_mode)) {
            s.size = st.st_size;
            s.bytes = contents(path);
        }
        return s;
    }
    bool operator==(const Snapshot&) const = default;
};

class HostileControl : public PlayerTest {
  protected:
    HostileControl() { CreateNew(); }

    HostileDirectory files;
};

TEST_F(HostileControl, EveryMemberReportsAndLeavesThePathAlone) {
    for (const HostilePath& p : files.unreadable()) {
        const Snapshot before = Snapshot::of(p.path);
        WideString path = widen_utf8(p.path);
        WideString title = u"New";
        sink.log.clear();
        player.MP3Open(path);
        player.MP3SetTitle(path, title);
        player.MP3DeleteAllTags(path);
        EXPECT_EQ(sink.log,
                  (std::vector<std::string>{kInvalidFile, kCannotSetTag, kCannotDeleteTags}))
            << p.name;
        EXPECT_EQ(player.state().IsOpen, VariantBool::False) << p.name;
        EXPECT_EQ(player.get_MP3Title(), u"No information") << p.name;
        EXPECT_EQ(Snapshot::of(p.path), before) << p.name;
    }
}

// A tagged file of 4 GiB (a hole before its tag) and one at the end of a
// 4,000-byte path: the tag is written in place and blanked, the length
// stays. MP3Open reads the large one; the long path is beyond what the
// existence test takes (the platform's path limit), so it reports 22001.
TEST_F(HostileControl, LargeFilesAndLongPathsAreTaggedInPlace) {
    std::string tag = "TAGOld";
    tag.resize(128, ' ');
    const std::string sparse = files.sparse("big.mp3", std::string(4096, '\x55'), tag);
    ASSERT_FALSE(sparse.empty());
    const std::string long_path = files.long_path(std::string(4096, '\x55') + tag);
    ASSERT_EQ(long_path.size(), 4000u);
    const auto title_field = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        in.seekg(-125, std::ios::end);
        std::string field(30, '\0');
        in.read(field.data(), 30);
        return field;
    };
    for (const auto& [name, file] : {std::pair{"sparse", sparse}, {"long path", long_path}}) {
        const auto size = std::filesystem::file_size(file);
        WideString path = widen_utf8(file);
        WideString title = u"New";
        sink.log.clear();
        player.MP3SetTitle(path, title);
        EXPECT_EQ(title_field(file), "New" + std::string(27, ' ')) << name;
        player.MP3DeleteAllTags(path);
        EXPECT_EQ(title_field(file), std::string(30, ' ')) << name;
        EXPECT_TRUE(sink.log.empty()) << name;
        EXPECT_EQ(std::filesystem::file_size(file), size) << name;
    }

    std::ofstream(sparse, std::ios::binary | std::ios::in | std::ios::out)
        .seekp(-125, std::ios::end)
        .write("Big", 3);
    WideString big = widen_utf8(sparse);
    player.MP3Open(big);
    EXPECT_TRUE(sink.log.empty());
    EXPECT_EQ(player.get_MP3Title(), u"Big");
    WideString long_one = widen_utf8(long_path);
    player.MP3Open(long_one);
    EXPECT_EQ(sink.log, std::vector<std::string>{kInvalidFile});
}

// Whatever the search lists in a folder of hostile entries, it lists without
// blocking or looping, and MP3Open refuses each of them plainly.
TEST_F(HostileControl, SearchListsWithoutHangingAndOpenRefusesWhatItFinds) {
    files.unreadable();
    WideString start = widen_utf8(files.root().string());
    const CollectionRef found = player.MP3GetAllFiles(start);
    std::vector<std::string> names;
    for (const Variant& item : *found) names.push_back(narrow_utf8(item.get<WideString>()));
    EXPECT_NE(std::find(names.begin(), names.end(), files.root().string() + "\\fifo.mp3"),
              names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), files.root().string() + "\\folder.mp3"),
              names.end())
        << "a directory is searched, not listed";
    for (const std::string& name : names) {
        WideString path = widen_utf8(name);
        sink.log.clear();
        player.MP3Open(path);
        EXPECT_EQ(sink.log, std::vector<std::string>{kInvalidFile}) << name;
    }
}

}  // namespace
}  // namespace tunebrix
