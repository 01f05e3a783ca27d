// The engine's WAV output on a disk that fills up: before the header, and in
// the middle of the samples. Play reports what it can, playback ends by itself
// with the reason (GetEndError), and the file left behind is a well-formed WAV
// file of whole frames that holds exactly the start of the conversion, or no
// file at all when no audio reached the disk.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tests/unit/decoder/engine_test_support.h"

namespace tunebrix::engine_test {
namespace {

// Files of this process cannot grow beyond `bytes` while the object lives: a
// write that would stops short, the next one fails (EFBIG), as on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
    sighandler_t previous_handler_ = SIG_DFL;
};

class WavDiskFull : public EngineTest {
  protected:
    // Converts the whole open file into `path`; Play's answer.
    int32_t convert(const std::string& path) {
        EXPECT_NE(SetOutputDevice(2, path.c_str()), 0);
        flag_ = -1;
        return Play(0, 0, &flag_);
    }

    int16_t flag_ = -1;
};

TEST_F(WavDiskFull, NoRoomForTheHeaderFailsPlay) {
    ASSERT_NE(open_file(media("cbr128.mp3")), 0);
    EXPECT_NE(convert("/dev/full"), 0);
    EXPECT_EQ(GetPlayerMode(), 1);
    EXPECT_EQ(low_byte(flag_), 1u);
    EXPECT_EQ(GetEndError(), ENOSPC);
    EXPECT_TRUE(std::filesystem::exists("/dev/full")) << "only a file the engine made is removed";
}

// Room for the header and not one frame: the failure leaves no file, rather
// than a WAV file of nothing that looks like a finished conversion.
TEST_F(WavDiskFull, NoRoomForAudioLeavesNoFile) {
    ASSERT_NE(open_file(media("cbr128.mp3")), 0);
    {
        const FileSizeLimit disk(44 + 3);
        ASSERT_EQ(convert(out("cut.wav")), 0);
        EXPECT_EQ(wait_while_mode(3), 2);
    }
    EXPECT_EQ(low_byte(flag_), 1u);
    EXPECT_EQ(GetEndError(), EFBIG);
    EXPECT_FALSE(std::filesystem::exists(out("cut.wav")));
    EXPECT_NE(Stop(), 0);
    EXPECT_EQ(GetEndError(), EFBIG) << "the reason outlives the Stop after the end";
}

// Limits that cut the data in the first buffer, at an odd byte (part of a
// frame on disk), and that leave room for the header alone.
class WavDiskFullMidway : public WavDiskFull, public ::testing::WithParamInterface<rlim_t> {};

TEST_P(WavDiskFullMidway, EndsPlaybackAndLeavesAWellFormedPrefix) {
    ASSERT_NE(open_file(media("cbr128.mp3")), 0);
    ASSERT_EQ(convert(out("full.wav")), 0);
    ASSERT_EQ(wait_while_mode(3), 2);
    ASSERT_NE(Stop(), 0);
    const auto full = read_wav(out("full.wav"));
    ASSERT_TRUE(full);
    ASSERT_EQ(full->frames(), 88200u);

    {
        const FileSizeLimit disk(GetParam());
        ASSERT_EQ(convert(out("cut.wav")), 0);
        EXPECT_EQ(wait_while_mode(3), 2) << "a write that fails ends playback by itself";
    }
    EXPECT_EQ(low_byte(flag_), 1u);
    EXPECT_EQ(GetEndError(), EFBIG);
    const auto cut = read_wav(out("cut.wav"));
    ASSERT_TRUE(cut);
    const auto size = std::filesystem::file_size(out("cut.wav"));
    EXPECT_LE(size, GetParam());
    EXPECT_EQ(cut->data_size, size - 44) << "the header counts what is in the file";
    EXPECT_EQ(cut->riff_size, size - 8);
    EXPECT_EQ(cut->data_size % 4, 0u) << "whole stereo frames only";
    EXPECT_LT(cut->frames(), full->frames());
    EXPECT_TRUE(std::equal(cut->samples.begin(), cut->samples.end(), full->samples.begin()))
        << "the file holds the start of the conversion";

    // The player is as after any end: Stop takes it back to an open file that
    // converts again in full once there is room.
    EXPECT_NE(Stop(), 0);
    EXPECT_EQ(GetPlayerMode(), 1);
    ASSERT_EQ(convert(out("cut.wav")), 0);
    ASSERT_EQ(wait_while_mode(3), 2);
    EXPECT_EQ(GetEndError(), 0);
    const auto again = read_wav(out("cut.wav"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->samples, full->samples);
}

INSTANTIATE_TEST_SUITE_P(Limits, WavDiskFullMidway, ::testing::Values(100000, 200001, 176444));

// A real full disk: a small tmpfs, mounted in a mount namespace of this
// process's own so that it goes with the process.
TEST_F(WavDiskFull, AFullFileSystemEndsTheConversionWithENOSPC) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "no mount namespace here (needs root): " << std::strerror(errno);
    }
    const std::string disk = out("disk");
    std::filesystem::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=200k") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    ASSERT_NE(open_file(media("cbr128.mp3")), 0);  // 2 s: 352,844 bytes of WAV
    const std::string wav = disk + "/a.wav";
    ASSERT_EQ(convert(wav), 0);
    EXPECT_EQ(wait_while_mode(3), 2);
    EXPECT_EQ(GetEndError(), ENOSPC);
    const auto cut = read_wav(wav);
    ASSERT_TRUE(cut) << "whole frames reached the disk: the file is kept";
    EXPECT_GT(cut->frames(), 0u);
    EXPECT_LT(cut->frames(), 88200u);
    EXPECT_EQ(cut->data_size, std::filesystem::file_size(wav) - 44);
    EXPECT_NE(Stop(), 0);
    ::umount2(disk.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace tunebrix::engine_test
