/*
 * Checks the directory search functions against real files in a temporary tree that a drive-table
 * override maps to D:. The checks cover the attributes reported at both info levels, the listing
 * order, case-insensitive patterns, name conversion through the system code page, and the failures
 * that must give no handle. The list helper drives the full FindFirstFileExA, FindNextFileA and
 * FindClose cycle. Every listing test therefore also checks that an ended search stays ended and
 * that its handle closes. GetLogicalDriveStringsA is checked against a drive table set by the
 * override alone.
 */
#include "platform/kernel/find_files.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/automation/code_page.h"
#include "platform/kernel/drives.h"
#include "tests/unit/search/temp_tree.h"

namespace tunebrix::kernel {
namespace {

using testing_support::DriveTableOverride;
using testing_support::PermissionsEnforced;
using testing_support::TempTree;

// Every entry a search lists, in order, with its attributes.
std::vector<std::pair<std::string, std::uint32_t>> list(
    const std::string& path, FindInfoLevel level = FindInfoLevel::Standard) {
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    WIN32_FIND_DATAA data;
    const FindHandle handle = FindFirstFileExA(path.c_str(), level, &data);
    // A pattern with no match or a directory that cannot be listed gives no handle, so the list
    // comes back empty. The tests below read an empty list as "no handle".
    if (handle == INVALID_FIND_HANDLE) return entries;
    do {
        entries.emplace_back(data.cFileName, data.dwFileAttributes);
    } while (FindNextFileA(handle, &data) != 0);
    // The loop ended on a zero from FindNextFileA. One more call must return zero again rather
    // than restart the listing.
    EXPECT_EQ(FindNextFileA(handle, &data), 0) << "a finished search stays finished";
    EXPECT_NE(FindClose(handle), 0);
    return entries;
}

std::vector<std::string> names_of(const std::vector<std::pair<std::string, std::uint32_t>>& list) {
    std::vector<std::string> names;
    for (const auto& [name, attributes] : list) names.push_back(name);
    return names;
}

void set_dos_attributes(const std::filesystem::path& path, const std::string& text) {
    // Writes the attribute text into user.DOSATTRIB. The expectations below show the search
    // reading DOS flags from it, and the test fails if the file system refuses the write.
    ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", text.data(), text.size(), 0), 0);
}

class FindFilesTest : public testing::Test {
  protected:
    TempTree tree;
    // C: maps to the host root and D: to the temporary tree, so "D:\\" paths land inside the tree.
    DriveTableOverride drives{"C=/;D=" + tree.root().string()};
};

TEST_F(FindFilesTest, ReportsAttributesAtBothLevels) {
    const auto probe = tree.file("probe");
    // A probe attribute is set first. If the file system keeps no user attributes, the DOSATTRIB
    // cases cannot be built and the test is skipped. The probe is then removed so that it is not
    // listed.
    if (setxattr(probe.c_str(), "user.probe", "1", 1, 0) != 0 && errno == ENOTSUP) {
        GTEST_SKIP() << "the temporary directory's file system keeps no user attributes";
    }
    std::filesystem::remove(probe);
    tree.file("plain.mp3");
    tree.directory("folder");
    tree.file(".dotted");
    std::filesystem::permissions(tree.file("readonly.txt"), std::filesystem::perms::owner_read);
    // The table below pairs "0x2" with hidden, "0x4" with system and "0x22" with archive plus
    // hidden. Text that is not a number leaves the file normal.
    set_dos_attributes(tree.file("hidden.txt"), "0x2");
    set_dos_attributes(tree.file("system.txt"), "0x4");
    set_dos_attributes(tree.file("archive-hidden.txt"), "0x22");
    set_dos_attributes(tree.file("not-text.txt"), "garbage");
    tree.link("to-folder", "folder");
    tree.link("to-file", "plain.mp3");
    tree.link("dangling", "nowhere");

    struct Expected {
        std::uint32_t standard;
        std::uint32_t directory_tree;
    };
    constexpr std::uint32_t kDir = FILE_ATTRIBUTE_DIRECTORY, kLink = FILE_ATTRIBUTE_REPARSE_POINT,
                            kHidden = FILE_ATTRIBUTE_HIDDEN;
    // At Standard level the DOS bits, the read-only permission and the leading dot all show, and a
    // plain file reads FILE_ATTRIBUTE_NORMAL. At DirectoryTree level only the directory, link and
    // dot-hidden flags remain, and a plain file reads 0. Links carry the reparse flag, plus the
    // directory flag when they point at a directory. A dangling link is still listed.
    const std::map<std::string, Expected> expected = {
        {".", {kDir, kDir}},
        {"..", {kDir, kDir}},
        {"plain.mp3", {FILE_ATTRIBUTE_NORMAL, 0}},
        {"folder", {kDir, kDir}},
        {".dotted", {kHidden, kHidden}},
        {"readonly.txt", {FILE_ATTRIBUTE_READONLY, 0}},
        {"hidden.txt", {kHidden, 0}},
        {"system.txt", {FILE_ATTRIBUTE_SYSTEM, 0}},
        {"archive-hidden.txt", {FILE_ATTRIBUTE_ARCHIVE | kHidden, 0}},
        {"not-text.txt", {FILE_ATTRIBUTE_NORMAL, 0}},
        {"to-folder", {kDir | kLink, kDir | kLink}},
        {"to-file", {kLink, kLink}},
        {"dangling", {kLink, kLink}},
    };
    for (const FindInfoLevel level : {FindInfoLevel::Standard, FindInfoLevel::DirectoryTree}) {
        const auto entries = list("D:\\*.*", level);
        // Each listed name must be in the table, so an equal count means no entry is missing.
        ASSERT_EQ(entries.size(), expected.size());
        for (const auto& [name, attributes] : entries) {
            ASSERT_TRUE(expected.contains(name)) << name;
            const Expected& want = expected.at(name);
            EXPECT_EQ(attributes,
                      level == FindInfoLevel::Standard ? want.standard : want.directory_tree)
                << name;
        }
    }
}

TEST_F(FindFilesTest, ListsInTheHostsOrder) {
    for (const char* name : {"k.mp3", "b", "zz", "a.MP3", "m.txt", "c"}) tree.file(name);
    // The host order is read straight from readdir, "." and ".." included, so the search must
    // neither sort nor filter.
    std::vector<std::string> host_order;
    DIR* dir = opendir(tree.root().c_str());
    ASSERT_NE(dir, nullptr);
    while (const dirent* entry = readdir(dir)) host_order.emplace_back(entry->d_name);
    closedir(dir);
    EXPECT_EQ(names_of(list("D:\\*.*")), host_order);
    // A lower-case drive letter with forward slashes must give the same listing.
    EXPECT_EQ(names_of(list("d:/*.*")), host_order) << "\"/\" separates too";
}

TEST_F(FindFilesTest, MatchesPatternsIgnoringCase) {
    for (const char* name : {"One.MP3", "two.mp3", "three.mp3.bak", "four.txt", "Five"}) {
        tree.file(name);
    }
    auto sorted = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(sorted(names_of(list("D:\\*.mp3"))),
              (std::vector<std::string>{"One.MP3", "two.mp3"}));
    EXPECT_EQ(names_of(list("D:\\TWO.MP3")), std::vector<std::string>{"two.mp3"});
    // "*." keeps only names with no extension. The entries "." and ".." pass as well, so Five
    // comes back with the two dot entries.
    EXPECT_EQ(sorted(names_of(list("D:\\*."))), (std::vector<std::string>{".", "..", "Five"}));
    EXPECT_TRUE(list("D:\\*.wav").empty()) << "nothing matches: no handle";
}

// Names are UTF-8 by default: every name on disk comes back as its bytes,
// stray ones (not UTF-8) included, and is found again by those bytes. CTest
// runs this once more with TUNEBRIX_CODEPAGE=1252, where a name the code page
// cannot represent comes back with "?" in its place.
TEST_F(FindFilesTest, ConvertsNamesThroughTheCodePage) {
    // This creates a directory named "café" holding inner.mp3, which is why the later searches go
    // below it.
    tree.file("caf\u00e9/inner.mp3");
    tree.file("\u65e5.mp3");
    tree.file("old\xe9.mp3");  // Latin-1 bytes from an old disk
    auto names = names_of(list("D:\\*.mp3"));
    std::sort(names.begin(), names.end());
    const auto all = names_of(list("D:\\*.*"));
    if (CodePage::system().is_utf8()) {
        // Sorted by bytes, "old\xe9.mp3" comes first because 'o' (0x6f) is below the lead byte
        // 0xe6 of the other name.
        EXPECT_EQ(names, (std::vector<std::string>{"old\xe9.mp3", "\xe6\x97\xa5.mp3"}));
        EXPECT_EQ(names_of(list("D:\\caf\xc3\xa9\\*.mp3")), std::vector<std::string>{"inner.mp3"});
        EXPECT_EQ(names_of(list("D:\\old\xe9.mp3")), std::vector<std::string>{"old\xe9.mp3"});
        EXPECT_EQ(names_of(list("D:\\\xe6\x97\xa5.MP3")),
                  std::vector<std::string>{"\xe6\x97\xa5.mp3"});
        EXPECT_NE(std::find(all.begin(), all.end(), "caf\xc3\xa9"), all.end());
    } else {
        // Under 1252 the é of the UTF-8 name "café" comes back as the single byte \xe9. The CJK
        // character and the stray byte cannot be represented and become "?". After sorting, "?"
        // (0x3f) precedes "old".
        ASSERT_EQ(CodePage::system().number(), 1252u);
        EXPECT_EQ(names, (std::vector<std::string>{"?.mp3", "old?.mp3"})) << "unrepresentable";
        EXPECT_EQ(names_of(list("D:\\caf\xe9\\*.mp3")), std::vector<std::string>{"inner.mp3"});
        EXPECT_NE(std::find(all.begin(), all.end(), "caf\xe9"), all.end());
    }
}

TEST_F(FindFilesTest, GivesNoHandleWhenTheDirectoryCannotBeListed) {
    tree.file("file.mp3");
    // "D:\\" is 3 bytes, then 252 letters, then "\\*.*" is 4 bytes: 259 in all. With 253 letters
    // the path is 260, one past the limit, so that search must fail although the directory exists.
    const std::string exactly_259 = "D:\\" + std::string(252, 'a') + "\\*.*";
    const std::string exactly_260 = "D:\\" + std::string(253, 'b') + "\\*.*";
    tree.file(std::string(252, 'a') + "/x");
    tree.file(std::string(253, 'b') + "/x");
    ASSERT_EQ(exactly_259.size(), 259u);
    EXPECT_FALSE(list(exactly_259).empty()) << "259 bytes are within the limit";

    const std::filesystem::path locked = tree.directory("locked");
    tree.file("locked/inside.mp3");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const PermissionsEnforced as_a_user;

    for (const std::string& path :
         {std::string("D:\\missing\\*.*"), std::string("D:\\file.mp3\\*.*"), std::string("Q:\\*.*"),
          exactly_260, std::string("D:\\locked\\*.*")}) {
        WIN32_FIND_DATAA data;
        EXPECT_EQ(FindFirstFileA(path.c_str(), &data), INVALID_FIND_HANDLE) << path;
    }
    // Closing the invalid handle fails and returns zero.
    EXPECT_EQ(FindClose(INVALID_FIND_HANDLE), 0);
}

TEST_F(FindFilesTest, LeavesThePseudoFileSystemsOut) {
    struct stat root_stat, proc_stat;
    ASSERT_EQ(stat("/", &root_stat), 0);
    // A /proc/self on the same device as / means no separate proc file system is mounted, so there
    // is nothing to leave out.
    if (stat("/proc/self", &proc_stat) != 0 || proc_stat.st_dev == root_stat.st_dev) {
        GTEST_SKIP() << "no proc file system mounted at /proc";
    }
    // The C: root must show tmp but not proc. proc cannot be searched either, whether through a
    // drive path or a host path.
    const auto root = names_of(list("C:\\*.*", FindInfoLevel::DirectoryTree));
    EXPECT_NE(std::find(root.begin(), root.end(), "tmp"), root.end());
    EXPECT_EQ(std::find(root.begin(), root.end(), "proc"), root.end());
    EXPECT_TRUE(list("C:\\proc\\*.*").empty());
    EXPECT_TRUE(list("/proc/self/*.*").empty()) << "host paths too";
}

TEST(GetLogicalDriveStrings, ListsTheDriveTableInLetterOrder) {
    const DriveTableOverride drives("D=/tmp;a=/;C=/");
    char buffer[20];
    std::fill(std::begin(buffer), std::end(buffer), ' ');
    EXPECT_EQ(GetLogicalDriveStringsA(sizeof buffer, buffer), 12u);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("A:\\\0C:\\\0D:\\\0\0       ", 20));

    std::fill(std::begin(buffer), std::end(buffer), ' ');
    // The list plus its final NUL needs 13 characters and does not fit in 12. So 13 is returned
    // and nothing is written.
    EXPECT_EQ(GetLogicalDriveStringsA(12, buffer), 13u) << "too small: the size needed";
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(20, ' '));
}

}  // namespace
}  // namespace tunebrix::kernel
