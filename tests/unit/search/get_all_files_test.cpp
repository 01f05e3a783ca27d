/*
 * Checks GetAllFiles, the recursive search for files whose names end in .mp3, against real trees
 * in a temporary directory mapped to drive D:. The SearchTest fixture hands the search a context
 * of shared state. That state holds the SearchState whose Results and Depth the tests inspect, the
 * cancel flag, the drive-root list, and a pump callback that counts passes and calls the test's
 * handler. Handlers run inside the pump let a test cancel a running search or start a nested one.
 * The pass count shows how many directories were entered. Expected orders come from the host's own
 * listing order, except where a test sorts both sides.
 */
#include "search/get_all_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/unit/search/temp_tree.h"

namespace tunebrix::search {
namespace {

using testing_support::DriveTableOverride;
using testing_support::PermissionsEnforced;
using testing_support::TempTree;
namespace fs = std::filesystem;

std::vector<std::string> items_of(const CollectionRef& collection) {
    std::vector<std::string> items;
    // Each item is a Variant holding a wide string, converted to UTF-8 in collection order.
    for (const Variant& item : *collection) items.push_back(narrow_utf8(item.get<WideString>()));
    return items;
}

std::vector<std::string> sorted(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    return items;
}

// The finds a depth-first walk in the host's listing order gives: the order
// the search must keep.
void walk_in_listing_order(const fs::path& host_dir, const std::string& windows_dir,
                           std::vector<std::string>& found) {
    DIR* dir = opendir(host_dir.c_str());
    // On failure ASSERT returns from this call only; the outer levels of the walk go on.
    ASSERT_NE(dir, nullptr);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Skipping names that start with a dot drops "." and "..", and also dot files and dot
        // directories, as the search is expected to do.
        if (name.starts_with(".")) continue;
        if (entry->d_type == DT_DIR) {
            walk_in_listing_order(host_dir / name, windows_dir + name + "\\", found);
        } else {
            // Only the last four characters are compared, lower-cased. For example "z.mP3" gives
            // ".mp3". A name shorter than four, such as "mp3", is taken whole and fails.
            std::string tail = name.substr(name.size() >= 4 ? name.size() - 4 : 0);
            std::transform(tail.begin(), tail.end(), tail.begin(), ::tolower);
            if (tail == ".mp3") found.push_back(windows_dir + name);
        }
    }
    closedir(dir);
}

// A control's search state with a host whose message pump counts its passes
// and runs the handler a test installs.
class SearchTest : public testing::Test {
  protected:
    TempTree tree;
    DriveTableOverride drives{"D=" + tree.root().string()};
    SearchState state;
    VariantBool cancel_requested = VariantBool::False;
    std::vector<WideString> drive_roots;
    int pump_passes = 0;
    std::function<void()> handler;
    // The pass is counted before the handler runs, so a handler sees pump_passes already including
    // its own pass.
    SearchContext context{state, cancel_requested, drive_roots, [this] {
                              ++pump_passes;
                              if (handler) handler();
                          }};

    // GetAllFiles takes the start by reference and may append a backslash to it, so a local copy
    // is passed.
    CollectionRef search(const std::string& start) {
        WideString argument = widen_utf8(start);
        return GetAllFiles(context, argument);
    }

    // A tree of `directories` folders, nested two deep, with MP3 files and
    // others in each.
    void make_wide_tree(const std::string& top, int directories) {
        for (int i = 0; i < directories; ++i) {
            // For example, i = 7 gives <top>/g2/d7 holding song7.mp3, cover.jpg and Other7.MP3, so
            // each directory adds two matches. 60 directories give 120 matches, spread over the
            // five groups g0 to g4.
            const std::string dir = top + "/g" + std::to_string(i % 5) + "/d" + std::to_string(i);
            tree.file(dir + "/song" + std::to_string(i) + ".mp3");
            tree.file(dir + "/cover.jpg");
            tree.file(dir + "/Other" + std::to_string(i) + ".MP3");
        }
    }
};

TEST_F(SearchTest, FindsFilesEndingInMp3InAnyCase) {
    // x.mp3 is a directory: it is entered but not listed itself. Dot names are skipped whether
    // they are files or directories, and Elsewhere lies outside the start.
    const struct {
        const char* path;
        bool found;
    } cases[] = {{"Music/a.MP3", true},
                 {"Music/b.mp3", true},
                 {"Music/c.Mp3", true},
                 {"Music/d.mp3.bak", false},
                 {"Music/e.mp", false},
                 {"Music/mp3", false},
                 {"Music/.hidden.mp3", false},
                 {"Music/.dotdir/below.mp3", false},
                 {"Music/.dotdir/sub/deeper.mp3", false},
                 {"Music/x.mp3/inside.mp3", true},
                 {"Music/sub/z.mP3", true},
                 {"Elsewhere/outside.mp3", false}};
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        tree.file(c.path);
        if (c.found) {
            std::string windows = std::string("D:\\") + c.path;
            std::replace(windows.begin(), windows.end(), '/', '\\');
            expected.push_back(windows);
        }
    }
    // The start has no trailing backslash, so the top-level search writes one back into this
    // variable.
    WideString start = u"D:\\Music";
    const CollectionRef found = GetAllFiles(context, start);
    EXPECT_EQ(sorted(items_of(found)), sorted(expected));
    EXPECT_EQ(start, u"D:\\Music\\") << "the backslash is written back";
    EXPECT_EQ(pump_passes, 2) << "one pass per subdirectory entered (x.mp3, sub), none per file";
    // Depth returns to 0 once the search ends.
    EXPECT_EQ(state.Depth, 0);
}

TEST_F(SearchTest, KeepsListingOrderDepthFirst) {
    for (const char* path : {"m/k.mp3", "m/b/x.mp3", "m/b/a.mp3", "m/zz.mp3", "m/b/c/q.mp3",
                             "m/a.mp3", "m/y/w.mp3", "m/c.mp3", "m/y/v.mp3"}) {
        tree.file(path);
    }
    std::vector<std::string> expected;
    // The nine files were created in a shuffled order, and the walk gives the depth-first order
    // the search must match.
    walk_in_listing_order(tree.root() / "m", "D:\\m\\", expected);
    ASSERT_EQ(expected.size(), 9u);
    EXPECT_EQ(items_of(search("D:\\m\\")), expected);
}

TEST_F(SearchTest, MissingStartDirectoryGivesAnEmptyCollection) {
    tree.file("Music/a.mp3");
    const CollectionRef found = search("D:\\NoSuchFolder");
    // Even a missing start yields a collection, not null, and no directory is entered, so the pump
    // never runs.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Count(), 0);
    EXPECT_EQ(pump_passes, 0);
    EXPECT_EQ(search("Q:\\Music")->Count(), 0) << "a drive the table lacks";
}

TEST_F(SearchTest, ASecondSearchLeavesTheFirstResultAlone) {
    tree.file("One/a.mp3");
    tree.file("One/b.mp3");
    tree.file("Two/c.mp3");
    // Each search returns a new collection, so the second must not overwrite or extend the first.
    const CollectionRef first = search("D:\\One");
    const std::vector<std::string> first_items = items_of(first);
    const CollectionRef second = search("D:\\Two");
    EXPECT_NE(first, second);
    EXPECT_EQ(items_of(first), first_items);
    EXPECT_EQ(sorted(first_items), (std::vector<std::string>{"D:\\One\\a.mp3", "D:\\One\\b.mp3"}));
    EXPECT_EQ(items_of(second), std::vector<std::string>{"D:\\Two\\c.mp3"});
}

TEST_F(SearchTest, PassesOverUnreadableDirectoriesAndLinks) {
    tree.file("m/ok.mp3");
    tree.file("m/sub/deep.mp3");
    tree.file("m/locked/inside.mp3");
    // Directory links are not followed: loop leads back to the root, and self would nest without
    // end. The locked directory is skipped. Links named .mp3 are listed as files, even when they
    // dangle.
    tree.link("m/loop", "..");                // back to the tree's root
    tree.link("m/sub/self", "../sub");        // a directory that contains itself
    tree.link("m/linked.mp3", "ok.mp3");      // a link to a file is a file
    tree.link("m/dangling.mp3", "gone.mp3");  // as is a dangling one
    fs::permissions(tree.root() / "m/locked", fs::perms::none);
    const PermissionsEnforced as_a_user;
    EXPECT_EQ(sorted(items_of(search("D:\\m"))),
              sorted({"D:\\m\\ok.mp3", "D:\\m\\sub\\deep.mp3", "D:\\m\\linked.mp3",
                      "D:\\m\\dangling.mp3"}));
}

TEST_F(SearchTest, CancelFromAHandlerKeepsWhatWasFoundSoFar) {
    make_wide_tree("big", 60);
    std::vector<int> found_at_pass;
    // found_at_pass[k - 1] records the result count when pass k began, before that pass's
    // directory was searched.
    handler = [&] { found_at_pass.push_back(state.Results->Count()); };
    const std::vector<std::string> full = items_of(search("D:\\big"));
    ASSERT_EQ(full.size(), 120u);
    ASSERT_GT(found_at_pass.size(), 20u);

    constexpr int kCancelAtPass = 20;
    pump_passes = 0;
    handler = [&] {
        if (pump_passes == kCancelAtPass) CancelSearch(context);
    };
    const std::vector<std::string> cancelled = items_of(search("D:\\big"));
    // The cancel happens inside pass 20, so the kept results are those counted at the start of
    // pass 20, found_at_pass[19]. Nothing is added from that pass's directory or any later one.
    const auto so_far = static_cast<std::size_t>(found_at_pass[kCancelAtPass - 1]);
    ASSERT_GT(so_far, 0u);
    EXPECT_EQ(cancelled, std::vector<std::string>(full.begin(), full.begin() + so_far));
    EXPECT_EQ(pump_passes, kCancelAtPass) << "no directory entered after the cancel";
    EXPECT_FALSE(is_true(cancel_requested)) << "cleared when the host's search ends";

    handler = nullptr;
    EXPECT_EQ(items_of(search("D:\\big")), full) << "the next search runs in full";
}

TEST_F(SearchTest, CancelWithNoSearchRunningEmptiesTheNextSearchOnly) {
    make_wide_tree("m", 4);
    // With no search running, the cancel only sets the flag. The next search sees it at once,
    // returns empty without entering a directory and clears it. The one after finds 8: 4
    // directories with 2 matches each.
    CancelSearch(context);
    EXPECT_TRUE(is_true(cancel_requested));
    EXPECT_EQ(search("D:\\m")->Count(), 0);
    EXPECT_EQ(pump_passes, 0);
    EXPECT_FALSE(is_true(cancel_requested));
    EXPECT_EQ(search("D:\\m")->Count(), 8);
}

TEST_F(SearchTest, SearchStartedFromAHandlerJoinsTheRunningOne) {
    make_wide_tree("music", 6);
    tree.file("other/x.mp3");
    tree.file("other/in/y.mp3");
    const std::vector<std::string> music = items_of(search("D:\\music"));
    const std::vector<std::string> other = items_of(search("D:\\other"));
    ASSERT_EQ(music.size(), 12u);

    pump_passes = 0;
    std::size_t found_before_handler = 0;
    CollectionRef nested_result, all_drives_result;
    WideString nested_start = u"D:\\other\\";
    WideString without_backslash = u"D:\\other";
    // On pass 3 the handler starts three searches inside the running one. The first joins it and
    // returns the running collection. The second leaves its start unchanged. The empty start is
    // the all-drives form and gets a separate, empty collection.
    handler = [&] {
        if (pump_passes != 3) return;
        found_before_handler = static_cast<std::size_t>(state.Results->Count());
        nested_result = GetAllFiles(context, nested_start);
        GetAllFiles(context, without_backslash);
        WideString empty;
        all_drives_result = GetAllFiles(context, empty);
    };
    const CollectionRef running = search("D:\\music");

    // The joined finds are spliced in where the handler ran. For example, if 2 of music's 12 finds
    // came before pass 3, the expected list is those 2, then other's 2, then music's remaining 10.
    std::vector<std::string> expected(music.begin(), music.begin() + found_before_handler);
    expected.insert(expected.end(), other.begin(), other.end());
    expected.insert(expected.end(), music.begin() + found_before_handler, music.end());
    EXPECT_EQ(items_of(running), expected);
    EXPECT_EQ(nested_result, running) << "the nested search returns the running results";
    EXPECT_EQ(without_backslash, u"D:\\other") << "no backslash appended below depth 0";
    ASSERT_NE(all_drives_result, nullptr);
    EXPECT_NE(all_drives_result, running);
    EXPECT_EQ(all_drives_result->Count(), 0) << "the all-drives form is refused meanwhile";
    EXPECT_EQ(state.Depth, 0);
}

TEST_F(SearchTest, DeepTreeIsCutAtThePathLimit) {
    // 10,000 levels of "d"; built and removed through directory descriptors
    // because its host path is far beyond the host's path limit. In memory
    // when the host has a tmpfs at /dev/shm, to spare the disk 20,000 writes.
    constexpr int kLevels = 10000;
    std::error_code no_shm;
    // The error_code overload of is_directory reports a failure instead of throwing, so a host
    // without /dev/shm falls back to the temporary directory.
    const TempTree deep_tree(fs::is_directory("/dev/shm", no_shm) ? fs::path("/dev/shm")
                                                                  : fs::temp_directory_path());
    const DriveTableOverride deep_drive("D=" + deep_tree.root().string());
    // Each level is created and opened relative to the previous descriptor, so no call needs the
    // full path. fd always holds the deepest directory made so far.
    int fd = open(deep_tree.root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int level = 1; level <= kLevels; ++level) {
        ASSERT_EQ(mkdirat(fd, "d", 0755), 0);
        const int child = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        close(fd);
        ASSERT_GE(child, 0);
        fd = child;
        // MP3 files sit at depths 100, 200 and 10,000.
        if (level == 100 || level == 200 || level == kLevels) {
            close(openat(fd, "here.mp3", O_CREAT | O_WRONLY, 0644));
        }
    }
    const CollectionRef found = search("D:\\d");
    // The walk goes back up through ".." from the deepest level. At each level it removes
    // here.mp3, where there is one (a failed unlink is not checked), and then the emptied child
    // directory.
    for (int level = kLevels; level >= 1; --level) {
        unlinkat(fd, "here.mp3", 0);
        const int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = parent;
        ASSERT_EQ(unlinkat(fd, "d", AT_REMOVEDIR), 0);
    }
    close(fd);

    // The path "D:" plus 100 times "\\d" is 202 characters, and with "\\here.mp3" it is 211. At
    // depth 200 the directory alone is 402 characters, so only the level-100 file is expected.
    std::string level_100 = "D:";
    for (int level = 1; level <= 100; ++level) level_100 += "\\d";
    EXPECT_EQ(items_of(found), std::vector<std::string>{level_100 + "\\here.mp3"})
        << "found within the limit, nothing beyond it";
    EXPECT_EQ(state.Depth, 0);
}

// All drives: A: and B: are left out, the others follow in letter order, and
// drive C: is searched as "c:\".
struct DrivesCase {
    // letters lists the drives put into the table, in table order; roots lists the roots the
    // search must record, in search order.
    const char* letters;
    std::vector<std::string> roots;
};

class AllDrivesTest : public SearchTest, public testing::WithParamInterface<DrivesCase> {};

TEST_P(AllDrivesTest, SearchesEveryDriveButAAndBInLetterOrder) {
    std::string table;
    std::vector<std::string> expected;
    // Each letter gets its own directory with one MP3 at the top and one in sub. Its table entry
    // is joined with ';', as in "A=<tree>/drive-A;C=<tree>/drive-C".
    for (const char* letter = GetParam().letters; *letter != '\0'; ++letter) {
        const std::string dir = std::string("drive-") + *letter;
        tree.file(dir + "/" + *letter + "1.mp3");
        tree.file(dir + "/sub/" + *letter + "2.mp3");
        table +=
            std::string(table.empty() ? "" : ";") + *letter + "=" + (tree.root() / dir).string();
    }
    for (const std::string& root : GetParam().roots) {
        // For example, the root "c:\\" gives letter 'C', so the expected items are "c:\\C1.mp3"
        // and "c:\\sub\\C2.mp3".
        const char letter = static_cast<char>(std::toupper(root[0]));
        expected.push_back(root + letter + "1.mp3");
        expected.push_back(root + "sub\\" + letter + "2.mp3");
    }
    const DriveTableOverride these_drives(table);
    const CollectionRef found = search("");
    std::vector<std::string> items = items_of(found);
    // Within one drive the order is the host's; across drives, letter order.
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
        // Each drive yields exactly two items, so the pairs line up and sorting each pair removes
        // the host's order. In "c:\\C1.mp3" against "c:\\sub\\C2.mp3", 'C' (0x43) sorts before 's'
        // (0x73).
        if (items[i] > items[i + 1]) std::swap(items[i], items[i + 1]);
    }
    EXPECT_EQ(items, expected);
    std::vector<std::string> roots;
    for (const WideString& root : drive_roots) roots.push_back(narrow_utf8(root));
    // drive_roots holds the roots as the search recorded them.
    EXPECT_EQ(roots, GetParam().roots);
    EXPECT_NE(found, state.Results) << "a collection of its own";
}

INSTANTIATE_TEST_SUITE_P(Cases, AllDrivesTest,
                         testing::Values(DrivesCase{"ACDE", {"c:\\", "D:\\", "E:\\"}},
                                         DrivesCase{"ABC", {"c:\\"}}, DrivesCase{"BD", {"D:\\"}},
                                         DrivesCase{"DC", {"c:\\", "D:\\"}}));

TEST_F(SearchTest, AllDrivesWithNoDriveLeftFindsNothing) {
    tree.file("a/x.mp3");
    drive_roots = {u"D:\\"};  // from an earlier search
    const DriveTableOverride only_a("A=" + (tree.root() / "a").string());
    // With only A: in the table no drive remains, so nothing is searched and drive_roots keeps its
    // old contents.
    EXPECT_EQ(search("")->Count(), 0);
    EXPECT_EQ(drive_roots, std::vector<WideString>{u"D:\\"}) << "the earlier roots stay";
}

TEST_F(SearchTest, CancelDuringAllDrivesSkipsTheRemainingDrives) {
    make_wide_tree("c", 10);
    make_wide_tree("d", 10);
    const DriveTableOverride two_drives("C=" + (tree.root() / "c").string() +
                                        ";D=" + (tree.root() / "d").string());
    handler = [&] {
        // A cancel on pass 3 stops the search while it is still in C:, and D: is then skipped
        // entirely. Once the handler is cleared, a full run finds 40: 10 directories with 2
        // matches each, on two drives.
        if (pump_passes == 3) CancelSearch(context);
    };
    const std::vector<std::string> found = items_of(search(""));
    EXPECT_FALSE(found.empty());
    for (const std::string& item : found) EXPECT_TRUE(item.starts_with("c:\\")) << item;
    EXPECT_EQ(pump_passes, 3);
    EXPECT_FALSE(is_true(cancel_requested));
    handler = nullptr;
    EXPECT_EQ(search("")->Count(), 40);
}

}  // namespace
}  // namespace tunebrix::search
