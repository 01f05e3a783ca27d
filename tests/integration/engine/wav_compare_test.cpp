// The engine's WAV output against mpg123's own decode (mpg123 -w) of the same
// file: same format, same sample count, identical samples; for whole files
// and for ranges, which must land on the exact sample.
#include <cstdlib>
#include <random>

#include "tests/unit/decoder/engine_test_support.h"

namespace tunebrix::engine_test {
namespace {

class AgainstMpg123 : public EngineTest {
  protected:
    Wav reference(const std::string& file) {
        const std::string path = out("reference.wav");
        const std::string command = "mpg123 -q -w '" + path + "' '" + media(file) + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        auto wav = read_wav(path);
        EXPECT_TRUE(wav) << "mpg123 wrote no WAV file";
        return wav.value_or(Wav{});
    }
    Wav engine(const std::string& file, int32_t start, int32_t stop) {
        EXPECT_NE(open_file(media(file)), 0) << file;
        EXPECT_NE(SetOutputDevice(2, out("engine.wav").c_str()), 0);
        int16_t flag = -1;
        EXPECT_EQ(Play(start, stop, &flag), 0);
        EXPECT_EQ(wait_while_mode(3), 2);
        EXPECT_EQ(low_byte(flag), 1u);
        auto wav = read_wav(out("engine.wav"));
        EXPECT_TRUE(wav) << "the engine wrote no WAV file";
        return wav.value_or(Wav{});
    }
};

// The position of the first sample that differs, or -1.
long first_difference(const std::vector<int16_t>& a, std::size_t a_from,
                      const std::vector<int16_t>& b) {
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (a_from + i >= a.size() || a[a_from + i] != b[i]) return static_cast<long>(i);
    }
    return -1;
}

// A file name as a test name: letters and digits only.
std::string as_test_name(std::string name) {
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

class WholeFile : public AgainstMpg123, public ::testing::WithParamInterface<const char*> {};

TEST_P(WholeFile, SameSamplesAsMpg123) {
    const Wav expected = reference(GetParam());
    const Wav actual = engine(GetParam(), 0, 0);
    ASSERT_GT(expected.frames(), 0u);
    EXPECT_EQ(actual.format, 1);
    EXPECT_EQ(actual.bits, 16);
    EXPECT_EQ(actual.channels, expected.channels);
    EXPECT_EQ(actual.rate, expected.rate);
    ASSERT_EQ(actual.frames(), expected.frames());
    EXPECT_EQ(first_difference(expected.samples, 0, actual.samples), -1);
    // A cut-off stream decodes short of the length its frames' headers give.
    if (std::string(GetParam()) != "truncated.mp3") {
        EXPECT_EQ(GetLength(), static_cast<int32_t>(expected.frames() * 1000 / expected.rate))
            << "the length is the decoded sample count";
    }
}

INSTANTIATE_TEST_SUITE_P(Media, WholeFile,
                         ::testing::Values("cbr128.mp3", "stereo.mp3", "dual.mp3", "mono.mp3",
                                           "vbr.mp3", "vbr_noxing.mp3", "mpeg2.mp3", "mpeg25.mp3",
                                           "layer2.mp2", "layer1.mp1", "truncated.mp3"),
                         [](const auto& info) { return as_test_name(info.param); });

struct RangeCase {
    const char* file;
    int32_t start_ms, stop_ms;
    // A start inside the first frame plays from the first sample (positions
    // count in frames there): how a whole file is asked for, from 1 ms.
    bool from_first_sample = false;
};

class Range : public AgainstMpg123, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(Range, SameSamplesAsTheSameStretchOfMpg123sDecode) {
    const RangeCase& c = GetParam();
    const Wav whole = reference(c.file);
    const Wav part = engine(c.file, c.start_ms, c.stop_ms);
    const std::size_t first = c.from_first_sample ? 0 : uint64_t(c.start_ms) * whole.rate / 1000;
    const std::size_t last = uint64_t(c.stop_ms) * whole.rate / 1000;
    ASSERT_EQ(part.frames(), last - first);
    EXPECT_EQ(first_difference(whole.samples, first * whole.channels, part.samples), -1);
}

// Starts inside the first frame (26 ms at 44.1 kHz, 72 ms for MPEG-2.5 at
// 8 kHz), in the next frames (reached by decoding from the start) and far
// into the file (reached by seeking), on MPEG-1, MPEG-2 and MPEG-2.5, both
// layers with overlap and the low-rate streams whose bit reservoir reaches
// back over several frames, also filled up by noise.
const RangeCase kRanges[] = {
    {"cbr128.mp3", 1, 2, true},
    {"cbr128.mp3", 13, 1977, true},
    {"cbr128.mp3", 27, 1977},
    {"cbr128.mp3", 1000, 1999},
    {"vbr.mp3", 333, 2222},
    {"vbr.mp3", 2500, 2999},
    {"vbr_noxing.mp3", 1700, 3000},
    {"mono.mp3", 777, 1555},
    {"mpeg2.mp3", 250, 750},
    {"mpeg25.mp3", 1, 999, true},
    {"mpeg25.mp3", 73, 999},
    {"mpeg25.mp3", 500, 999},
    {"mpeg25.mp3", 625, 875},
    {"layer2.mp2", 100, 900},
    {"noise_lowrate.mp3", 1000, 1500},
    {"noise_lowrate.mp3", 1777, 2500},
    {"noise_lowrate.mp3", 2222, 2900},
};

INSTANTIATE_TEST_SUITE_P(Ranges, Range, ::testing::ValuesIn(kRanges), [](const auto& info) {
    return as_test_name(info.param.file) + "_" + std::to_string(info.param.start_ms) + "_" +
           std::to_string(info.param.stop_ms);
});

// Many ranges at seeded random places in noisy streams: a start a single
// sample off, or samples off by one (as from a decoder whose state differs
// from a decode from the start), shows in some of them.
class RandomRanges : public AgainstMpg123, public ::testing::WithParamInterface<const char*> {};

TEST_P(RandomRanges, SameSamplesAsTheSameStretchOfMpg123sDecode) {
    const Wav whole = reference(GetParam());
    ASSERT_GT(whole.rate, 0u);
    const auto length_ms = static_cast<int32_t>(whole.frames() * 1000 / whole.rate);
    ASSERT_GT(length_ms, 1000);
    std::mt19937 random(20261213);
    // Past the first frame, where every start lands on its sample.
    std::uniform_int_distribution<int32_t> start_ms(100, length_ms - 400);
    std::uniform_int_distribution<int32_t> duration_ms(20, 390);
    for (int i = 0; i < 40; ++i) {
        const int32_t start = start_ms(random);
        const int32_t stop = start + duration_ms(random);
        SCOPED_TRACE(testing::Message() << "range " << start << " to " << stop << " ms");
        const Wav part = engine(GetParam(), start, stop);
        const std::size_t first = uint64_t(start) * whole.rate / 1000;
        const std::size_t last = uint64_t(stop) * whole.rate / 1000;
        ASSERT_EQ(part.frames(), last - first);
        EXPECT_EQ(first_difference(whole.samples, first * whole.channels, part.samples), -1);
        ASSERT_NE(Close(), 0);  // for the next Open
    }
}

INSTANTIATE_TEST_SUITE_P(Media, RandomRanges,
                         ::testing::Values("noise_mpeg2.mp3", "noise_mpeg25.mp3",
                                           "noise_lowrate.mp3"),
                         [](const auto& info) { return as_test_name(info.param); });

}  // namespace
}  // namespace tunebrix::engine_test
