// The eraser, and what every failure of a setter or the eraser leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/kernel/dos_attributes.h"
#include "platform/kernel/faulty_file_system.h"
#include "tags/tag_reader.h"
#include "tags/tag_writer.h"
#include "tests/unit/tags/tag_test_files.h"

namespace tunebrix::tags {
namespace {

using namespace tunebrix::tags::testing;
using Faults = kernel::FaultyFileSystem::Faults;

const std::string kUntagged = audio(5000);
// The same audio ending in a 128-byte tag with every text field filled, plus track and genre
// values.
const std::string kTagged = audio(5000) + raw_tag("Title", "Artist", "Album", "1999",
                                                  "A comment of 28 characters!!", 4, 0x11);
// Offset 3 skips the TAG marker. The 122 spaces cover title, artist and album (30 bytes each),
// year (4) and the 28-byte comment, leaving the last three bytes as they were.
const std::string kTaggedBlanked = with_tag_bytes(kTagged, 3, std::string(122, ' '));
// The marker starts 400 bytes before the end (3 + 125 + 272), outside the last 128 bytes, so it is
// no end tag.
const std::string kMarkerInAudio = audio(4600) + "TAG" + padded("Not a tag", 125) + audio(272);
// An APEv2 tag whose header's "TAG" sits where an end tag's marker would be.
const std::string kApeHeaderAtEndTagPlace =
    audio(5000) + ape_tag({{"Title", std::string(53, 'x')}});
// 872 bytes plus a 128-byte tag make 1000 bytes, a size both the eraser and the setter refuse.
const std::string k1000Bytes = audio(872) + raw_tag("Short", "", "", "", "");

// ---- Erasing -----------------------------------------------------------------

struct EraseCase {
    const char* name;
    std::string file;
    bool ok;
    std::string expected;
};

void PrintTo(const EraseCase& c, std::ostream* os) {
    *os << c.name;
}

class DeleteAllTagsTest : public ::testing::TestWithParam<EraseCase> {};

TEST_P(DeleteAllTagsTest, BlanksOnlyTheTextOfTheEndTag) {
    ScratchDir dir;
    const std::string path = dir.file("a.mp3");
    write_file(path, GetParam().file);
    // Untagged files and stray markers also return true. Only an end tag's text is ever blanked.
    EXPECT_EQ(DeleteAllTags(widen_utf8(path), kernel::real_file_system()), GetParam().ok);
    EXPECT_EQ(read_file(path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteAllTagsTest,
    ::testing::Values(EraseCase{"TaggedKeepsMarkerTrackAndGenre", kTagged, true, kTaggedBlanked},
                      EraseCase{"UntaggedUnchanged", kUntagged, true, kUntagged},
                      EraseCase{"MarkerInAudioUnchanged", kMarkerInAudio, true, kMarkerInAudio},
                      EraseCase{"ApeTagUnchanged", kApeHeaderAtEndTagPlace, true,
                                kApeHeaderAtEndTagPlace},
                      EraseCase{"File1000BytesRefused", k1000Bytes, false, k1000Bytes}),
    [](const auto& info) { return std::string(info.param.name); });

// After erasing, the tag is still found, but every field reads as empty.
TEST(DeleteAllTagsReadBack, TagStaysWithEveryFieldBlank) {
    ScratchDir dir;
    const std::string path = dir.file("a.mp3");
    write_file(path, kTagged);
    auto& fs = kernel::real_file_system();
    ASSERT_TRUE(DeleteAllTags(widen_utf8(path), fs));
    EXPECT_EQ(ReadTag(widen_utf8(path), fs),
              (TagFields{VariantBool::True, kNoInformation, kNoInformation, kNoInformation,
                         kNoInformation, kNoInformation}));
}

// ---- Failures ----------------------------------------------------------------

enum class Target { File, Missing, Directory };
enum class Operation { SetTitle, DeleteAll };

struct FailureCase {
    const char* name;
    Operation operation;
    Target target;
    std::string file;
    Faults faults;
    std::string expected;      // the file's bytes afterwards
    bool attributes_restored;  // false only where setting them back is the failure
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Each helper returns default Faults with one fault switched on. Call numbers count from 1.
Faults attributes_unreadable() {
    Faults f;
    f.fail_attributes = true;
    return f;
}
Faults set_attributes_fails(int call) {
    Faults f;
    f.fail_set_attributes_call = call;
    return f;
}
Faults open_for_writing_fails() {
    Faults f;
    f.fail_open_for_writing = true;
    return f;
}
Faults open_fails(int call) {
    Faults f;
    f.fail_open_call = call;
    return f;
}
Faults writes_fail() {
    Faults f;
    f.fail_writes = true;
    return f;
}
Faults disk_full_at(std::uint64_t capacity) {
    Faults f;
    f.disk_capacity = capacity;
    return f;
}

std::vector<FailureCase> failure_cases() {
    using enum Operation;
    using enum Target;
    // The file the setter leaves when only setting the attributes back fails: kTagged with a
    // 30-byte title of New.
    const std::string titled = with_tag_bytes(kTagged, 3, padded("New", 30));
    // An untagged file needs a 128-byte tag appended, 5128 bytes in all. Capacity 5050 allows a
    // partial append that is then cut back, and 5000 leaves no room. When the second open fails,
    // the blank tag appended after the first open stays. Call 2 of set_attributes is the one that
    // puts the old attributes back, so those cases keep the written bytes and have
    // attributes_restored false.
    std::vector<FailureCase> cases = {
        {"SetterFileAppendFailsPartWayIsCutBack", SetTitle, File, kUntagged, disk_full_at(5050),
         kUntagged, true},
        {"SetterDiskFullWithoutRoomForAByte", SetTitle, File, kUntagged, disk_full_at(5000),
         kUntagged, true},
        {"SetterSecondOpenFailsKeepsTheBlankTag", SetTitle, File, kUntagged, open_fails(2),
         kUntagged + blank_tag_bytes(), true},
        {"SetterFieldWriteFails", SetTitle, File, kTagged, writes_fail(), kTagged, true},
        {"SetterAttributesNotSetBack", SetTitle, File, kTagged, set_attributes_fails(2), titled,
         false},
        {"EraserWriteFails", DeleteAll, File, kTagged, writes_fail(), kTagged, true},
        {"EraserAttributesNotSetBack", DeleteAll, File, kTagged, set_attributes_fails(2),
         kTaggedBlanked, false},
    };
    // Failures both operations share, each leaving the file as it was.
    for (const Operation op : {SetTitle, DeleteAll}) {
        // The names depend on the operation so the generated test names stay unique.
        const bool setter = op == SetTitle;
        const std::vector<FailureCase> shared = {
            {setter ? "SetterMissingFile" : "EraserMissingFile", op, Missing, "", {}, "", true},
            {setter ? "SetterDirectory" : "EraserDirectory", op, Directory, "", {}, "", true},
            {setter ? "SetterFile1000Bytes" : "EraserFile1000Bytes",
             op,
             File,
             k1000Bytes,
             {},
             k1000Bytes,
             true},
            {setter ? "SetterAttributesUnreadable" : "EraserAttributesUnreadable", op, File,
             kTagged, attributes_unreadable(), kTagged, true},
            {setter ? "SetterNormalCannotBeSet" : "EraserNormalCannotBeSet", op, File, kTagged,
             set_attributes_fails(1), kTagged, true},
            {setter ? "SetterCannotOpenForWriting" : "EraserCannotOpenForWriting", op, File,
             kUntagged, open_for_writing_fails(), kUntagged, true},
        };
        cases.insert(cases.end(), shared.begin(), shared.end());
    }
    return cases;
}

class TagFailureTest : public ::testing::TestWithParam<FailureCase> {
  protected:
    bool run(const std::string& path) {
        if (GetParam().operation == Operation::SetTitle) {
            // Writes New into field 0, the title, and counts a zero return as success.
            return WriteTagField(0, u"New", widen_utf8(path), fs_) == 0;
        }
        return DeleteAllTags(widen_utf8(path), fs_);
    }

    ScratchDir dir_;
    kernel::FaultyFileSystem fs_{kernel::real_file_system()};
};

TEST_P(TagFailureTest, ReportsFailureAndLeavesTheFileAsDocumented) {
    const FailureCase& c = GetParam();
    std::string path = dir_.file("a.mp3");
    if (c.target == Target::Directory) {
        path = dir_.file("folder.mp3");
        std::filesystem::create_directory(path);
    } else if (c.target == Target::File) {
        write_file(path, c.file);
        // The file starts hidden and read-only, so the operation must clear both and then put them
        // back.
        set_dosattrib(path, "0x2");  // hidden
        ::chmod(path.c_str(), 0444);
    }
    const auto before = kernel::read_dos_attributes(path);
    // A missing target has no mode. The 0 is never compared because that case returns early.
    const mode_t mode_before = c.target == Target::Missing ? 0 : mode_of(path);
    fs_.faults = c.faults;

    // Every case here is a failure, so run must report false.
    EXPECT_FALSE(run(path));

    switch (c.target) {
        case Target::Missing:
            EXPECT_FALSE(std::filesystem::exists(path));
            // For a missing file, the failed attribute read is the only call made.
            EXPECT_EQ(fs_.log, std::vector<std::string>{"attributes failed"});
            return;
        case Target::Directory:
            EXPECT_TRUE(std::filesystem::is_directory(path));
            EXPECT_TRUE(std::filesystem::is_empty(path));
            break;
        case Target::File:
            EXPECT_EQ(read_file(path), c.expected);
            break;
    }
    // Every file opened was closed.
    const auto opens = std::count_if(fs_.log.begin(), fs_.log.end(), [](const std::string& line) {
        return line == "open read_write";
    });
    EXPECT_EQ(opens, std::count(fs_.log.begin(), fs_.log.end(), "close"));
    // Unreadable attributes stop the operation before any open or change.
    if (c.faults.fail_attributes) {
        EXPECT_EQ(fs_.log, std::vector<std::string>{"attributes failed"});
        return;
    }
    if (c.attributes_restored) {
        EXPECT_EQ(mode_of(path), mode_before);
        EXPECT_EQ(kernel::read_dos_attributes(path), before);
        // The last logged call restores the original attributes and is logged with their hex text.
        EXPECT_EQ(fs_.log.back(), "set_attributes " + kernel::format_dosattrib(*before));
    }
    if (c.faults.fail_set_attributes_call == 1) {
        // When clearing the attributes fails, the file is never opened for writing.
        EXPECT_EQ(std::count(fs_.log.begin(), fs_.log.end(), "open read_write"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TagFailureTest, ::testing::ValuesIn(failure_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tunebrix::tags
