/*
 * Checks how host_path_from_wide turns Windows-style UTF-16 paths into host paths through a
 * DriveTable parsed from a list of letter=directory entries, and how that parse orders and filters
 * its entries.
 */
#include "platform/kernel/host_path.h"

#include <gtest/gtest.h>

namespace tunebrix::kernel {
namespace {

struct PathCase {
    const char16_t* windows;
    const char* host;  // nullptr: not addressable
};

class HostPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(HostPathTest, MapsThroughTheDriveTable) {
    // Letters match in either case, and E's trailing slash is not doubled: E:\f gives /srv/e/f.
    // Repeated separators collapse, a bare D: maps to the directory itself, paths without a letter
    // only get backslashes turned into slashes, Z has no entry so it yields nothing, and é comes
    // out as its UTF-8 bytes.
    const DriveTable drives = DriveTable::parse("C=/;d=/media/usb;E=/srv/e/");
    const auto mapped = host_path_from_wide(GetParam().windows, drives);
    if (GetParam().host == nullptr) {
        EXPECT_FALSE(mapped.has_value());
    } else {
        ASSERT_TRUE(mapped.has_value());
        EXPECT_EQ(*mapped, GetParam().host);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostPathTest,
    testing::Values(PathCase{u"C:\\Music\\a.mp3", "/Music/a.mp3"},
                    PathCase{u"c:/Music/a.mp3", "/Music/a.mp3"}, PathCase{u"C:\\", "/"},
                    PathCase{u"D:\\x\\", "/media/usb/x/"}, PathCase{u"d:\\\\x", "/media/usb/x"},
                    PathCase{u"E:\\f", "/srv/e/f"}, PathCase{u"D:", "/media/usb"},
                    PathCase{u"Z:\\x", nullptr}, PathCase{u"/tmp/a\\b.mp3", "/tmp/a/b.mp3"},
                    PathCase{u"rel\\a.mp3", "rel/a.mp3"},
                    PathCase{u"C:\\Caf\u00e9", "/Caf\xc3\xa9"}));

TEST(DriveTable, LettersInOrderAndBadEntriesSkipped) {
    // bogus has no '=' and 1 is not a letter, so both are dropped; the rest come back uppercased
    // and sorted.
    const DriveTable drives = DriveTable::parse("e=/e;C=/;bogus;1=/x;D=/d");
    EXPECT_EQ(drives.letters(), "CDE");
}

}  // namespace
}  // namespace tunebrix::kernel
