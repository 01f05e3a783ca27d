#include "platform/automation/code_page.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tunebrix {
namespace {

TEST(CodePage, WindowsLatin1RoundTripsItsOwnCharacters) {
    const CodePage cp(1252);
    EXPECT_TRUE(cp.is_single_byte());
    EXPECT_EQ(cp.to_ansi(u"Caf\u00e9 \u20ac"), "Caf\xe9 \x80");
    EXPECT_EQ(cp.from_ansi("Caf\xe9 \x80"), u"Caf\u00e9 \u20ac");
}

TEST(CodePage, UnrepresentableCharactersBecomeQuestionMarks) {
    const CodePage cp(1252);
    EXPECT_EQ(cp.to_ansi(u"a\u4e2db"), "a?b");
    EXPECT_EQ(cp.to_ansi(u"x\U0001F3B5y"), "x?y");  // a surrogate pair is one character
}

TEST(CodePage, HolesOfWindowsLatin1StandForThemselves) {
    const CodePage cp(1252);
    EXPECT_EQ(cp.from_ansi("\x81\x8d"), u"\u0081\u008d");
    EXPECT_EQ(cp.to_ansi(u"\u0081"), "\x81");
}

TEST(CodePage, Utf8KeepsEveryCharacter) {
    const CodePage cp(65001);
    EXPECT_FALSE(cp.is_single_byte());
    EXPECT_EQ(cp.to_ansi(u"\u4e2d\U0001F3B5"), "\xe4\xb8\xad\xf0\x9f\x8e\xb5");
    EXPECT_EQ(cp.from_ansi("\xe4\xb8\xad"), u"\u4e2d");
    EXPECT_EQ(cp.to_ansi(u"a\xd800z"), "a?z");  // a lone surrogate has no encoding
}

TEST(CodePage, FittingCutsAtWholeCharacters) {
    const CodePage utf8(65001);
    EXPECT_EQ(utf8.to_ansi_fitting(u"ab\u00e9\u00e9", 4), "ab\xc3\xa9");
    EXPECT_EQ(utf8.to_ansi_fitting(u"ab\u4e2d", 4), "ab");
    const CodePage latin(1252);
    EXPECT_EQ(latin.to_ansi_fitting(u"abcdef", 4), "abcd");
}

TEST(CodePage, MultiByteCodePagesConvertThroughIconv) {
    const CodePage sjis(932);
    EXPECT_FALSE(sjis.is_single_byte());
    const std::string ansi = sjis.to_ansi(u"\u65e5\u672c");
    EXPECT_EQ(ansi.size(), 4u);
    EXPECT_EQ(sjis.from_ansi(ansi), u"\u65e5\u672c");
}

TEST(WideString, Utf8RoundTripAndInvalidInput) {
    EXPECT_EQ(widen_utf8("h\xc3\xa9\xf0\x9f\x8e\xb5"), u"h\u00e9\U0001F3B5");
    EXPECT_EQ(narrow_utf8(u"h\u00e9\U0001F3B5"), "h\xc3\xa9\xf0\x9f\x8e\xb5");
    EXPECT_EQ(widen_utf8("a\xff"
                         "b"),
              u"a\uFFFDb");
    EXPECT_EQ(widen_utf8("a\xe4\xb8"), u"a\uFFFD");
}

// Names on disk that are not UTF-8 (stray bytes), each byte through wide text
// and back: every case must come back as it went.
TEST(WideString, FileNamesKeepTheirStrayBytes) {
    struct Case {
        std::string bytes;
        std::u16string wide;
    };
    const Case cases[] = {
        {"caf\xe9.mp3", u"caf\xdce9.mp3"},        // Latin-1 from an old disk
        {"a\xe4\xb8", u"a\xdce4\xdcb8"},          // a character cut short
        {"\xed\xb3\xa9", u"\xdced\xdcb3\xdca9"},  // a surrogate written as UTF-8
        {"\xc3\xa9\xff\xf0\x9f\x8e\xb5", u"\u00e9\xdcff\U0001F3B5"},  // mixed with real UTF-8
        {"\xc0\xaf", u"\xdcc0\xdcaf"},                                // an overlong "/"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(widen_file_name(c.bytes), c.wide) << c.bytes;
        EXPECT_EQ(narrow_file_name(c.wide), c.bytes) << c.bytes;
        EXPECT_FALSE(is_utf8(c.bytes)) << c.bytes;
    }
    EXPECT_TRUE(is_utf8("\xd0\x9f\xd0\xb5\xd1\x81\xd0\xbd\xd1\x8f.mp3"));
    EXPECT_EQ(narrow_file_name(u"a\xd800"
                               u"b"),
              "a\xef\xbf\xbd"
              "b")
        << "not an escape";
}

TEST(WideString, PrintableNamesShowStrayBytesAsHex) {
    EXPECT_EQ(printable_file_name(std::string_view("caf\xe9 \xc3\xa9.mp3")),
              "caf\\xE9 \xc3\xa9.mp3");
    EXPECT_EQ(printable_file_name(u"\xdc80\xdcff"), "\\x80\\xFF");
    EXPECT_EQ(printable_file_name(std::string_view("\xf0\x9f\x8e\xb5 tune.mp3")),
              "\xf0\x9f\x8e\xb5 tune.mp3");
}

// Under UTF-8 the code page passes a name's stray bytes through unchanged, so
// a name on disk survives wide -> ANSI -> wide.
TEST(CodePage, Utf8CarriesStrayBytes) {
    const CodePage cp(65001);
    EXPECT_EQ(cp.from_ansi("caf\xe9"), u"caf\xdce9");
    EXPECT_EQ(cp.to_ansi(u"caf\xdce9"), "caf\xe9");
    EXPECT_TRUE(cp.carries(u"caf\xdce9"));
    EXPECT_FALSE(cp.carries(u"a\xd800")) << "a lone surrogate that is no escape";
    EXPECT_FALSE(CodePage(1252).carries(u"caf\xdce9"));
}

// Names are UTF-8 unless TUNEBRIX_CODEPAGE says otherwise; ID3v1 text keeps
// 1252 unless TUNEBRIX_TAG_CODEPAGE does.
TEST(CodePage, DefaultsAreUtf8ForNamesAnd1252ForTags) {
    if (std::getenv("TUNEBRIX_CODEPAGE") == nullptr) {
        EXPECT_EQ(CodePage::system().number(), 65001u);
    }
    if (std::getenv("TUNEBRIX_TAG_CODEPAGE") == nullptr) {
        EXPECT_EQ(CodePage::tags().number(), 1252u);
    }
}

}  // namespace
}  // namespace tunebrix
