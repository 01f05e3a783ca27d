/*
 * Checks the small steps the search is built from: backslash appending, conversion of a
 * NUL-terminated byte buffer, the .mp3 test, trimming a root's first character, and splitting a
 * drive list into roots. Each step works on plain values, so no files or drive table are needed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "search/drive_list.h"
#include "search/search_text.h"

namespace tunebrix::search {
namespace {

TEST(EnsureTrailingBackslash, AppendsOnlyWhenMissing) {
    // Only a backslash counts as trailing here. A trailing '/' still gets "\\" appended, and an
    // empty path becomes "\\".
    const std::pair<WideString, WideString> cases[] = {{u"C:\\Music", u"C:\\Music\\"},
                                                       {u"C:\\Music\\", u"C:\\Music\\"},
                                                       {u"C:/Music", u"C:/Music\\"},
                                                       {u"C:/Music/", u"C:/Music/\\"},
                                                       {u"", u"\\"}};
    for (const auto& [path, expected] : cases) EXPECT_EQ(EnsureTrailingBackslash(path), expected);
}

TEST(AnsiBufferToString, TakesTheBytesBeforeTheFirstNul) {
    char buffer[260];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(AnsiBufferToString(buffer), WideString(260, u'x')) << "no NUL: all 260 bytes";
    // Names are UTF-8: "é" is two bytes.
    std::memcpy(buffer, "caf\xc3\xa9\0tail", 10);
    EXPECT_EQ(AnsiBufferToString(buffer), u"caf\u00e9");
    buffer[0] = '\0';
    EXPECT_EQ(AnsiBufferToString(buffer), u"");
}

TEST(HasMp3Extension, IgnoresCaseOfTheLastFourCharacters) {
    // ".mp3" alone matches because only the last four characters are compared. "g_mp3" fails
    // because the fourth character from the end is '_' rather than '.'.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"a.MP3", true}, {u"b.mp3", true},      {u"c.Mp3", true},
        {u".mp3", true},  {u"d.mp3.bak", false}, {u"e.mp", false},
        {u"mp3", false},  {u"f.mp4", false},     {u"g_mp3", false}};
    for (const auto& [name, expected] : cases) EXPECT_EQ(HasMp3Extension(name), expected);
}

TEST(StripLeadingNonLetter, RemovesOneCharacterThatIsNoLetterAToZ) {
    // At most one character is removed, and only when it is not a letter A to Z in either case. So
    // "1:\\" loses the 1, "  x" loses only the first space, and é counts as no letter.
    const std::pair<WideString, WideString> cases[] = {
        {u"c:\\", u"c:\\"}, {u"D:\\", u"D:\\"}, {WideString(u"\0E:\\", 4), u"E:\\"},
        {u"1:\\", u":\\"},  {u"@A", u"A"},      {u"[A", u"A"},
        {u"\u00e9A", u"A"}, {u"  x", u" x"},    {u"", u""}};
    for (const auto& [input, expected] : cases) {
        WideString text = input;
        EXPECT_EQ(StripLeadingNonLetter(text), expected);
        EXPECT_EQ(text, expected) << "changed in place";
    }
}

TEST(SplitDriveList, TakesEachRootAndConsumesTheList) {
    std::vector<WideString> roots = {u"old1", u"old2", u"old3"};
    const WideString nul(1, u'\0');
    // Each root takes four characters, three plus its NUL. After two roots, eight characters are
    // consumed, leaving the final NUL and the four spaces.
    WideString list = u"C:\\" + nul + u"D:\\" + nul + nul + u"    ";
    EXPECT_EQ(SplitDriveList(roots, list), 2u);
    EXPECT_EQ(roots, (std::vector<WideString>{u"C:\\", u"D:\\"})) << "cut to the roots found";
    EXPECT_EQ(list, nul + u"    ") << "four characters per root taken";

    WideString empty_list = nul + u"     ";
    // When no root is found the old roots stay. When roots are found the vector is cut to their
    // count, so old3 was dropped above.
    EXPECT_EQ(SplitDriveList(roots, empty_list), 0u);
    EXPECT_EQ(roots, (std::vector<WideString>{u"C:\\", u"D:\\"})) << "kept when none found";
}

}  // namespace
}  // namespace tunebrix::search
