// ID3v1 text: which bytes a field's text becomes, and how bytes are read, in
// the tag code page and in UTF-8; then the same through files.
#include "tags/tag_text.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tag_test_files.h"
#include "tags/tag_writer.h"

namespace tunebrix::tags {
namespace {

using testing::audio;
using testing::raw_tag;
using testing::read_file;
using testing::ScratchDir;
using testing::write_file;

// Each read case holds the raw field bytes, the number passed to CodePage and the UTF-16 text
// expected back. The name becomes the test's suffix.
struct DecodeCase {
    const char* name;
    std::string bytes;
    unsigned code_page;
    WideString expected;
};

class DecodeTagTextTest : public ::testing::TestWithParam<DecodeCase> {};

// Across the cases, bytes that form UTF-8 are read as UTF-8 under either code page, and other
// bytes are read one per character in the given code page.
TEST_P(DecodeTagTextTest, ReadsTheText) {
    EXPECT_EQ(DecodeTagText(GetParam().bytes, CodePage(GetParam().code_page)), GetParam().expected);
}

// Utf8CutInsideItsLastCharacter expects the dangling lead byte at the end to be dropped, so five
// bytes give three characters. Utf8PaddedWithNul keeps both NULs, so seven bytes give five units
// and padding is not trimmed here. Latin1EndingInALeadByte instead keeps its last byte, read in
// the code page.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTagTextTest,
    ::testing::Values(
        DecodeCase{"Latin1Of1999", "Caf\xE9 M\xFCller", 1252, u"Caf\u00E9 M\u00FCller"},
        DecodeCase{"CyrillicIn1251", "\xCF\xE5\xF1\xED\xFF", 1251,
                   u"\u041F\u0435\u0441\u043D\u044F"},
        DecodeCase{"Utf8UnderThe1252Default", "Caf\xC3\xA9 \xD0\x9F", 1252, u"Caf\u00E9 \u041F"},
        DecodeCase{"Utf8UnderTheCyrillicCodePage", "\xE5\xA4\x9C\xE3\x81\xAE", 1251,
                   u"\u591C\u306E"},
        DecodeCase{"Utf8CutInsideItsLastCharacter", "Gr\xC3\xBC\xC3", 1252, u"Gr\u00FC"},
        DecodeCase{"Utf8PaddedWithNul", std::string("\xC3\xA9t\xC3\xA9\0\0", 7), 1252,
                   WideString(u"\u00E9t\u00E9\0\0", 5)},
        DecodeCase{"AsciiIsTheSameEverywhere", "Morning", 1251, u"Morning"},
        DecodeCase{"Latin1EndingInALeadByte",
                   "Ren\xE9"
                   "e \xE0 Paris \xC9",
                   1252,
                   u"Ren\u00E9"
                   u"e \u00E0 Paris \u00C9"}),
    [](const auto& info) { return std::string(info.param.name); });

// The bytes field holds what the field gets before padding. The kept field counts UTF-16 code
// units that fit, checked against substr, and in_utf8 says whether those bytes are UTF-8 rather
// than code-page bytes.
struct EncodeCase {
    const char* name;
    WideString text;
    std::size_t width;
    unsigned code_page;
    std::string bytes;
    std::size_t kept;
    bool in_utf8;
};

class EncodeTagTextTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTagTextTest, ChoosesTheBytes) {
    const EncodeCase& c = GetParam();
    const EncodedTagText encoded = EncodeTagText(c.text, c.width, CodePage(c.code_page));
    EXPECT_EQ(encoded.bytes, c.bytes);
    EXPECT_EQ(encoded.kept, c.kept);
    EXPECT_EQ(encoded.in_utf8, c.in_utf8);
    // What is stored reads back as the kept text, and no character became "?".
    EXPECT_EQ(DecodeTagText(encoded.bytes, CodePage(c.code_page)), c.text.substr(0, c.kept));
}

// In Utf8CutOnACharacter, three 3-byte characters make 9 bytes against a width of 8, so two whole
// ones (6 bytes) are kept. In EmojiIsUtf8, kept is 7 because the emoji is two code units plus "
// tune". In LongLatinTextCutToTheWidth, the cut at 4 comes before the é, so the text stays in the
// code page.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeTagTextTest,
    ::testing::Values(
        EncodeCase{"CafeIsOneByteIn1252", u"Caf\u00E9", 30, 1252, "Caf\xE9", 4, false},
        EncodeCase{"CyrillicIsUtf8Under1252", u"\u0413\u0440\u0443\u043F\u043F\u0430", 30, 1252,
                   "\xD0\x93\xD1\x80\xD1\x83\xD0\xBF\xD0\xBF\xD0\xB0", 6, true},
        EncodeCase{"CyrillicIs1251Under1251", u"\u0413\u0440\u0443\u043F\u043F\u0430", 30, 1251,
                   "\xC3\xF0\xF3\xEF\xEF\xE0", 6, false},
        EncodeCase{"EmojiIsUtf8", u"\U0001F3B5 tune", 30, 1252, "\xF0\x9F\x8E\xB5 tune", 7, true},
        EncodeCase{"Utf8CutOnACharacter", u"\u591C\u306E\u6B4C", 8, 1252,
                   "\xE5\xA4\x9C\xE3\x81\xAE", 2, true},
        EncodeCase{"DecomposedAccentIsUtf8", u"Cafe\u0301", 30, 1252, "Cafe\xCC\x81", 5, true},
        EncodeCase{"LongLatinTextCutToTheWidth", u"abcdefgh\u00E9", 4, 1252, "abcd", 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Through a file, with the default tag code page (1252 unless set).
TEST(TagTextInFiles, WrittenTextReadsBackUnchanged) {
    // The expected one-byte é assumes the default code page, so the test steps aside when the
    // variable could change it.
    if (std::getenv("TUNEBRIX_TAG_CODEPAGE") != nullptr) GTEST_SKIP() << "a tag code page is set";
    ScratchDir dir;
    const std::string path = dir.file("a.mp3");
    write_file(path, audio(2000));
    auto& fs = kernel::real_file_system();
    const WideString artist = u"\u0413\u0440\u0443\u043F\u043F\u0430";
    WideString asked = artist;
    // With no code page given, the default is used. Six Cyrillic characters become 12 UTF-8 bytes
    // under 1252, inside the 30-byte artist field, so nothing is cut.
    CutToField(1, asked);
    EXPECT_EQ(asked, artist);
    ASSERT_EQ(WriteTagField(1, asked, widen_utf8(path), fs), 0);
    // This second write goes into the tag the first one appended, so both fields read back.
    ASSERT_EQ(WriteTagField(0, u"Caf\u00E9", widen_utf8(path), fs), 0);
    const TagFields fields = ReadTag(widen_utf8(path), fs);
    EXPECT_EQ(fields.interpret, artist);
    EXPECT_EQ(fields.title, u"Caf\u00E9");
    const std::string bytes = read_file(path);
    // Offset size - 128 + 3 is the title field. The fifth byte shows that the é took one byte and
    // that the rest is space-padded.
    EXPECT_EQ(bytes.substr(bytes.size() - 128 + 3, 5), "Caf\xE9 ") << "0xE9, one byte";
}

TEST(TagTextInFiles, ALatin1TagWrittenByHandReadsRightByDefault) {
    if (std::getenv("TUNEBRIX_TAG_CODEPAGE") != nullptr) GTEST_SKIP() << "a tag code page is set";
    ScratchDir dir;
    const std::string path = dir.file("a.mp3");
    // These are code-page bytes that do not form UTF-8, so with no code page argument ReadTag must
    // read them in the default code page.
    write_file(path, audio(2000) + raw_tag("Caf\xE9", "M\xFCller", "\xC0 bient\xF4t", "1999", ""));
    const TagFields fields = ReadTag(widen_utf8(path), kernel::real_file_system());
    EXPECT_EQ(fields.title, u"Caf\u00E9");
    EXPECT_EQ(fields.interpret, u"M\u00FCller");
    EXPECT_EQ(fields.album, u"\u00C0 bient\u00F4t");
}

}  // namespace
}  // namespace tunebrix::tags
