#include "platform/automation/code_page.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tunebrix
