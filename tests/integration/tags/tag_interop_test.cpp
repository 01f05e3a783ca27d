// Tags and tools nobody here wrote: lame and id3v2 write, we read; we write,
// mutagen reads. Each test skips, saying why, when a tool is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/kernel/file_system.h"
#include "tags/tag_reader.h"
#include "tags/tag_writer.h"
#include "tests/unit/tags/tag_test_files.h"

namespace tunebrix::tags {
namespace {

using namespace tunebrix::tags::testing;

// True only when this exact path exists and may be executed. The tool names are full paths, so
// there is no PATH search and a tool elsewhere counts as missing.
bool installed(const char* program) {
    return ::access(program, X_OK) == 0;
}

// Wraps text in single quotes for the shell. Each single quote inside becomes '\'' (close, escaped
// quote, reopen), so it's turns into 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command; its standard output, or a test failure.
std::string run(const std::string& command) {
    std::string output;
    // Standard error is thrown away so that tool chatter never mixes into output that is later
    // parsed as JSON.
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    char buffer[4096];
    // Reads until fread returns 0, at end of output or on an error.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // pclose gives the shell's wait status. A nonzero status is a non-fatal failure, and whatever
    // output arrived is still returned.
    const int status = ::pclose(pipe);
    EXPECT_EQ(status, 0) << command;
    return output;
}

// A field as the reader gives it for a NUL-padded tag: NULs are kept.
WideString nul_padded(const std::string& text, std::size_t width) {
    // The expected value for one field: "X" with width 30 gives X followed by 29 NULs, and a text
    // already at the width gets no NULs.
    return widen_utf8(text) + WideString(width - text.size(), u'\0');
}

// The five texts as handed to the tools. The year is never padded because its four characters fill
// its field.
struct TagText {
    std::string title, artist, album, year, comment;
};

class TagInterop : public ::testing::Test {
  protected:
    // Skips the whole test, body included, unless sox and lame are both present. It then writes
    // a.wav, a half-second stereo 16-bit 44.1 kHz sine at 440 Hz, which every encode in the test
    // turns into an MP3.
    void SetUp() override {
        for (const char* tool : {TUNEBRIX_SOX, TUNEBRIX_LAME}) {
            if (!installed(tool)) GTEST_SKIP() << "needs sox and lame to make MP3 files";
        }
        run(std::string(TUNEBRIX_SOX) + " -n -r 44100 -c 2 -b 16 " + quoted(dir_.file("a.wav")) +
            " synth 0.5 sine 440");
    }

    // An MP3 of half a second, with the tag lame writes from `lame_options`.
    std::string encode(const std::string& name, const std::string& lame_options) {
        // Every iteration of a test loop encodes to the same name, so each row starts again from a
        // fresh MP3.
        const std::string path = dir_.file(name);
        run(std::string(TUNEBRIX_LAME) + " --quiet " + lame_options + " " +
            quoted(dir_.file("a.wav")) + " " + quoted(path));
        return path;
    }

    nlohmann::json mutagen_frames(const std::string& path) {
        const std::string out = run(std::string(TUNEBRIX_PYTHON) + " " +
                                    quoted(TUNEBRIX_MUTAGEN_SCRIPT) + " " + quoted(path));
        // With exceptions off, bad output parses to a discarded value. The comparison then fails
        // instead of the test throwing.
        return nlohmann::json::parse(out, nullptr, false);
    }

    ScratchDir dir_;
};

// The second row fills title and artist to exactly 30 characters and gives a 27-character comment,
// so it checks fields full to their edge. Its album "X" leaves 29 NULs.
const std::vector<TagText> kTexts = {
    {"Lame title", "Lame artist", "Lame album", "2003", "Lame comment"},
    {"A title of thirty characters!!", "An artist of thirty characters", "X", "1999",
     "A comment of 28 characters!"},
};

TEST_F(TagInterop, TagsWrittenByLameReadRight) {
    for (const TagText& t : kTexts) {
        SCOPED_TRACE(t.title);
        const std::string path =
            encode("lame.mp3", "--id3v1-only --tn 7 --tg Rock --tt " + quoted(t.title) + " --ta " +
                                   quoted(t.artist) + " --tl " + quoted(t.album) + " --ty " +
                                   t.year + " --tc " + quoted(t.comment));
        const TagFields fields = ReadTag(widen_utf8(path), kernel::real_file_system());
        // Only has_tag and the five texts are compared, in this order; track and genre are not
        // part of TagFields.
        EXPECT_EQ(fields, (TagFields{VariantBool::True, nul_padded(t.title, 30),
                                     nul_padded(t.artist, 30), nul_padded(t.album, 30),
                                     widen_utf8(t.year), nul_padded(t.comment, 28)}));
    }
}

TEST_F(TagInterop, TagsWrittenById3v2ReadRight) {
    if (!installed(TUNEBRIX_ID3V2)) GTEST_SKIP() << "needs id3v2 to write the tags";
    for (const TagText& t : kTexts) {
        SCOPED_TRACE(t.title);
        const std::string path = encode("id3v2.mp3", "-t");
        // -1 makes id3v2 write a version-1 tag with track 3 and genre 17. The reader must give the
        // same fields as for lame's tag.
        run(std::string(TUNEBRIX_ID3V2) + " -1 -T 3 -g 17 -t " + quoted(t.title) + " -a " +
            quoted(t.artist) + " -A " + quoted(t.album) + " -y " + t.year + " -c " +
            quoted(t.comment) + " " + quoted(path));
        const TagFields fields = ReadTag(widen_utf8(path), kernel::real_file_system());
        EXPECT_EQ(fields, (TagFields{VariantBool::True, nul_padded(t.title, 30),
                                     nul_padded(t.artist, 30), nul_padded(t.album, 30),
                                     widen_utf8(t.year), nul_padded(t.comment, 28)}));
    }
}

// The five setters as the control runs them: cut the text, then write it.
void set_all(const std::string& path, const std::vector<WideString>& texts) {
    // Codes 0 to 4 take texts[0] to texts[4]: title, artist, album, year, comment. An ASSERT
    // failing here leaves only set_all; the calling test goes on.
    for (std::int16_t code = 0; code < 5; ++code) {
        WideString text = texts[static_cast<std::size_t>(code)];
        CutToField(code, text);
        ASSERT_EQ(WriteTagField(code, text, widen_utf8(path), kernel::real_file_system()), 0);
    }
}

TEST_F(TagInterop, TagsWrittenHereReadRightWithMutagen) {
    if (!installed(TUNEBRIX_PYTHON)) GTEST_SKIP() << "needs Python with mutagen";
    // The file carries no ID3v1 tag, so the writer must append one.
    const std::string path = encode("plain.mp3", "-t");
    const std::string audio_before = read_file(path);
    set_all(path, {u"Caf\u00E9 del Mar, a title far longer than thirty", u"Artist", u"Album",
                   u"19845", u"A comment that goes on past twenty-eight"});

    const std::string after = read_file(path);
    // Writing appends exactly one 128-byte tag and leaves every earlier byte, the audio, as it
    // was.
    ASSERT_EQ(after.size(), audio_before.size() + 128);
    EXPECT_EQ(after.substr(0, audio_before.size()), audio_before);
    const nlohmann::json frames = mutagen_frames(path);
    // Only these five keys are expected: no track or genre was set, so mutagen must report none.
    EXPECT_EQ(frames, (nlohmann::json{{"TIT2", "Caf\u00E9 del Mar, a title far long"},
                                      {"TPE1", "Artist"},
                                      {"TALB", "Album"},
                                      {"TDRC", "1984"},
                                      // mutagen strips the trailing space
                                      {"COMM:ID3v1 Comment:eng", "A comment that goes on past"}}))
        << frames.dump();
}

TEST_F(TagInterop, MutagenSeesTheEraserBlankButKeepsTrackAndGenre) {
    if (!installed(TUNEBRIX_PYTHON)) GTEST_SKIP() << "needs Python with mutagen";
    // lame's tag sets track 7 and genre Rock, which the text setters and the eraser must both
    // leave alone.
    const std::string path =
        encode("lame.mp3", "--id3v1-only --tn 7 --tg Rock --tt Old --ta Old --tc Old");
    set_all(path, {u"New title", u"New artist", u"New album", u"2024", u"New comment"});
    nlohmann::json frames = mutagen_frames(path);
    EXPECT_EQ(frames["TIT2"], "New title");
    EXPECT_EQ(frames["TDRC"], "2024");
    EXPECT_EQ(frames["TRCK"], "7");
    EXPECT_EQ(frames["TCON"], "Rock");

    ASSERT_TRUE(DeleteAllTags(widen_utf8(path), kernel::real_file_system()));
    frames = mutagen_frames(path);
    // After erasing, the text frames must be gone entirely, leaving exactly the track and the
    // genre.
    EXPECT_EQ(frames, (nlohmann::json{{"TRCK", "7"}, {"TCON", "Rock"}})) << frames.dump();
}

TEST_F(TagInterop, TagWrittenAfterAnApeTagLeavesItReadable) {
    if (!installed(TUNEBRIX_PYTHON)) GTEST_SKIP() << "needs Python with mutagen";
    // An APEv2 tag is written at the end of the file before any ID3v1 tag exists.
    const std::string path = encode("ape.mp3", "-t");
    const std::string ape = std::string(TUNEBRIX_PYTHON) + " " + quoted(TUNEBRIX_APEV2_SCRIPT);
    // The replay-gain item is quoted as one argument because its value holds a space.
    run(ape + " write " + quoted(path) + " Title=Evening 'REPLAYGAIN_TRACK_GAIN=-6.20 dB'");
    const std::string before = read_file(path);
    // The "TAG" inside the APE tag's marker is not read as a tag.
    EXPECT_EQ(ReadTag(widen_utf8(path), kernel::real_file_system()).has_tag, VariantBool::False);

    // The empty album and comment are still written, one setter call each.
    set_all(path, {u"Dawn", u"Osc", u"", u"2024", u""});
    const std::string after = read_file(path);
    // The new tag goes after the APE tag, whose bytes stay unchanged, and the APE items still read
    // back whole.
    ASSERT_EQ(after.size(), before.size() + 128);
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(nlohmann::json::parse(run(ape + " read " + quoted(path))),
              (nlohmann::json{{"Title", "Evening"}, {"REPLAYGAIN_TRACK_GAIN", "-6.20 dB"}}));
    const nlohmann::json frames = mutagen_frames(path);
    EXPECT_EQ(frames["TIT2"], "Dawn");
    EXPECT_EQ(frames["TDRC"], "2024");
}

}  // namespace
}  // namespace tunebrix::tags
