// The kernel's file layer: attributes on host files, byte-positioned input and
// output, regular files only, and the fault-injecting wrapper's full disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/kernel/dos_attributes.h"
#include "platform/kernel/faulty_file_system.h"
#include "platform/kernel/file_system.h"
#include "tests/unit/tags/tag_test_files.h"

namespace tunebrix::kernel {
namespace {

using namespace tunebrix::tags::testing;
namespace fa = file_attribute;

// ---- Attributes ------------------------------------------------------------

struct ReadAttributesCase {
    // name is the test name. file_name, directory and mode build the entry. dosattrib, when
    // present, is stored on it as text. expected is the attribute bitmask the file system must
    // report.
    const char* name;
    const char* file_name;
    bool directory;
    mode_t mode;
    std::optional<std::string> dosattrib;
    std::uint32_t expected;
};

// Lets gtest print the case name instead of the struct's raw bytes.
void PrintTo(const ReadAttributesCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadAttributes : public ::testing::TestWithParam<ReadAttributesCase> {};

TEST_P(ReadAttributes, MapsModeNameAndStoredBits) {
    ScratchDir dir;
    const std::string path = dir.file(GetParam().file_name);
    if (GetParam().directory) {
        std::filesystem::create_directory(path);
    } else {
        write_file(path, "x");
    }
    // The stored value goes on before chmod, because some cases' modes take away the owner's write
    // bit.
    if (GetParam().dosattrib) set_dosattrib(path, *GetParam().dosattrib);
    ::chmod(path.c_str(), GetParam().mode);
    EXPECT_EQ(real_file_system().attributes(widen_utf8(path)), GetParam().expected);
}

// Read-only follows the owner's write bit alone: 0464 reads as read-only although the group may
// write. Stored text is hex after a 0x or 0X prefix, and anything after a NUL is ignored, so
// "0X24" gives system and archive. A name starting with a dot is hidden.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAttributes,
    ::testing::Values(
        ReadAttributesCase{"Plain", "a", false, 0644, std::nullopt, fa::kNormal},
        ReadAttributesCase{"NoOwnerWrite", "a", false, 0464, std::nullopt, fa::kReadOnly},
        ReadAttributesCase{"StoredHidden", "a", false, 0644, "0x2", fa::kHidden},
        ReadAttributesCase{"StoredHiddenArchive", "a", false, 0644, "0x22",
                           fa::kHidden | fa::kArchive},
        ReadAttributesCase{"StoredUpperCaseWithTrailingData", "a", false, 0644,
                           std::string("0X24\0\x01\x02", 7), fa::kSystem | fa::kArchive},
        // Read-only comes from the mode alone, whatever is stored.
        ReadAttributesCase{"StoredReadOnlyIgnored", "a", false, 0644, "0x1", fa::kNormal},
        ReadAttributesCase{"StoredGarbage", "a", false, 0644, "hidden", fa::kNormal},
        ReadAttributesCase{"DotName", ".a", false, 0644, std::nullopt, fa::kHidden},
        ReadAttributesCase{"DotNameReadOnlySystem", ".a", false, 0444, "0x4",
                           fa::kReadOnly | fa::kHidden | fa::kSystem},
        ReadAttributesCase{"Directory", "d", true, 0755, std::nullopt, fa::kDirectory},
        ReadAttributesCase{"HiddenReadOnlyDirectory", ".d", true, 0555, std::nullopt,
                           fa::kDirectory | fa::kHidden | fa::kReadOnly}),
    [](const auto& info) { return std::string(info.param.name); });

// Each value is set on a plain file and must read back unchanged.
class SetAttributes : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(SetAttributes, ReadsBackWhatWasSet) {
    ScratchDir dir;
    const std::string path = dir.file("a");
    write_file(path, "x");
    ASSERT_TRUE(real_file_system().set_attributes(widen_utf8(path), GetParam()));
    EXPECT_EQ(real_file_system().attributes(widen_utf8(path)), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Values, SetAttributes,
                         ::testing::Values(fa::kNormal, fa::kReadOnly, fa::kHidden, fa::kSystem,
                                           fa::kArchive,
                                           fa::kReadOnly | fa::kHidden | fa::kSystem |
                                               fa::kArchive));

TEST(SetAttributesRoundTrip, NormalThenNotedRestoresModeAndStoredValue) {
    ScratchDir dir;
    const std::string path = dir.file("a");
    write_file(path, "x");
    // 0x122 is hidden (0x2) plus archive (0x20) plus the foreign 0x100. Mode 0460 leaves the owner
    // without write, so the file also reads as read-only.
    set_dosattrib(path, "0x122");  // 0x100 is not ours and must stay
    ::chmod(path.c_str(), 0460);
    auto& fs = real_file_system();
    const auto noted = fs.attributes(widen_utf8(path));
    ASSERT_EQ(noted, fa::kReadOnly | fa::kHidden | fa::kArchive);

    // Setting normal adds only the owner's write bit, so 0460 becomes 0660. It also clears our
    // bits from the stored value but keeps 0x100.
    ASSERT_TRUE(fs.set_attributes(widen_utf8(path), fa::kNormal));
    EXPECT_EQ(mode_of(path), 0660u);  // the owner may write again
    EXPECT_EQ(dosattrib(path), "0x100");
    EXPECT_EQ(fs.attributes(widen_utf8(path)), fa::kNormal);

    // Setting the noted bits again removes the owner's write bit and stores 0x22 merged with
    // 0x100.
    ASSERT_TRUE(fs.set_attributes(widen_utf8(path), *noted));
    EXPECT_EQ(mode_of(path), 0460u);
    EXPECT_EQ(dosattrib(path), "0x122");
}

TEST(SetAttributesRoundTrip, NormalRemovesTheStoredValueAndRestoringAddsNone) {
    ScratchDir dir;
    const std::string plain = dir.file("a");
    const std::string dotted = dir.file(".b");
    write_file(plain, "x");
    write_file(dotted, "x");
    set_dosattrib(plain, "0x2");
    auto& fs = real_file_system();
    // With no foreign bits left, setting normal removes the stored value rather than storing zero.
    ASSERT_TRUE(fs.set_attributes(widen_utf8(plain), fa::kNormal));
    EXPECT_EQ(dosattrib(plain), std::nullopt);
    // A dot name is hidden by its name; restoring that does not store a bit.
    ASSERT_TRUE(fs.set_attributes(widen_utf8(dotted), fa::kNormal));
    ASSERT_TRUE(fs.set_attributes(widen_utf8(dotted), fa::kHidden));
    EXPECT_EQ(dosattrib(dotted), std::nullopt);
    EXPECT_EQ(fs.attributes(widen_utf8(dotted)), fa::kHidden);
}

TEST(Attributes, MissingFileHasNone) {
    ScratchDir dir;
    const WideString path = widen_utf8(dir.file("none"));
    EXPECT_EQ(real_file_system().attributes(path), std::nullopt);
    // A missing file yields no attributes, and setting them fails without creating the file.
    EXPECT_FALSE(real_file_system().set_attributes(path, fa::kNormal));
    EXPECT_FALSE(std::filesystem::exists(dir.file("none")));
}

struct DosattribText {
    std::string text;
    std::uint32_t bits;
};

void PrintTo(const DosattribText& c, std::ostream* os) {
    *os << "\"" << c.text.c_str() << "\"";
}

class DosattribParse : public ::testing::TestWithParam<DosattribText> {};

TEST_P(DosattribParse, ReadsHexText) {
    EXPECT_EQ(parse_dosattrib(GetParam().text), GetParam().bits);
}

// Only 0x or 0X followed by hex digits parses, and text after a NUL is ignored. A bare prefix, a
// missing prefix, a non-hex digit or empty text each give 0.
INSTANTIATE_TEST_SUITE_P(Texts, DosattribParse,
                         ::testing::Values(DosattribText{"0x22", 0x22}, DosattribText{"0x0", 0},
                                           DosattribText{"0XaF", 0xAF},
                                           DosattribText{std::string("0x20\0", 5), 0x20},
                                           DosattribText{"0x", 0}, DosattribText{"22", 0},
                                           DosattribText{"0x2g", 0}, DosattribText{"", 0}));

// Output is lower-case hex with a 0x prefix, which parse_dosattrib reads back unchanged.
TEST(DosattribFormat, WritesLowerCaseHex) {
    EXPECT_EQ(format_dosattrib(0x22), "0x22");
    EXPECT_EQ(format_dosattrib(0x80), "0x80");
    EXPECT_EQ(parse_dosattrib(format_dosattrib(0x27)), 0x27u);
}

// ---- Files ---------------------------------------------------------------------

TEST(OpenFile, ReadsWritesAndTruncatesAtOffsets) {
    ScratchDir dir;
    const std::string path = dir.file("f.bin");
    write_file(path, "0123456789");
    {
        const auto file = real_file_system().open(widen_utf8(path), FileAccess::ReadWrite);
        EXPECT_EQ(file->length(), 10u);
        EXPECT_EQ(file->read_at(3, 4), "3456");
        // Bytes 8 and 9 are overwritten and two more are appended, so the length goes from 10 to
        // 12.
        file->write_at(8, "abcd");  // over the end: the file grows
        EXPECT_EQ(file->length(), 12u);
        // Offset 10 with length 3 needs bytes 10 to 12, but only 10 and 11 exist. A short read
        // throws instead of returning fewer bytes.
        EXPECT_THROW(file->read_at(10, 3), FileError);
        // Cutting to 9 keeps "01234567" plus the first written byte "a". The file closes at the
        // end of the block, before it is read back.
        file->truncate(9);
    }
    EXPECT_EQ(read_file(path), "01234567a");
}

TEST(OpenFile, ReadAccessCannotWrite) {
    ScratchDir dir;
    const std::string path = dir.file("f.bin");
    write_file(path, "0123");
    const auto file = real_file_system().open(widen_utf8(path), FileAccess::Read);
    EXPECT_THROW(file->write_at(0, "x"), FileError);
    EXPECT_EQ(read_file(path), "0123");
}

TEST(OpenFile, OnlyRegularFilesOpen) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("d"));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    write_file(dir.file("target"), "data");
    std::filesystem::create_symlink(dir.file("target"), dir.file("link"));
    auto& fs = real_file_system();
    // Every check runs for both access modes, so read-only opens must refuse the same kinds of
    // entry.
    for (const FileAccess access : {FileAccess::Read, FileAccess::ReadWrite}) {
        try {
            fs.open(widen_utf8(dir.file("missing")), access);
            ADD_FAILURE() << "a missing file opened";
        } catch (const FileError& e) {
            EXPECT_EQ(e.error_number(), ENOENT);
        }
        try {
            fs.open(widen_utf8(dir.file("d")), access);
            ADD_FAILURE() << "a directory opened";
        } catch (const FileError& e) {
            EXPECT_EQ(e.error_number(), EISDIR);
        }
        // Refused at once, without waiting for a writer.
        EXPECT_THROW(fs.open(widen_utf8(dir.file("fifo")), access), FileError);
        // A symlink to a regular file is followed and opens as that file.
        EXPECT_EQ(fs.open(widen_utf8(dir.file("link")), access)->read_at(0, 4), "data");
    }
}

TEST(OpenFile, WindowsStylePathsAndCodePageNames) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("Music"));
    write_file(dir.file("Music/Caf\xC3\xA9.mp3"), "cafe");  // the host's UTF-8 name
    ::setenv("TUNEBRIX_DRIVES", ("C=/;D=" + dir.path()).c_str(), 1);
    auto& fs = real_file_system();
    EXPECT_EQ(fs.open(u"D:\\Music\\Caf\u00E9.mp3", FileAccess::Read)->read_at(0, 4), "cafe");
    // Forward slashes and a lower-case drive letter reach the same file. The UTF-16 name is
    // matched against the host's UTF-8 name.
    EXPECT_EQ(fs.open(u"d:/Music/Caf\u00E9.mp3", FileAccess::Read)->read_at(0, 4), "cafe");
    EXPECT_EQ(fs.attributes(u"D:\\Music"), fa::kDirectory);
    // Q is not in the table, so opening throws and attributes report none.
    EXPECT_THROW(fs.open(u"Q:\\Music\\Caf\u00E9.mp3", FileAccess::Read), FileError);
    EXPECT_EQ(fs.attributes(u"Q:\\Music"), std::nullopt);
    ::unsetenv("TUNEBRIX_DRIVES");
}

// ---- The fault-injecting wrapper -------------------------------------------------

TEST(FaultyFileSystem, FullDiskWritesWhatFitsThenFails) {
    ScratchDir dir;
    const std::string path = dir.file("f.bin");
    write_file(path, std::string(100, 'a'));
    FaultyFileSystem fs(real_file_system());
    // The capacity caps the file's size, so a write within the current length needs no room.
    fs.faults.disk_capacity = 110;
    const auto file = fs.open(widen_utf8(path), FileAccess::ReadWrite);
    file->write_at(0, std::string(100, 'b'));  // no growth: fits
    try {
        // Writing 20 bytes at offset 100 would reach 120 bytes. The 10 that fit are written, then
        // ENOSPC is reported.
        file->write_at(100, std::string(20, 'c'));
        ADD_FAILURE() << "the write past the capacity succeeded";
    } catch (const FileError& e) {
        EXPECT_EQ(e.error_number(), ENOSPC);
    }
    EXPECT_EQ(read_file(path), std::string(100, 'b') + std::string(10, 'c'));
}

}  // namespace
}  // namespace tunebrix::kernel
