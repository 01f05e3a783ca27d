// Open: the stream facts of every MPEG version and layer, and what Open
// refuses.
#include <sys/stat.h>
#include <unistd.h>

#include "tests/unit/decoder/engine_test_support.h"

namespace tunebrix::engine_test {
namespace {

struct Facts {
    const char* file;
    int32_t frequency;
    int32_t bitrate;
    int32_t layer;
    int32_t stereo_mode;
    int32_t length_ms;
};

// Lengths: the encoder's delay and padding are removed where a LAME header
// says so (the 2 s, 1 s and 3 s sources come back whole); streams without one
// keep every frame (layer II: 42 frames of 1152 samples at 48 kHz; layer I:
// 100 frames of 384 at 48 kHz; the VBR stream without header: 116 frames).
const Facts kFacts[] = {
    {"cbr128.mp3", 44100, 128000, 3, 1, 2000}, {"stereo.mp3", 44100, 160000, 3, 0, 2000},
    {"dual.mp3", 44100, 128000, 3, 2, 2000},   {"mono.mp3", 44100, 64000, 3, 3, 2000},
    {"mpeg2.mp3", 22050, 64000, 3, 1, 1000},   {"mpeg25.mp3", 8000, 24000, 3, 1, 1000},
    {"layer2.mp2", 48000, 192000, 2, 0, 1008}, {"layer1.mp1", 48000, 32000, 1, 3, 800},
    {"vbr.mp3", 44100, -1, 3, 1, 3000},        {"vbr_noxing.mp3", 44100, -1, 3, 1, 3030},
};

class StreamFacts : public EngineTest, public ::testing::WithParamInterface<Facts> {};

TEST_P(StreamFacts, OpenReportsTheStream) {
    const Facts& f = GetParam();
    ASSERT_NE(open_file(media(f.file)), 0);
    EXPECT_EQ(GetPlayerMode(), 1);
    EXPECT_EQ(GetFrequency(), f.frequency);
    EXPECT_EQ(GetLayer(), f.layer);
    EXPECT_EQ(GetStereoMode(), f.stereo_mode);
    EXPECT_EQ(GetLength(), f.length_ms);
    EXPECT_NE(Seekable(), 0);
    EXPECT_EQ(GetCurrentPos(), 0);
    if (f.bitrate > 0) {
        EXPECT_EQ(GetBitrate(), f.bitrate);
    } else {
        // VBR: the average over the file, whatever its first frame says.
        struct stat st {};
        ASSERT_EQ(::stat(media(f.file).c_str(), &st), 0);
        const double average = st.st_size * 8.0 / (f.length_ms / 1000.0);
        EXPECT_NEAR(GetBitrate(), average, average * 0.04);
    }
}

INSTANTIATE_TEST_SUITE_P(Media, StreamFacts, ::testing::ValuesIn(kFacts), [](const auto& info) {
    std::string name = info.param.file;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
});

// A file grown to 2 GiB past its frames (truncate, a copy padded with
// zeros): the bytes that are no audio do not count, so the bit rate is the
// stream's own, not an average over gigabytes of nothing that overflows 32 bits.
TEST_F(EngineTest, BytesPastTheFramesDoNotCountInTheBitrate) {
    for (const char* file : {"cbr128.mp3", "vbr.mp3"}) {
        ASSERT_NE(open_file(media(file)), 0) << file;
        const int32_t own = GetBitrate();
        ASSERT_NE(Close(), 0);
        const std::string grown = out(std::string("grown-") + file);
        std::filesystem::copy_file(media(file), grown);
        std::filesystem::resize_file(grown, std::uintmax_t{2} << 30);
        ASSERT_NE(open_file(grown), 0) << file;
        EXPECT_GT(GetBitrate(), 0) << file;
        EXPECT_NEAR(GetBitrate(), own, own * 0.02) << file;
        ASSERT_NE(Close(), 0);
    }
}

class RefusedInput : public EngineTest {
  protected:
    // Every kind of path Open must refuse, made in the test's directory.
    std::vector<std::string> refused_paths() {
        const std::string fifo = out("fifo.mp3");
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::filesystem::create_directory(out("folder.mp3"));
        return {out("missing.mp3"), out("folder.mp3"),  fifo, "/dev/zero", media("text.txt"),
                media("empty.mp3"), "C:\\no\\such.mp3", ""};
    }
};

TEST_F(RefusedInput, OpenRefusesWhatIsNoMpegFileInModeZero) {
    for (const std::string& path : refused_paths()) {
        EXPECT_EQ(open_file(path), 0) << path;
        EXPECT_EQ(GetPlayerMode(), 0) << path;
        EXPECT_EQ(GetLength(), -1) << path;
    }
    EXPECT_EQ(Open(nullptr, 0, 0, 0, 0, 0, 0, 0, 0), 0);
}

TEST_F(RefusedInput, AFailedOpenKeepsTheOpenFile) {
    ASSERT_NE(open_file(media("mpeg2.mp3")), 0);
    for (const std::string& path : refused_paths()) {
        EXPECT_EQ(open_file(path), 0) << path;
        EXPECT_EQ(GetPlayerMode(), 1) << path;
        EXPECT_EQ(GetFrequency(), 22050) << path;
    }
}

TEST_F(EngineTest, OpenInModeOneReplacesTheFile) {
    ASSERT_NE(open_file(media("mpeg2.mp3")), 0);
    ASSERT_NE(open_file(media("layer2.mp2")), 0);
    EXPECT_EQ(GetFrequency(), 48000);
    EXPECT_EQ(GetPlayerMode(), 1);
}

// Windows-style paths go through the drive table and the code page (UTF-8
// unless TUNEBRIX_CODEPAGE says otherwise).
TEST_F(EngineTest, OpenMapsWindowsPathsThroughTheDriveTable) {
    std::filesystem::create_directories(dir_ / "Musik");
    std::filesystem::copy_file(media("cbr128.mp3"), dir_ / "Musik" / "caf\xc3\xa9.mp3");
    ASSERT_EQ(::setenv("TUNEBRIX_DRIVES", ("C=/;Q=" + dir_.string()).c_str(), 1), 0);
    EXPECT_NE(open_file("Q:\\Musik\\caf\xc3\xa9.mp3"), 0);
    EXPECT_NE(open_file("q:/Musik\\caf\xc3\xa9.mp3"), 0);
    EXPECT_EQ(open_file("Q:\\Musik\\cafe.mp3"), 0);
    EXPECT_EQ(open_file("R:\\Musik\\caf\xc3\xa9.mp3"), 0) << "a drive the table lacks";
    std::filesystem::copy_file(media("cbr128.mp3"), dir_ / "Musik" / "plain.mp3");
    EXPECT_NE(open_file((dir_ / "Musik" / "plain.mp3").string()), 0) << "host path";
    ::unsetenv("TUNEBRIX_DRIVES");
}

}  // namespace
}  // namespace tunebrix::engine_test
