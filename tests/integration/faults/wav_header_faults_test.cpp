// The WAV output's header: rewritten as the data grows, so that a process
// killed mid-way leaves a file whose header counts all but its last second;
// and a header that cannot be written is a failure of the play, never a
// finished conversion.
//
// This program replaces pwrite (the engine writes the header with it and
// nothing else): it records the data size of every header written and can be
// told to fail. Everything else runs for real.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "tests/unit/decoder/engine_test_support.h"

namespace {

// pwrite fails with EIO once this many calls have succeeded (-1: never).
std::atomic<int> g_pwrites_before_failure = -1;
std::mutex g_headers_mutex;
std::vector<std::uint32_t> g_header_data_sizes;  // guarded by g_headers_mutex

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* bytes, size_t size, off_t offset) {
    using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
    static const auto real = reinterpret_cast<Pwrite>(::dlsym(RTLD_NEXT, "pwrite"));
    if (g_pwrites_before_failure == 0) {
        errno = EIO;
        return -1;
    }
    if (g_pwrites_before_failure > 0) --g_pwrites_before_failure;
    if (offset == 0 && size == 44) {
        std::uint32_t data = 0;
        std::memcpy(&data, static_cast<const char*>(bytes) + 40, 4);
        std::lock_guard lock(g_headers_mutex);
        g_header_data_sizes.push_back(data);
    }
    return real(fd, bytes, size, offset);
}

namespace tunebrix::engine_test {
namespace {

class WavHeader : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_pwrites_before_failure = -1;
        std::lock_guard lock(g_headers_mutex);
        g_header_data_sizes.clear();
    }
    void TearDown() override {
        g_pwrites_before_failure = -1;
        EngineTest::TearDown();
    }
    int32_t convert(const std::string& path) {
        EXPECT_NE(SetOutputDevice(2, path.c_str()), 0);
        flag_ = -1;
        return Play(0, 0, &flag_);
    }
    std::vector<std::uint32_t> headers() {
        std::lock_guard lock(g_headers_mutex);
        return g_header_data_sizes;
    }

    int16_t flag_ = -1;
};

// Files of every rate: the header never lags the data by more than a second
// of audio, however little a second is.
TEST_F(WavHeader, FollowsTheDataAboutOnceASecond) {
    for (const char* file : {"vbr.mp3", "mpeg25.mp3", "mono.mp3"}) {
        ASSERT_NE(open_file(media(file)), 0) << file;
        const auto second = static_cast<std::uint32_t>(GetFrequency()) *
                            (std::string(file) == "mono.mp3" ? 2u : 4u);
        {
            std::lock_guard lock(g_headers_mutex);
            g_header_data_sizes.clear();
        }
        ASSERT_EQ(convert(out("a.wav")), 0) << file;
        ASSERT_EQ(wait_while_mode(3), 2) << file;
        ASSERT_NE(Stop(), 0);
        const auto wav = read_wav(out("a.wav"));
        ASSERT_TRUE(wav) << file;
        const std::vector<std::uint32_t> sizes = headers();
        ASSERT_GE(sizes.size(), 2u) << file;
        EXPECT_EQ(sizes.front(), 0u) << file << ": the header written at Play";
        EXPECT_EQ(sizes.back(), wav->data_size) << file << ": the last header is exact";
        std::uint32_t previous = 0;
        for (const std::uint32_t size : sizes) {
            EXPECT_GE(size, previous) << file;
            EXPECT_LE(size - previous, second + 4608u) << file << ": at most a second apart";
            previous = size;
        }
        EXPECT_LE(wav->data_size - sizes[sizes.size() - 2], second + 4608u) << file;
    }
}

TEST_F(WavHeader, AHeaderThatCannotBeWrittenFailsPlay) {
    ASSERT_NE(open_file(media("cbr128.mp3")), 0);
    g_pwrites_before_failure = 0;
    EXPECT_NE(convert(out("a.wav")), 0);
    EXPECT_EQ(GetEndError(), EIO);
    EXPECT_FALSE(std::filesystem::exists(out("a.wav"))) << "no header: nothing to keep";
}

// The header written at Play succeeds, the later ones fail: the play fails
// with the reason, and a file whose header cannot be made right is removed.
TEST_F(WavHeader, AFailedRewriteEndsThePlayAsAFailure) {
    ASSERT_NE(open_file(media("cbr128.mp3")), 0);
    g_pwrites_before_failure = 1;
    ASSERT_EQ(convert(out("a.wav")), 0);
    EXPECT_EQ(wait_while_mode(3), 2);
    EXPECT_EQ(low_byte(flag_), 1u);
    EXPECT_EQ(GetEndError(), EIO);
    EXPECT_FALSE(std::filesystem::exists(out("a.wav")));
    EXPECT_NE(Stop(), 0);
    EXPECT_EQ(GetEndError(), EIO);
}

}  // namespace
}  // namespace tunebrix::engine_test
