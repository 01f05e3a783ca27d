#include "platform/kernel/find_pattern.h"

#include <gtest/gtest.h>

namespace tunebrix::kernel {
namespace {

struct PatternCase {
    const char16_t* pattern;
    const char16_t* name;
    bool matches;
};

class FindPatternTest : public testing::TestWithParam<PatternCase> {};

TEST_P(FindPatternTest, MatchesAsTheDirectorySearchDoes) {
    EXPECT_EQ(FindPattern(GetParam().pattern).matches(GetParam().name), GetParam().matches)
        << "pattern " << testing::PrintToString(WideString(GetParam().pattern)) << " name "
        << testing::PrintToString(WideString(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindPatternTest,
    testing::Values(
        // "*.*" and "*" take every name, dotted or not.
        PatternCase{u"*.*", u"song.mp3", true}, PatternCase{u"*.*", u"README", true},
        PatternCase{u"*.*", u".hidden", true}, PatternCase{u"*", u"a.b.c", true},
        // Case is ignored, also beyond ASCII.
        PatternCase{u"*.MP3", u"a.mp3", true}, PatternCase{u"*.mp3", u"B.Mp3", true},
        PatternCase{u"CAF\u00c9.MP3", u"caf\u00e9.mp3", true},
        PatternCase{u"\u0416*", u"\u0436\u0443\u043a", true},
        PatternCase{u"*.mp3", u"a.mp3.bak", false}, PatternCase{u"*.mp3", u"mp3", false},
        // "*" before a dot stops at the last dot.
        PatternCase{u"*.txt", u"a.b.txt", true}, PatternCase{u"*.b", u"a.b.txt", false},
        // "*." takes names without an extension only.
        PatternCase{u"*.", u"README", true}, PatternCase{u"*.", u"a.txt", false},
        // "?" takes one character, or none before a dot or at the end.
        PatternCase{u"a?c", u"abc", true}, PatternCase{u"a?c", u"ac", false},
        PatternCase{u"a?", u"a", true}, PatternCase{u"a??.txt", u"a.txt", true},
        PatternCase{u"a?.txt", u"abc.txt", false}, PatternCase{u"??", u"abc", false},
        // A plain name matches itself only.
        PatternCase{u"song.mp3", u"SONG.MP3", true}, PatternCase{u"song.mp3", u"song.mp", false},
        PatternCase{u"", u"a", false}));

TEST(UpperCase, FoldsLettersAndKeepsTheRest) {
    const std::pair<char16_t, char16_t> cases[] = {
        {u'a', u'A'},           {u'Z', u'Z'},           {u'1', u'1'},
        {u'\u00e9', u'\u00c9'}, {u'\u00f7', u'\u00f7'}, {u'\u00ff', u'\u0178'},
        {u'\u0101', u'\u0100'}, {u'\u013a', u'\u0139'}, {u'\u017e', u'\u017d'},
        {u'\u03b1', u'\u0391'}, {u'\u0451', u'\u0401'}, {u'\u0131', u'I'}};
    for (const auto& [lower, upper] : cases) {
        EXPECT_EQ(upper_case(lower), upper) << static_cast<int>(lower);
    }
}

}  // namespace
}  // namespace tunebrix::kernel
