/*
 * Exercises MP3Open on real files in a temporary directory, driven by a scripted engine. A good
 * open copies the engine's facts and the file's tag. Refused paths, engine refusals, opening
 * during play and an unreachable engine each log one invalid-file error. The tag sits in the
 * file's last 128 bytes, as MakeFile writes it. The path argument is both in and out: it comes
 * back as the name the file search found.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "open_file_fixture.h"
#include "platform/automation/date_time.h"

namespace tunebrix {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::OpenFileTest;

// The one event that each failed open here raises, in the sink's log form.
constexpr const char* kInvalid = "ReturnError 22001 Invalid MP3 file";

// All five tag texts fall back to this after a failed or untagged open.
void ExpectNoInformation(TunebrixPlayer& p) {
    for (const WideString& text : {p.get_MP3Title(), p.get_MP3Interpret(), p.get_MP3Album(),
                                   p.get_MP3Year(), p.get_MP3Comment()}) {
        EXPECT_EQ(text, u"No information");
    }
}

TEST_F(OpenFileTest, OpensAndCopiesTheFactsAndTheTag) {
    engine.stereo_mode = 3;
    engine.layer = 2;
    WideString path = MakeFile("song.mp3", 5000, "Morning");
    player.MP3Open(path);
    EXPECT_THAT(sink.log, IsEmpty());
    EXPECT_EQ(player.get_MP3Title(), u"Morning");
    EXPECT_EQ(player.get_MP3Interpret(), u"No information");
    EXPECT_TRUE(is_true(player.get_MP3HasTaggedInfo()));
    // 205000 ms is 205 s, which shows as 00:03:25.
    EXPECT_EQ(player.get_MP3GetLength(), 205000);
    EXPECT_EQ(format_time_of_day(player.get_MP3GetTimeLength()), "00:03:25");
    EXPECT_EQ(player.get_MP3GetFrequency(), 44100);
    EXPECT_EQ(player.get_MP3GetBitrate(), 128000);
    EXPECT_EQ(player.get_MP3GetLayer(), 2);
    EXPECT_EQ(player.get_MP3GetStereoMode(), u"Mono");
    EXPECT_TRUE(is_true(player.get_MP3Seekable()));
    EXPECT_TRUE(is_true(player.state().IsOpen));
    // Call 0 is the engine's init from creating the control, so the open is call 1, and it carries
    // the path as UTF-8.
    EXPECT_EQ(engine.calls.at(1), "Open " + narrow_utf8(path));
}

TEST_F(OpenFileTest, StereoModeTextsFollowTheEngineCode) {
    const std::pair<std::int32_t, const char16_t*> cases[] = {
        {0, u"Stereo"}, {1, u"Joint Stereo"},       {2, u"Dual Channel"},
        {3, u"Mono"},   {4, u"Unknown Stereomode"}, {-1, u"Unknown Stereomode"}};
    WideString path = MakeFile("a.mp3");
    for (const auto& [code, text] : cases) {
        engine.stereo_mode = code;
        player.MP3Open(path);
        EXPECT_EQ(player.get_MP3GetStereoMode(), text) << code;
        EXPECT_EQ(player.get_MP3GetStereoModeLong(), code);
    }
    // The engine's -1 reads as true and its 0 as false.
    engine.seekable = -1;
    player.MP3Open(path);
    EXPECT_TRUE(is_true(player.get_MP3Seekable()));
    engine.seekable = 0;
    player.MP3Open(path);
    EXPECT_FALSE(is_true(player.get_MP3Seekable()));
}

TEST_F(OpenFileTest, RefusedPathsNeverReachTheEngine) {
    MakeFile("hidden.mp3");
    // The attribute value 0x2 marks this file hidden and 0x4 below marks the next one system. Both
    // of these, a dot name, a folder and a missing file are all refused before the engine is
    // called.
    ASSERT_EQ(::setxattr((dir / "hidden.mp3").c_str(), "user.DOSATTRIB", "0x2", 3, 0), 0);
    MakeFile("system.mp3");
    ASSERT_EQ(::setxattr((dir / "system.mp3").c_str(), "user.DOSATTRIB", "0x4", 3, 0), 0);
    MakeFile(".dotted.mp3");
    std::filesystem::create_directory(dir / "folder.mp3");
    for (const char* name :
         {"missing.mp3", "hidden.mp3", "system.mp3", ".dotted.mp3", "folder.mp3"}) {
        sink.log.clear();
        engine.calls.clear();
        WideString path = widen_utf8((dir / name).string());
        player.MP3Open(path);
        EXPECT_THAT(sink.log, ElementsAre(kInvalid)) << name;
        EXPECT_THAT(engine.calls, IsEmpty()) << name;
        ExpectNoInformation(player);
        EXPECT_FALSE(is_true(player.state().IsOpen));
    }
}

// The search-based existence test passes and the engine is even asked to open the pattern; only
// the tag read fails.
TEST_F(OpenFileTest, WildcardsPassTheExistenceTestOnly) {
    // The search finds track01.mp3, but no file is named by the pattern
    // itself, so reading its tag fails.
    MakeFile("track01.mp3");
    WideString pattern = widen_utf8((dir / "track??.mp3").string());
    player.MP3Open(pattern);
    EXPECT_EQ(engine.calls.at(1), "Open " + narrow_utf8(pattern));
    EXPECT_THAT(sink.log, ElementsAre(kInvalid));
}

TEST_F(OpenFileTest, EngineRefusalKeepsTheEarlierFacts) {
    WideString first = MakeFile("first.mp3");
    player.MP3Open(first);
    engine.accepts_files = false;
    engine.length = 1234;
    WideString text = MakeFile("notes.txt");
    player.MP3Open(text);
    EXPECT_THAT(sink.log, ElementsAre(kInvalid));
    // Length and IsOpen stay from the first file even though engine.length changed, but the tag
    // texts are cleared.
    EXPECT_EQ(player.get_MP3GetLength(), 205000);
    EXPECT_TRUE(is_true(player.state().IsOpen));
    ExpectNoInformation(player);
}

TEST_F(OpenFileTest, OpeningWhilePlayingFailsAndPlaybackGoesOn) {
    OpenAndPlay();
    WideString other = MakeFile("other.mp3", 4096, "Other");
    player.MP3Open(other);
    EXPECT_THAT(sink.log, ElementsAre(kInvalid));
    EXPECT_EQ(engine.mode, 3);
    ExpectNoInformation(player);
}

TEST_F(OpenFileTest, ShortValidFileOpensUntagged) {
    // 700 bytes with no title means no tag, yet the open still succeeds.
    WideString path = MakeFile("short.mp3", 700);
    player.MP3Open(path);
    EXPECT_THAT(sink.log, IsEmpty());
    EXPECT_TRUE(is_true(player.state().IsOpen));
    EXPECT_FALSE(is_true(player.get_MP3HasTaggedInfo()));
    ExpectNoInformation(player);
}

TEST_F(OpenFileTest, UnreachableEngineIsAnOpenFailure) {
    // Making the engine's Open unreachable gives the same invalid-file error as a bad file.
    engine.unreachable = {"Open"};
    WideString path = MakeFile("a.mp3");
    player.MP3Open(path);
    EXPECT_THAT(sink.log, ElementsAre(kInvalid));
}

// Names are UTF-8 by default: a name in any script, and one with a byte that
// is not UTF-8, reaches the engine as its bytes and comes back unchanged.
TEST_F(OpenFileTest, NamesInEveryScriptOpenAndComeBackUnchanged) {
    // The list includes a decomposed accent (e plus U+0301) and the bytes 0xE9 0xFF, which are not
    // UTF-8; each name must reach the engine byte for byte.
    const char* const names[] = {"Caf\u00e9 M\u00fcller.mp3",
                                 "\u041f\u0435\u0441\u043d\u044f.mp3",
                                 "\u03a9\u03bc\u03ad\u03b3\u03b1.mp3",
                                 "\u591c\u306e\u6b4c.mp3",
                                 "\u0623\u063a\u0646\u064a\u0629.mp3",
                                 "\U0001F3B5 tune.mp3",
                                 "Cafe\u0301.mp3",
                                 "old\xe9\xff.mp3"};
    for (const char* name : names) {
        const WideString made = MakeFile(name);
        WideString path = made;
        engine.calls.clear();
        player.MP3Open(path);
        EXPECT_THAT(sink.log, IsEmpty()) << name;
        EXPECT_EQ(path, made) << name;
        EXPECT_THAT(engine.calls, Contains("Open " + (dir / name).string())) << name;
        sink.log.clear();
    }
}

// A lone surrogate that stands for no byte has no encoding: it reaches the
// search as "?", and the name comes back as the file found.
TEST_F(OpenFileTest, PathComesBackAsTheCodePageCarriesIt) {
    MakeFile("a?b.mp3");
    // The literal is split so that the b is not read as part of the \xd800 escape.
    WideString path = widen_utf8(dir.string()) +
                      u"/a\xd800"
                      u"b.mp3";
    player.MP3Open(path);  // the search matches "a?b.mp3"; the engine gets that name
    // The lone surrogate went to the search as ?, so the path now names the file that matched.
    EXPECT_EQ(path, widen_utf8(dir.string()) + u"/a?b.mp3");
}

}  // namespace
}  // namespace tunebrix
