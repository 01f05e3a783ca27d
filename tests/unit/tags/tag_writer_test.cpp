/*
 * Tests the ID3v1 field writer against whole files. CutToField cases check how the caller's text
 * is trimmed to each field's byte width. WriteTagField cases cover untagged files, tagged files, a
 * fake marker in the audio and trailing APEv2 tags. Each case writes a file into a ScratchDir,
 * runs the writer and compares every byte with a copy edited at the field's offset by
 * with_tag_bytes. The remaining tests read fields back with ReadTag, and check that the mode bits,
 * the DOSATTRIB attribute and the file system's attribute view come through both the setter and
 * DeleteAllTags unchanged.
 */
#include "tags/tag_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/kernel/faulty_file_system.h"
#include "tags/tag_reader.h"
#include "tests/unit/tags/tag_test_files.h"

namespace tunebrix::tags {
namespace {

using namespace tunebrix::tags::testing;

// ---- Cutting the caller's text ---------------------------------------------

struct CutCase {
    // The code picks the field, and the byte widths follow from the cases below: 30 for codes 0 to
    // 2, 4 for code 3 and 28 for code 4. Any other code leaves the text alone.
    std::int16_t code;
    WideString text;
    WideString expected;
    unsigned code_page;
};

// gtest finds this by argument-dependent lookup and prints it for a failing parameter, giving
// sizes instead of the UTF-16 text.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << "code " << c.code << ", " << c.text.size() << " units, code page " << c.code_page;
}

class CutToFieldTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutToFieldTest, CutsInPlace) {
    WideString text = GetParam().text;
    CutToField(GetParam().code, text, CodePage(GetParam().code_page));
    EXPECT_EQ(text, GetParam().expected);
}

// Forty characters are longer than every field, so the cut shows each width: 30 for codes 0 to 2
// and 28 for code 4.
const WideString k40 = u"0123456789012345678901234567890123456789";

// Under 1252, five Ω need UTF-8 at 2 bytes each, so two fit in the year's 4 bytes. In é Ω é, the Ω
// sends the whole text to UTF-8, and é plus Ω already fill 4 bytes. Under 65001, 29 a plus a
// 2-byte é make 31 bytes, over 30, while 15 ü fill 30 exactly and leave no room for x.
INSTANTIATE_TEST_SUITE_P(
    Cases, CutToFieldTest,
    ::testing::Values(
        CutCase{0, k40, k40.substr(0, 30), 1252}, CutCase{1, k40, k40.substr(0, 30), 1252},
        CutCase{2, k40, k40.substr(0, 30), 1252}, CutCase{3, u"20245", u"2024", 1252},
        CutCase{3, u"24", u"24", 1252}, CutCase{4, k40, k40.substr(0, 28), 1252},
        CutCase{0, u"", u"", 1252},
        // One byte per character the code page holds; text it cannot hold
        // goes in as UTF-8, whole characters inside the byte width.
        CutCase{3, u"\u00E9\u00E9\u00E9\u00E9\u00E9", u"\u00E9\u00E9\u00E9\u00E9", 1252},
        CutCase{3, u"\u03A9\u03A9\u03A9\u03A9\u03A9", u"\u03A9\u03A9", 1252},
        CutCase{3, u"\u00E9\u03A9\u00E9", u"\u00E9\u03A9", 1252},
        CutCase{0, u"\u0413\u0440\u0443\u043f\u043f\u0430", u"\u0413\u0440\u0443\u043f\u043f\u0430",
                1252},
        CutCase{0, u"\u0413\u0440\u0443\u043f\u043f\u0430", u"\u0413\u0440\u0443\u043f\u043f\u0430",
                1251},
        // With UTF-8, whole characters inside the byte width.
        CutCase{3, u"\u00E9\u00E9\u00E9", u"\u00E9\u00E9", 65001},
        CutCase{3, u"a\u00E9\u00E9", u"a\u00E9", 65001},
        CutCase{3, u"\u20AC\u20AC", u"\u20AC", 65001},
        CutCase{3, u"\U0001F600x", u"\U0001F600", 65001}, CutCase{3, u"a\U0001F600", u"a", 65001},
        CutCase{0, WideString(29, u'a') + u"\u00E9", WideString(29, u'a'), 65001},
        CutCase{0, WideString(15, u'\u00FC') + u"x", WideString(15, u'\u00FC'), 65001},
        // No such field: nothing to cut to.
        CutCase{5, k40, k40, 1252}, CutCase{-1, k40, k40, 1252}));

// ---- Writing one field -------------------------------------------------------

const std::string kUntagged = audio(5000);
// The old values are longer than the new ones in the write cases, so any leftover old bytes would
// show. Track 9 and genre 12 sit in the last two bytes, which every expected result keeps.
const std::string kTagged =
    audio(5000) + raw_tag("An old and rather long title", "Old artist name", "Old album name",
                          "1987", "An old comment, quite long", 9, 12);
// Audio that holds "TAG" in the window but does not end in a tag.
const std::string kMarkerInAudio = audio(4600) + "TAG" + padded("Not a tag", 125) + audio(272);
// Files that end in an APEv2 tag; the second one's header sits where an end
// tag's marker would be.
const std::string kApeTagged = audio(5000) + ape_tag({{"Title", "Evening"}});
// A 53-byte value makes the item 67 bytes and the APE tag 32 + 67 + 32 = 131 bytes. Its header
// starts 131 bytes from the end, so the "TAG" inside "APETAGEX" lands exactly 128 bytes from the
// end.
const std::string kApeHeaderAtEndTagPlace =
    audio(5000) + ape_tag({{"Title", std::string(53, 'x')}});

// The file field holds the whole starting content, and expected holds the whole file after the
// write.
struct WriteCase {
    const char* name;
    std::string file;
    std::int16_t code;
    WideString text;
    std::string expected;
};

// Prints only the name, because the file contents run to thousands of bytes.
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

// This runs while the suite is instantiated during static initialisation, and it relies on the
// constants above being built first, which holds because they are defined earlier in this file. In
// MarkerInAudio the fake tag starts 400 bytes before the end of the 5000-byte file, so a blank tag
// is expected to be appended.
std::vector<WriteCase> write_cases() {
    const std::string blanked = kUntagged + blank_tag_bytes();
    return {
        {"TitleIntoUntaggedFile", kUntagged, 0, u"Hello", with_tag_bytes(blanked, 3, "Hello")},
        {"EmptyTextAppendsTheBlankTag", kUntagged, 0, u"", blanked},
        {"TitleOverLongerOld", kTagged, 0, u"New", with_tag_bytes(kTagged, 3, padded("New", 30))},
        {"ArtistOverLongerOld", kTagged, 1, u"Me", with_tag_bytes(kTagged, 33, padded("Me", 30))},
        {"AlbumOverLongerOld", kTagged, 2, u"LP", with_tag_bytes(kTagged, 63, padded("LP", 30))},
        {"TwoDigitYear", kTagged, 3, u"24", with_tag_bytes(kTagged, 93, "24  ")},
        {"CommentOverLongerOld", kTagged, 4, u"c", with_tag_bytes(kTagged, 97, padded("c", 28))},
        {"FullWidthTitle", kTagged, 0, WideString(30, u'x'),
         with_tag_bytes(kTagged, 3, std::string(30, 'x'))},
        {"FullWidthComment", kTagged, 4, WideString(28, u'y'),
         with_tag_bytes(kTagged, 97, std::string(28, 'y'))},
        {"EmptyTextBlanksTheField", kTagged, 2, u"", with_tag_bytes(kTagged, 63, padded("", 30))},
        // The routine never writes past its field, even when handed a longer text.
        {"UncutTextStaysInItsField", kTagged, 3, u"123456", with_tag_bytes(kTagged, 93, "1234")},
        {"CodePageBytes", kTagged, 0, u"Caf\u00E9 \u20AC",
         with_tag_bytes(kTagged, 3, padded("Caf\xE9 \x80", 30))},
        {"UnknownCodeOnTaggedFile", kTagged, 7, u"x", kTagged},
        {"UnknownCodeStillAppendsATag", kUntagged, -1, u"x", blanked},
        {"MarkerInAudioIsLeftAlone", kMarkerInAudio, 0, u"Safe",
         with_tag_bytes(kMarkerInAudio + blank_tag_bytes(), 3, "Safe")},
        // The tag goes after the APE tag, whose bytes stay as they were.
        {"AfterAnApeTag", kApeTagged, 1, u"Band",
         with_tag_bytes(kApeTagged + blank_tag_bytes(), 33, "Band")},
        {"AfterAnApeTagWhoseHeaderIsAtTheEndTagPlace", kApeHeaderAtEndTagPlace, 0, u"Safe",
         with_tag_bytes(kApeHeaderAtEndTagPlace + blank_tag_bytes(), 3, "Safe")},
        {"ApeTagThenId3v1", kApeTagged + kTagged.substr(5000), 3, u"2024",
         with_tag_bytes(kApeTagged + kTagged.substr(5000), 93, "2024")},
    };
}

// Each test gets a fresh scratch directory and a FaultyFileSystem over the real one, whose log
// lists the calls the writer made.
class WriteTagFieldTest : public ::testing::TestWithParam<WriteCase> {
  protected:
    ScratchDir dir_;
    kernel::FaultyFileSystem fs_{kernel::real_file_system()};
};

TEST_P(WriteTagFieldTest, WritesTheFieldAndNothingElse) {
    const std::string path = dir_.file("a.mp3");
    write_file(path, GetParam().file);
    // The code page is passed as 1252, so the expected bytes do not depend on the environment.
    const auto status =
        WriteTagField(GetParam().code, GetParam().text, widen_utf8(path), fs_, CodePage(1252));
    // Every case expects 0, including those with unknown field codes.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(path), GetParam().expected);
    // Attributes set to normal first and set back last, after every close.
    ASSERT_GE(fs_.log.size(), 3u);
    EXPECT_EQ(fs_.log[0], "attributes");
    EXPECT_EQ(fs_.log[1], "set_attributes 0x80");
    // The file created here reads as normal, so putting its attributes back logs 0x80 again.
    EXPECT_EQ(fs_.log.back(), "set_attributes 0x80");
    // Every read-write open must be matched by a close.
    EXPECT_EQ(std::count(fs_.log.begin(), fs_.log.end(), "open read_write"),
              std::count(fs_.log.begin(), fs_.log.end(), "close"));
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteTagFieldTest, ::testing::ValuesIn(write_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Three writes go to an untagged file, and only the first appends. The size is 5000 + 128 = 5128,
// and later setters write into that tag, keeping the fields they did not touch.
TEST(WriteTagFieldReadBack, SecondSetterUsesTheAppendedTag) {
    ScratchDir dir;
    const std::string path = dir.file("a.mp3");
    write_file(path, kUntagged);
    auto& fs = kernel::real_file_system();
    ASSERT_EQ(WriteTagField(0, u"First", widen_utf8(path), fs), 0);
    ASSERT_EQ(WriteTagField(1, u"Second", widen_utf8(path), fs), 0);
    ASSERT_EQ(WriteTagField(0, u"Third", widen_utf8(path), fs), 0);
    const std::string after = read_file(path);
    EXPECT_EQ(after.size(), 5128u);
    EXPECT_EQ(after.substr(0, 5000), kUntagged);
    const TagFields fields = ReadTag(widen_utf8(path), fs);
    // Fields never written read as kNoInformation, even though the blank tag holds spaces there.
    EXPECT_EQ(fields, (TagFields{VariantBool::True, u"Third", u"Second", kNoInformation,
                                 kNoInformation, kNoInformation}));
}

// Had the reader taken the fake tag in the audio, the title would read "Not a tag". Both
// expectations show it uses the appended tag at the real end.
TEST(WriteTagFieldReadBack, ReaderFollowsTheWriterPastAMarkerInAudio) {
    ScratchDir dir;
    const std::string path = dir.file("a.mp3");
    write_file(path, kMarkerInAudio);
    auto& fs = kernel::real_file_system();
    ASSERT_EQ(WriteTagField(2, u"Album", widen_utf8(path), fs), 0);
    EXPECT_EQ(ReadTag(widen_utf8(path), fs).album, u"Album");
    EXPECT_EQ(ReadTag(widen_utf8(path), fs).title, kNoInformation);
}

TEST(WriteTagFieldReadBack, Utf8TextReadsBackWhole) {
    ScratchDir dir;
    const std::string path = dir.file("a.mp3");
    write_file(path, kUntagged);
    const CodePage utf8(65001);
    WideString title = WideString(14, u'\u00FC') + u"\u20AC";  // 28 bytes, then 3 more
    // The € would take bytes 29 to 31 of a 30-byte field, so the cut leaves only the 14 ü.
    CutToField(0, title, utf8);
    ASSERT_EQ(WriteTagField(0, title, widen_utf8(path), kernel::real_file_system(), utf8), 0);
    // Reading with the same UTF-8 code page turns the 28 bytes back into the 14 characters.
    EXPECT_EQ(ReadTag(widen_utf8(path), kernel::real_file_system(), utf8).title,
              WideString(14, u'\u00FC'));
}

// ---- Attributes of the file --------------------------------------------------

struct AttributeCase {
    // The mode holds the permission bits given to chmod, and dosattrib holds the value stored in
    // the user.DOSATTRIB extended attribute.
    const char* name;
    const char* file_name;
    mode_t mode;
    const char* dosattrib;  // nullptr: none stored
};

void PrintTo(const AttributeCase& c, std::ostream* os) {
    *os << c.name;
}

class AttributesKept : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(AttributesKept, SetterAndEraserWriteAndPutThemBack) {
    ScratchDir dir;
    const std::string path = dir.file(GetParam().file_name);
    write_file(path, kTagged);
    // The extended attribute goes on before chmod, because setting a user extended attribute needs
    // write permission, which 0444 and 0400 remove.
    if (GetParam().dosattrib != nullptr) set_dosattrib(path, GetParam().dosattrib);
    ::chmod(path.c_str(), GetParam().mode);
    auto& fs = kernel::real_file_system();
    // This is the file system's own attribute view, compared after each call to show nothing
    // changed.
    const auto before = fs.attributes(widen_utf8(path));
    ASSERT_TRUE(before.has_value());

    // The setter must write despite a read-only mode, then restore the exact mode bits and the
    // stored attribute.
    ASSERT_EQ(WriteTagField(0, u"Written", widen_utf8(path), fs), 0);
    EXPECT_EQ(read_file(path), with_tag_bytes(kTagged, 3, padded("Written", 30)));
    EXPECT_EQ(mode_of(path), GetParam().mode);
    EXPECT_EQ(dosattrib(path), GetParam().dosattrib != nullptr
                                   ? std::optional<std::string>(GetParam().dosattrib)
                                   : std::nullopt);
    EXPECT_EQ(fs.attributes(widen_utf8(path)), before);

    ASSERT_TRUE(DeleteAllTags(widen_utf8(path), fs));
    // Erasing turns the 122 text bytes from offset 3 into spaces. It keeps the marker, the zero
    // byte, track and genre, so the file stays 5128 bytes.
    EXPECT_EQ(read_file(path), with_tag_bytes(kTagged, 3, std::string(122, ' ')));
    EXPECT_EQ(mode_of(path), GetParam().mode);
    EXPECT_EQ(fs.attributes(widen_utf8(path)), before);
}

// The cases cover read-only modes, including one whose group write bit must come back exactly,
// stored attribute values, and names starting with a dot, with and without a stored value.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttributesKept,
    ::testing::Values(AttributeCase{"Normal", "a.mp3", 0644, nullptr},
                      AttributeCase{"ReadOnly", "a.mp3", 0444, nullptr},
                      AttributeCase{"ReadOnlyGroupWritable", "a.mp3", 0464, nullptr},
                      AttributeCase{"Hidden", "a.mp3", 0644, "0x2"},
                      AttributeCase{"ReadOnlyHiddenSystemArchive", "a.mp3", 0400, "0x27"},
                      AttributeCase{"DotName", ".a.mp3", 0644, nullptr},
                      AttributeCase{"DotNameReadOnlyStoredHidden", ".a.mp3", 0444, "0x22"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tunebrix::tags
