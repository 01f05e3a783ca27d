// Output device 2: the WAV file, the play range rules, the end flag, output
// paths, broken streams; and a sound server that cannot be reached.
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "tests/unit/decoder/engine_test_support.h"

namespace tunebrix::engine_test {
namespace {

// Converts into WAV files through output device 2 of the default player, keeping the end flag Play
// writes in flag_.
class WavOutput : public EngineTest {
  protected:
    // Plays [start, stop) into `path` and waits for the end; answers Play's.
    int32_t convert(int32_t start, int32_t stop, const std::string& path) {
        EXPECT_NE(SetOutputDevice(2, path.c_str()), 0);
        const int32_t answer = Play(start, stop, &flag_);
        if (answer == 0) {
            // Play answers 0 when it has started; the wait then lasts while the mode is 3 and must
            // end in mode 2.
            EXPECT_EQ(wait_while_mode(3), 2);
        }
        return answer;
    }
    // Decodes a whole file as a reference; Stop returns the player to mode 1 so a later Open or
    // Play is accepted, and a failed read gives an empty Wav after the failure has been reported.
    Wav whole(const std::string& file) {
        EXPECT_NE(open_file(media(file)), 0);
        EXPECT_EQ(convert(0, 0, out("whole.wav")), 0);
        EXPECT_NE(Stop(), 0);
        auto wav = read_wav(out("whole.wav"));
        EXPECT_TRUE(wav);
        return wav.value_or(Wav{});
    }

    // Starts as -1, all bits set, so a high byte still at 0xFF shows that only the low byte was
    // written.
    int16_t flag_ = -1;
};

TEST_F(WavOutput, ConvertsTheWholeFileWithRightHeader) {
    ASSERT_NE(open_file(media("cbr128.mp3")), 0);
    ASSERT_EQ(convert(0, 0, out("a.wav")), 0);
    EXPECT_EQ(low_byte(flag_), 1u) << "ended by itself";
    EXPECT_EQ(high_byte(flag_), 0xFFu) << "only the low byte is written";
    EXPECT_EQ(GetCurrentPos(), 2000);
    const auto wav = read_wav(out("a.wav"));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->format, 1);
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->rate, 44100u);
    EXPECT_EQ(wav->bits, 16);
    // 2000 ms at 44100 Hz is 88200 frames of two 16-bit samples.
    EXPECT_EQ(wav->frames(), 88200u);
    EXPECT_EQ(wav->data_size, wav->samples.size() * 2);
    // The RIFF size counts everything after the file's first eight bytes.
    EXPECT_EQ(wav->riff_size, std::filesystem::file_size(out("a.wav")) - 8);
}

TEST_F(WavOutput, KeepsTheChannelsAndRateOfTheStream) {
    ASSERT_NE(open_file(media("mpeg25.mp3")), 0);
    ASSERT_EQ(convert(0, 0, out("a.wav")), 0);
    const auto wav = read_wav(out("a.wav"));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->rate, 8000u);
    // The 1000 ms stream at 8000 Hz gives 8000 frames.
    EXPECT_EQ(wav->frames(), 8000u);
    // After the conversion the player is in mode 2, where Open fails and the earlier file stays,
    // as the unchanged frequency shows.
    EXPECT_EQ(open_file(media("mono.mp3")), 0) << "mode 2 refuses Open";
    EXPECT_EQ(GetFrequency(), 8000);
}

// One Play range and the milliseconds it must really cover. A start of 0 keeps the start of an
// earlier Play, and a start that is negative, at the length or not below a nonzero stop is ignored
// the same way, leaving 0 when there was none.
struct RangeCase {
    const char* name;
    int32_t earlier_start;  // a Play(earlier_start, 0) before, or -1 for none
    int32_t start, stop;
    uint32_t expected_start_ms;
    int64_t expected_stop_ms;  // -1: the end of the file
};

// vbr.mp3 is 3000 ms long.
const RangeCase kRanges[] = {
    {"whole", -1, 0, 0, 0, -1},
    {"start_and_stop", -1, 500, 1500, 500, 1500},
    {"odd_milliseconds", -1, 1234, 2345, 1234, 2345},
    {"stop_zero_means_end", -1, 500, 0, 500, -1},
    {"stop_past_length_means_end", -1, 500, 3001, 500, -1},
    {"negative_stop_is_past_length", -1, 500, -1, 500, -1},
    {"start_not_below_stop_is_ignored", -1, 1500, 500, 0, 500},
    {"start_equal_stop_is_ignored", -1, 700, 700, 0, 700},
    {"negative_start_is_ignored", -1, -1, 0, 0, -1},
    {"start_at_length_is_ignored", -1, 3000, 0, 0, -1},
    {"last_millisecond", -1, 2999, 3000, 2999, -1},
    {"earlier_start_stays", 1000, 0, 0, 1000, -1},
    {"earlier_start_stays_past_stop", 1000, 0, 800, 1000, 800},
    {"new_start_replaces_earlier", 1000, 200, 0, 200, -1},
};

class PlayRange : public WavOutput, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PlayRange, PlaysExactlyTheSamplesOfTheRange) {
    const RangeCase& c = GetParam();
    const Wav all = whole("vbr.mp3");
    // 3000 ms at 44100 Hz is 132300 frames.
    ASSERT_EQ(all.frames(), 132300u);
    if (c.earlier_start >= 0) {
        ASSERT_EQ(convert(c.earlier_start, 0, out("earlier.wav")), 0);
        ASSERT_NE(Stop(), 0);
    }
    ASSERT_EQ(convert(c.start, c.stop, out("range.wav")), 0);
    const auto range = read_wav(out("range.wav"));
    ASSERT_TRUE(range);
    // Milliseconds become frames by truncation: odd_milliseconds runs from 1234 * 44100 / 1000 =
    // 54419 to 2345 * 44100 / 1000 = 103414, 48995 frames.
    const std::size_t first = uint64_t{c.expected_start_ms} * 44100 / 1000;
    const std::size_t last =
        c.expected_stop_ms < 0 ? all.frames() : uint64_t(c.expected_stop_ms) * 44100 / 1000;
    // A stop before the start, as 800 after the kept start of 1000, must write no frames.
    const std::size_t frames = last > first ? last - first : 0;
    ASSERT_EQ(range->frames(), frames);
    // Samples are interleaved stereo, so frame first begins at sample first * 2.
    EXPECT_TRUE(
        std::equal(range->samples.begin(), range->samples.end(), all.samples.begin() + first * 2))
        << "the range's samples differ from the same samples of the whole decode";
    // The low byte is 1 whether the play ended at a stop position or at the file's end.
    EXPECT_EQ(low_byte(flag_), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ranges, PlayRange, ::testing::ValuesIn(kRanges),
                         [](const auto& info) { return std::string(info.param.name); });

// The length is what a whole conversion decodes: for a file cut mid-frame and
// for streams whose rate changes mid-stream (they end at the change), as for
// whole files. Each decodes the same samples as the start of cbr128.mp3, at
// its rate, and none more.
struct DecodedLengthCase {
    const char* file;
    int32_t length_ms;
};

// Lets GoogleTest print a parameter by its file name.
void PrintTo(const DecodedLengthCase& c, std::ostream* os) {
    *os << c.file;
}

class DecodedLength : public WavOutput, public ::testing::WithParamInterface<DecodedLengthCase> {};

TEST_P(DecodedLength, LengthEqualsTheConversion) {
    const Wav reference = whole("cbr128.mp3");
    const Wav wav = whole(GetParam().file);
    EXPECT_EQ(GetLength(), GetParam().length_ms);
    // The length is the whole conversion's frame count in milliseconds, truncated: 1986 ms for
    // each cut file.
    EXPECT_EQ(GetLength(), static_cast<int32_t>(wav.frames() * 1000 / 44100));
    EXPECT_EQ(wav.rate, 44100u);
    EXPECT_EQ(wav.channels, 2);
    // Each file must decode to a prefix of cbr128.mp3's samples, never more.
    ASSERT_LE(wav.frames(), reference.frames());
    EXPECT_TRUE(std::equal(wav.samples.begin(), wav.samples.end(), reference.samples.begin()));
}

INSTANTIATE_TEST_SUITE_P(Files, DecodedLength,
                         ::testing::Values(DecodedLengthCase{"cbr128.mp3", 2000},
                                           DecodedLengthCase{"cut1.mp3", 1986},
                                           DecodedLengthCase{"cut150.mp3", 1986},
                                           DecodedLengthCase{"cut400.mp3", 1986},
                                           DecodedLengthCase{"joined_48k.mp3", 2000},
                                           DecodedLengthCase{"joined_22k.mp3", 2000}),
                         [](const auto& info) {
                             // Test names are the file names up to the first dot, such as cut150.
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

// Unlike earlier_start_stays, a new Open forgets the 1000 ms start, so Play from 0 writes all
// 132300 frames.
TEST_F(WavOutput, OpenResetsTheStartToZero) {
    ASSERT_NE(open_file(media("vbr.mp3")), 0);
    ASSERT_EQ(convert(1000, 0, out("a.wav")), 0);
    ASSERT_NE(Stop(), 0);
    ASSERT_NE(open_file(media("vbr.mp3")), 0);
    ASSERT_EQ(convert(0, 0, out("b.wav")), 0);
    EXPECT_EQ(read_wav(out("b.wav"))->frames(), 132300u);
}

TEST_F(WavOutput, AnotherPlayWritesTheFileAfresh) {
    ASSERT_NE(open_file(media("vbr.mp3")), 0);
    ASSERT_EQ(convert(0, 0, out("a.wav")), 0);
    // The first conversion left mode 2, and Play is accepted there.
    ASSERT_EQ(convert(0, 100, out("a.wav")), 0) << "Play in mode 2";
    const auto wav = read_wav(out("a.wav"));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->frames(), 4410u);
    // 100 ms is 4410 frames of 4 bytes after a 44-byte header, 17684 bytes, so nothing of the
    // longer first output remains.
    EXPECT_EQ(std::filesystem::file_size(out("a.wav")), 44u + 4410u * 4);
}

TEST_F(WavOutput, PathsThatCannotBeWrittenFailPlay) {
    ASSERT_NE(open_file(media("cbr128.mp3")), 0);
    // Pads a name so that the directory, a slash and the name make exactly 260 characters.
    const std::string too_long = out(std::string(260 - dir_.string().size() - 1, 'a'));
    ASSERT_EQ(too_long.size(), 260u);
    // out("") is the directory itself with a trailing separator, hence EISDIR.
    const std::pair<std::string, int32_t> cases[] = {{too_long, ENAMETOOLONG},
                                                     {out("no/such/dir.wav"), ENOENT},
                                                     {"", ENOENT},
                                                     {out(""), EISDIR}};
    for (const auto& [path, error] : cases) {
        // Reset before each case so the check below sees the flag this failing Play wrote.
        flag_ = -1;
        EXPECT_NE(convert(0, 0, path), 0) << path;
        EXPECT_EQ(GetPlayerMode(), 1) << path;
        EXPECT_EQ(low_byte(flag_), 1u) << path;
        EXPECT_EQ(GetEndError(), error) << path << ": why Play failed";
    }
    EXPECT_FALSE(std::filesystem::exists(too_long));
    // A path cut to fit would have created this 259-character prefix.
    EXPECT_FALSE(std::filesystem::exists(too_long.substr(0, 259)))
        << "a long path is refused, never cut short";
}

// The output named the MP3 being decoded: by its own name, through a symbolic
// link or a hard link. Play fails before anything is written and tells why;
// the MP3 comes out byte for byte as it was.
TEST_F(WavOutput, TheFileBeingDecodedIsNeverWrittenOver) {
    const std::string mp3 = out("song.mp3");
    std::filesystem::copy_file(media("cbr128.mp3"), mp3);
    std::filesystem::create_symlink(mp3, out("symbolic.wav"));
    std::filesystem::create_hard_link(mp3, out("hard.wav"));
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    };
    const std::vector<char> before = bytes(mp3);
    ASSERT_NE(open_file(mp3), 0);
    // The file itself, a symbolic link, a hard link and a spelling through ./ all name the same
    // file, and all are refused.
    for (const std::string& path : {mp3, out("symbolic.wav"), out("hard.wav"), out("./song.mp3")}) {
        flag_ = -1;
        EXPECT_NE(convert(0, 0, path), 0) << path;
        EXPECT_EQ(GetEndError(), TUNEBRIX_END_SAME_FILE) << path;
        EXPECT_EQ(GetPlayerMode(), 1) << path;
        EXPECT_EQ(low_byte(flag_), 1u) << path;
        EXPECT_EQ(bytes(mp3), before) << path;
    }
    // Another file converts, and the reason of the refusal is gone.
    ASSERT_EQ(convert(0, 0, out("other.wav")), 0);
    // A successful Play clears the end error the refusals left.
    EXPECT_EQ(GetEndError(), 0);
    EXPECT_TRUE(read_wav(out("other.wav")));
}

TEST_F(WavOutput, APathOfTheFullLengthIsWritten) {
    ASSERT_NE(open_file(media("cbr128.mp3")), 0);
    // 259 characters, one below the refused length, is accepted and written.
    const std::string longest = out(std::string(259 - dir_.string().size() - 1, 'b'));
    ASSERT_EQ(longest.size(), 259u);
    EXPECT_EQ(convert(0, 0, longest), 0);
    EXPECT_TRUE(read_wav(longest));
}

TEST_F(WavOutput, OtherDevicesAreIgnored) {
    ASSERT_NE(open_file(media("cbr128.mp3")), 0);
    ASSERT_NE(SetOutputDevice(2, out("kept.wav").c_str()), 0);
    // Devices other than 0, 1 and 2 are refused and do not replace the path set for device 2.
    for (int32_t device : {-1, 3, 7}) {
        EXPECT_EQ(SetOutputDevice(device, out("other.wav").c_str()), 0) << device;
    }
    ASSERT_EQ(Play(0, 0, &flag_), 0);
    ASSERT_EQ(wait_while_mode(3), 2);
    EXPECT_TRUE(read_wav(out("kept.wav")));
    EXPECT_FALSE(std::filesystem::exists(out("other.wav")));
}

TEST_F(WavOutput, WindowsStylePathsGoThroughTheDriveTable) {
    // TUNEBRIX_DRIVES maps drive Q to the test directory, so the backslash path lands there with
    // its non-ASCII name kept.
    ASSERT_EQ(::setenv("TUNEBRIX_DRIVES", ("Q=" + dir_.string()).c_str(), 1), 0);
    ASSERT_NE(open_file(media("cbr128.mp3")), 0);
    ASSERT_EQ(convert(0, 0, "Q:\\caf\xc3\xa9.wav"), 0);
    EXPECT_TRUE(read_wav(out("caf\xc3\xa9.wav")));
    ::unsetenv("TUNEBRIX_DRIVES");
}

// A stream that breaks plays what decodes, then ends by itself.
TEST_F(WavOutput, BrokenStreamsEndByThemselves) {
    for (const char* file : {"truncated.mp3", "corrupt.mp3"}) {
        ASSERT_NE(open_file(media(file)), 0) << file;
        // Starts at 0, so a low byte of 1 can only come from the engine.
        flag_ = 0;
        ASSERT_EQ(convert(0, 0, out("broken.wav")), 0) << file;
        EXPECT_EQ(low_byte(flag_), 1u) << file;
        const auto wav = read_wav(out("broken.wav"));
        ASSERT_TRUE(wav) << file;
        EXPECT_GT(wav->frames(), 0u) << file;
        // Some audio decodes, but less than 88200 frames, two seconds at 44.1 kHz.
        EXPECT_LT(wav->frames(), 88200u) << file;
        EXPECT_EQ(wav->data_size, wav->samples.size() * 2) << file;
        EXPECT_EQ(GetEndError(), 0) << file << ": a broken MP3 is no failure of the output";
        // Back to mode 1, since Open is refused in mode 2 after a conversion.
        EXPECT_NE(Stop(), 0);
    }
}

TEST_F(WavOutput, StopAndCloseAfterTheEnd) {
    ASSERT_NE(open_file(media("cbr128.mp3")), 0);
    ASSERT_EQ(convert(0, 0, out("a.wav")), 0);
    EXPECT_NE(Stop(), 0);
    EXPECT_EQ(GetPlayerMode(), 1);
    EXPECT_EQ(low_byte(flag_), 1u) << "Stop after the end leaves the flag";
    EXPECT_EQ(GetEndError(), 0) << "the play reached its end";
    // Stop in mode 1 answers 0, and Close with no file open does too.
    EXPECT_EQ(Stop(), 0);
    EXPECT_NE(Close(), 0);
    EXPECT_EQ(GetPlayerMode(), 0);
    EXPECT_EQ(Close(), 0);
}

TEST_F(WavOutput, PlayWithoutFileDoesNothing) {
    flag_ = 0x1234;
    // With no file, Play fails and leaves the flag untouched.
    EXPECT_NE(Play(0, 0, &flag_), 0);
    EXPECT_EQ(GetPlayerMode(), 0);
    EXPECT_EQ(flag_, 0x1234);
}

TEST_F(EngineTest, WithoutSoundServerPlayFailsAtOnce) {
    // PULSE_SERVER names a socket that does not exist, so devices 0 and 1 cannot reach a sound
    // server.
    ASSERT_EQ(::setenv("PULSE_SERVER", "unix:/nonexistent/socket", 1), 0);
    ASSERT_NE(open_file(media("cbr128.mp3")), 0);
    for (int32_t device : {0, 1}) {
        int16_t flag = -1;
        ASSERT_NE(SetOutputDevice(device, ""), 0);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_NE(Play(0, 0, &flag), 0);
        // Play must fail within 2.5 s, keep the file open, set the flag's low byte and give
        // ECONNREFUSED as its end error.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);
        EXPECT_EQ(GetPlayerMode(), 1);
        EXPECT_EQ(low_byte(flag), 1u);
        EXPECT_EQ(GetEndError(), ECONNREFUSED);
    }
}

TEST_F(EngineTest, SetPriorityTakesTheSevenWindowsPriorities) {
    // Seven values are accepted, -15, -2, -1, 0, 1, 2 and 15; the values around them are refused.
    for (int32_t p : {-15, -2, -1, 0, 1, 2, 15}) EXPECT_NE(SetPriority(p), 0) << p;
    for (int32_t p : {-16, -14, -3, 3, 14, 16, 42}) EXPECT_EQ(SetPriority(p), 0) << p;
}

}  // namespace
}  // namespace tunebrix::engine_test
