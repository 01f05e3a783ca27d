/*
 * Tests ReadTag, which reads ID3v1 fields near the end of a file into a TagFields record of
 * has_tag plus five text fields. Parameterized cases build file bytes from audio filler, raw tags
 * and APEv2 tags, then compare the decoded record under code page 1252. Separate tests cover a
 * UTF-8 code page, drive-letter paths through TUNEBRIX_DRIVES, and failures through
 * FaultyFileSystem, whose log shows which calls ReadTag made.
 */
#include "tags/tag_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/kernel/faulty_file_system.h"
#include "tests/unit/tags/tag_test_files.h"

namespace tunebrix::tags {
namespace {

using namespace tunebrix::tags::testing;

// A record marked as tagged, holding the given texts.
TagFields tagged(WideString title, WideString interpret, WideString album, WideString year,
                 WideString comment) {
    return TagFields{VariantBool::True, std::move(title), std::move(interpret),
                     std::move(album),  std::move(year),  std::move(comment)};
}

// Not tagged: has_tag is False and every text is kNoInformation.
TagFields untagged() {
    return TagFields{VariantBool::False, kNoInformation, kNoInformation,
                     kNoInformation,     kNoInformation, kNoInformation};
}

// A tag was found, but every field decodes to nothing.
TagFields all_blank() {
    TagFields fields = untagged();
    fields.has_tag = VariantBool::True;
    return fields;
}

const std::string kFullTag = raw_tag("Title", "Artist", "Album", "1999", "Comment", 3, 17);
const TagFields kFullFields = tagged(u"Title", u"Artist", u"Album", u"1999", u"Comment");
const std::string kApeTag = ape_tag({{"Title", "Evening"}, {"REPLAYGAIN_TRACK_GAIN", "-6.20 dB"}});

struct ReadCase {
    const char* name;
    std::string file;
    TagFields expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

// As the cases show, the search window is the 1000 bytes starting 1001 bytes before the end. The
// file's last byte is therefore never scanned, and files of 1000 bytes or fewer read as untagged.
// A marker anywhere in the window counts, but a tag that ends the file wins over an earlier
// marker. The "TAG" inside APETAGEX is not taken as a marker.
std::vector<ReadCase> read_cases() {
    // A tag that does not end the file: a marker at window index 401, 600
    // bytes before the end, then more audio.
    const std::string inner_tag = raw_tag("Inner", "In artist", "In album", "2001", "In comment");
    // 3 + 30 + 17 + 1 makes 51 bytes, so the marker sits at window index 1001 - 51 = 950, and the
    // artist's 17 bytes end at the window's edge.
    const std::string late_marker = "TAG" + padded("Late title", 30) + "0123456789abcdefg" + "h";

    // Trailing spaces are trimmed, but leading spaces, inner spaces and NUL bytes are kept. A
    // field of only spaces becomes kNoInformation. The comment is read as 28 bytes even when all
    // 30 hold text. A marker ending on the file's last byte lies partly outside the window.
    return {
        {"EndTag", audio(5000) + kFullTag, kFullFields},
        {"BlankTag", audio(5000) + blank_tag_bytes(), all_blank()},
        {"TitleOfSpaces", audio(5000) + raw_tag("", "Artist", "Album", "1999", "Comment"),
         tagged(kNoInformation, u"Artist", u"Album", u"1999", u"Comment")},
        {"LeadingSpacesKeptTrailingTrimmed",
         audio(5000) + raw_tag("  Word", " A ", "Al  bum", " 99", "x"),
         tagged(u"  Word", u" A", u"Al  bum", u" 99", u"x")},
        {"NulBytesKept",
         audio(5000) + "TAG" + std::string(30, '\0') + padded("Name", 30, '\0') +
             padded("Album", 30) + "1999" + padded("Comment", 28) + std::string("\0\0\xFF", 3),
         tagged(WideString(30, u'\0'), u"Name" + WideString(26, u'\0'), u"Album", u"1999",
                u"Comment")},
        {"ThirtyCharacterComment",
         audio(5000) + "TAG" + padded("T", 30) + padded("A", 30) + padded("B", 30) + "2000" +
             "abcdefghijklmnopqrstuvwxyz1234" + "\x05",
         tagged(u"T", u"A", u"B", u"2000", u"abcdefghijklmnopqrstuvwxyz12")},
        {"WindowsCodePageBytes", audio(5000) + raw_tag("Caf\xE9 \x80", "\xC4rger", "", "", ""),
         tagged(u"Caf\u00E9 \u20AC", u"\u00C4rger", kNoInformation, kNoInformation,
                kNoInformation)},
        {"NoMarker", audio(5000), untagged()},
        {"MarkerInLastThreeBytes", audio(5000) + "TAG", untagged()},
        {"EndTagWinsOverMarkerInAudio",
         audio(4800) + "TAG" + padded("Bogus", 60) + audio(140) + kFullTag, kFullFields},
        {"MarkerInAudioWithoutEndTag", audio(4400) + inner_tag + audio(472),
         tagged(u"Inner", u"In artist", u"In album", u"2001", u"In comment")},
        // Marker at window index 950: the artist is cut at the window's end
        // (the file's last byte, "h", is outside), the later fields are missing.
        {"FieldsCutAtWindowEnd", audio(3000) + late_marker,
         tagged(u"Late title", u"0123456789abcdefg", kNoInformation, kNoInformation,
                kNoInformation)},
        {"MarkerAtWindowIndex997", audio(3000) + "TAGx", all_blank()},
        // An APEv2 tag ends many files; the "TAG" in its "APETAGEX" is no tag.
        {"ApeTagOnly", audio(5000) + kApeTag, untagged()},
        {"ApeTagThenId3v1", audio(5000) + kApeTag + kFullTag, kFullFields},
        {"Id3v1InAudioBeforeApeTag", audio(4400) + inner_tag + audio(300) + kApeTag,
         tagged(u"Inner", u"In artist", u"In album", u"2001", u"In comment")},
        // An APE tag of 131 bytes puts the "TAG" of its header where an end
        // tag's marker would be.
        {"ApeHeaderWhereAnEndTagWouldStart",
         audio(5000) + ape_tag({{"Title", std::string(53, 'x')}}), untagged()},
        // "APE" is the last three bytes before the window, "TAGEX" opens it.
        {"ApeMarkerAcrossWindowStart", audio(2000) + "APETAGEX" + audio(996), untagged()},
        {"File1001BytesEndTag", audio(873) + kFullTag, kFullFields},
        {"File1001BytesMarkerAtFirstByte", kFullTag + audio(873), kFullFields},
        {"File1000BytesReadsUntagged", audio(872) + kFullTag, untagged()},
        {"TagAloneReadsUntagged", kFullTag, untagged()},
        {"EmptyFileReadsUntagged", "", untagged()},
    };
}

class ReadTagTest : public ::testing::TestWithParam<ReadCase> {
  protected:
    ScratchDir dir_;
};

TEST_P(ReadTagTest, ReadsTheFields) {
    const std::string path = dir_.file("a.mp3");
    write_file(path, GetParam().file);
    // Code page 1252 is passed explicitly, and the WindowsCodePageBytes case depends on it.
    EXPECT_EQ(ReadTag(widen_utf8(path), kernel::real_file_system(), CodePage(1252)),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadTagTest, ::testing::ValuesIn(read_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadTagCodePage, Utf8FieldsDecodeByCharacter) {
    ScratchDir dir;
    const std::string path = dir.file("a.mp3");
    // The artist ends in the first byte of a two-byte character, as a tool
    // that cuts by bytes leaves it.
    write_file(path, audio(2000) + raw_tag("Gr\xC3\xBC\xC3\x9F"
                                           "e",
                                           "abc\xC3", "", "", ""));
    // Code page 65001 decodes UTF-8 by character, so the lone lead byte at the end of the artist
    // becomes U+FFFD.
    const TagFields fields = ReadTag(widen_utf8(path), kernel::real_file_system(), CodePage(65001));
    EXPECT_EQ(fields.title, u"Gr\u00FC\u00DFe");
    EXPECT_EQ(fields.interpret, u"abc\uFFFD");
}

TEST(ReadTagPath, WindowsStylePathGoesThroughTheDriveTable) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("Music"));
    write_file(dir.file("Music/a.mp3"), audio(2000) + kFullTag);
    ::setenv("TUNEBRIX_DRIVES", ("C=/;M=" + dir.path()).c_str(), 1);
    // The lower-case m is looked up in the drive table set just above.
    const TagFields fields = ReadTag(u"m:\\Music\\a.mp3", kernel::real_file_system());
    ::unsetenv("TUNEBRIX_DRIVES");
    EXPECT_EQ(fields, kFullFields);
}

class ReadTagFailure : public ::testing::Test {
  protected:
    ScratchDir dir_;
    kernel::FaultyFileSystem fs_{kernel::real_file_system()};
};

TEST_F(ReadTagFailure, MissingFileThrows) {
    EXPECT_THROW(ReadTag(widen_utf8(dir_.file("none.mp3")), fs_), kernel::FileError);
}

TEST_F(ReadTagFailure, DirectoryThrows) {
    // A directory path fails the same way as a missing file.
    EXPECT_THROW(ReadTag(widen_utf8(dir_.path()), fs_), kernel::FileError);
}

TEST_F(ReadTagFailure, UnopenableFileThrowsWithoutChangingIt) {
    const std::string path = dir_.file("a.mp3");
    write_file(path, audio(2000) + kFullTag);
    // The first open fails, and that is the only open ReadTag makes.
    fs_.faults.fail_open_call = 1;
    EXPECT_THROW(ReadTag(widen_utf8(path), fs_), kernel::FileError);
    EXPECT_EQ(read_file(path), audio(2000) + kFullTag);
}

TEST_F(ReadTagFailure, ReadsWithoutWritingOrTouchingAttributes) {
    const std::string path = dir_.file("a.mp3");
    write_file(path, audio(2000) + kFullTag);
    ReadTag(widen_utf8(path), fs_);
    // Exactly one read-only open and its close: no writes and no attribute calls.
    EXPECT_EQ(fs_.log, (std::vector<std::string>{"open read", "close"}));
}

}  // namespace
}  // namespace tunebrix::tags
