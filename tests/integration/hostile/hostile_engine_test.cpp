// The engine's Open on paths that name no playable regular file: a clear 0 at
// once (a FIFO without a writer included), the file open before kept; and on
// the large or long ones that do name a file.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "tests/integration/hostile/hostile_files.h"
#include "tests/unit/decoder/engine_test_support.h"
#include "tests/unit/tags/tag_test_files.h"

namespace tunebrix::engine_test {
namespace {

using testing_support::contents;
using testing_support::HostileDirectory;
using testing_support::HostilePath;

class HostileOpen : public EngineTest {
  protected:
    HostileDirectory files;
};

TEST_F(HostileOpen, PathsWithoutARegularFileAreRefusedAndTheOpenFileStays) {
    const auto paths = files.unreadable();
    ASSERT_NE(open_file(media("cbr128.mp3")), 0);
    const int32_t length = GetLength();
    for (const HostilePath& p : paths) {
        EXPECT_EQ(open_file(p.path), 0) << p.name;
        EXPECT_EQ(GetPlayerMode(), 1) << p.name;
        EXPECT_EQ(GetLength(), length) << p.name;
    }
    struct stat fifo {};
    ASSERT_EQ(::lstat(files.at("fifo.mp3").c_str(), &fifo), 0);
    EXPECT_TRUE(S_ISFIFO(fifo.st_mode)) << "the FIFO is left as it was";
}

// Bytes the system code page has no character for. In UTF-8 (65001, the
// default) 0xFF starts nothing: it is a stray byte, passed on as itself, and
// reaches the file whose name holds that byte, not the one named U+00FF. In
// 1252 the hole 0x81 stands for U+0081 and reaches the file of that name. The
// code page is the process's, so CTest runs this test once more with
// TUNEBRIX_CODEPAGE=1252.
TEST_F(HostileOpen, BytesTheCodePageLacks) {
    const bool utf8 = testing_support::names_are_utf8();
    const std::string mp3 = contents(media("cbr128.mp3"));
    files.write("bad\xc2\x81.mp3", mp3);  // U+0081
    files.write("bad\xc3\xbf.mp3", mp3);  // U+00FF, 0xFF in 1252
    if (utf8) {
        EXPECT_EQ(open_file(files.at("bad\xff.mp3")), 0) << "no file of that name yet";
        EXPECT_EQ(GetPlayerMode(), 0);
        files.write("bad\xff.mp3", mp3);
        EXPECT_NE(open_file(files.at("bad\xff.mp3")), 0);
    } else {
        ASSERT_STREQ(std::getenv("TUNEBRIX_CODEPAGE"), "1252");
        EXPECT_NE(open_file(files.at("bad\x81.mp3")), 0);
    }
    EXPECT_EQ(GetLength(), 2000);
}

TEST_F(HostileOpen, AFourThousandBytePathOpensItsFile) {
    const std::string path = files.long_path(contents(media("cbr128.mp3")));
    ASSERT_EQ(path.size(), 4000u);
    ASSERT_NE(open_file(path), 0);
    EXPECT_EQ(GetLength(), 2000);
}

// 4 GiB of nothing behind two seconds of audio, and 4 GiB of nothing at all:
// the scan for frames does not read the hole (no hang), and the length is
// the audio's.
TEST_F(HostileOpen, SparseFourGibFiles) {
    const std::string tag = tags::testing::raw_tag("", "", "", "", "");
    const std::string audio = files.sparse("audio.mp3", contents(media("cbr128.mp3")), tag);
    const std::string empty = files.sparse("empty.mp3", "", tag);
    ASSERT_FALSE(audio.empty());
    ASSERT_FALSE(empty.empty());
    EXPECT_EQ(open_file(empty), 0);
    EXPECT_EQ(GetPlayerMode(), 0);
    ASSERT_NE(open_file(audio), 0);
    EXPECT_EQ(GetLength(), 2000);
}

// A file that another program cuts short or lengthens after Open: playback
// ends where the audio now ends, or plays just the length Open measured;
// either way it ends by itself and the player takes the next command.
TEST_F(HostileOpen, AFileThatChangesLengthAfterOpen) {
    struct Case {
        const char* name;
        std::uintmax_t new_size;
        std::size_t min_frames, max_frames;
    };
    const std::string mp3 = contents(media("cbr128.mp3"));
    const Case cases[] = {
        {"cut to 8000 bytes (half a second)", 8000, 1, 44100},
        {"grown by 100,000 zero bytes", mp3.size() + 100000, 88200, 88200},
    };
    for (const Case& c : cases) {
        files.write("changing.mp3", mp3);
        ASSERT_NE(open_file(files.at("changing.mp3")), 0) << c.name;
        ASSERT_EQ(GetLength(), 2000) << c.name;
        std::filesystem::resize_file(files.at("changing.mp3"), c.new_size);
        int16_t flag = -1;
        ASSERT_NE(SetOutputDevice(2, files.at("out.wav").c_str()), 0);
        ASSERT_EQ(Play(0, 0, &flag), 0) << c.name;
        EXPECT_EQ(wait_while_mode(3), 2) << c.name;
        EXPECT_EQ(low_byte(flag), 1u) << c.name;
        const auto wav = read_wav(files.at("out.wav"));
        ASSERT_TRUE(wav) << c.name;
        EXPECT_GE(wav->frames(), c.min_frames) << c.name;
        EXPECT_LE(wav->frames(), c.max_frames) << c.name;
        EXPECT_EQ(wav->data_size, wav->samples.size() * 2) << c.name;
        EXPECT_NE(Close(), 0) << c.name;
    }
}

// The bytes of the layer III frame that starts at `at` (MPEG-1 or MPEG-2).
std::size_t layer3_frame_bytes(const std::string& mp3, std::size_t at) {
    static constexpr int kMpeg1Kbps[] = {0,   32,  40,  48,  56,  64,  80, 96,
                                         112, 128, 160, 192, 224, 256, 320};
    static constexpr int kMpeg2Kbps[] = {0,  8,  16, 24,  32,  40,  48, 56,
                                         64, 80, 96, 112, 128, 144, 160};
    static constexpr int kMpeg1Rates[] = {44100, 48000, 32000};
    const auto b1 = static_cast<unsigned char>(mp3.at(at + 1));
    const auto b2 = static_cast<unsigned char>(mp3.at(at + 2));
    const bool mpeg1 = ((b1 >> 3) & 3) == 3;
    const int kbps = (mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[b2 >> 4];
    const int rate = kMpeg1Rates[(b2 >> 2) & 3] / (mpeg1 ? 1 : 2);
    return static_cast<std::size_t>((mpeg1 ? 144 : 72) * kbps * 1000 / rate + ((b2 >> 1) & 1));
}

// An MPEG-2 stream at 22.05 kHz whose Xing header claims 2^32 - 1 frames and
// whose one audio frame is followed by MPEG-1 frames at 44.1 kHz: the rate
// measured at Open is not that of the first frames. A decoder held to the
// measured rate resamples, and counted its samples up to the claimed frame
// count for more than a minute inside one call, which Stop waited for. Now
// the frames of the other rate end the stream at once.
TEST_F(HostileOpen, AHeaderClaimingFourBillionFramesCostsNoTime) {
    const std::string mpeg2 = contents(media("mpeg2.mp3"));
    const std::string mpeg1 = contents(media("cbr128.mp3"));
    const std::size_t header_frame = layer3_frame_bytes(mpeg2, 0);
    std::string file = mpeg2.substr(0, header_frame + layer3_frame_bytes(mpeg2, header_frame));
    const std::size_t info = file.find("Info");
    ASSERT_NE(info, std::string::npos) << "lame writes its header as \"Info\" for a constant rate";
    file.replace(info, 4, "Xing");
    file.replace(info + 8, 4, "\xff\xff\xff\xff");  // the frame count
    file += mpeg1.substr(layer3_frame_bytes(mpeg1, 0));
    files.write("claims.mp3", file);

    ASSERT_NE(open_file(files.at("claims.mp3")), 0);
    ASSERT_NE(SetOutputDevice(2, files.at("out.wav").c_str()), 0);
    int16_t flag = -1;
    ASSERT_EQ(Play(0, 0, &flag), 0);
    EXPECT_EQ(wait_while_mode(3, 2s), 2) << "the play ends by itself";
    EXPECT_EQ(low_byte(flag), 1u);
    EXPECT_NE(Stop(), 0);

    ASSERT_EQ(Play(0, 0, &flag), 0);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_NE(Stop(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s) << "Stop waited for the decoder";
    EXPECT_EQ(GetPlayerMode(), 1);
}

// Files that hold less than a millisecond of audio: the length reads 0, and a
// play of the empty range ends by itself at once.
TEST_F(HostileOpen, AFileOfLengthZeroPlaysAnEmptyRangeThatEnds) {
    const std::string wav = files.at("blip.wav");
    const std::string mp3 = files.at("blip.mp3");
    const std::string make = "sox -q -n -r 44100 -c 2 -b 16 '" + wav +
                             "' synth 0.0005 sine 440 && lame --quiet -b 128 '" + wav + "' '" +
                             mp3 + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_NE(open_file(mp3), 0);
    EXPECT_EQ(GetLength(), 0);
    ASSERT_NE(SetOutputDevice(2, files.at("out.wav").c_str()), 0);
    int16_t flag = -1;
    ASSERT_EQ(Play(1, 0, &flag), 0);
    EXPECT_EQ(wait_while_mode(3), 2);
    EXPECT_EQ(low_byte(flag), 1u);
    const auto out = read_wav(files.at("out.wav"));
    ASSERT_TRUE(out);
    EXPECT_LT(out->frames(), 44u) << "under a millisecond";
}

}  // namespace
}  // namespace tunebrix::engine_test
