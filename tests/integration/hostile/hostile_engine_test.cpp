// The engine's Open on paths that name no playable regular file: a clear 0 at
// once (a FIFO without a writer included), the file open before kept; and on
// the large or long ones that do name a file.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "tests/integration/hostile/hostile_files.h"
#include "tests/unit/decoder/engine_test_support.h"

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

// Bytes the system code page has no character for. In UTF-8 (65001) 0xFF
// starts nothing: it decodes as U+FFFD and reaches no file, though one is
// there under the name the byte has in 1252. In 1252 the hole 0x81 stands for
// U+0081 and reaches the file of that name. The code page is the process's,
// so CTest runs this test once more with TUNEBRIX_CODEPAGE=65001.
TEST_F(HostileOpen, BytesTheCodePageLacks) {
    const char* chosen = std::getenv("TUNEBRIX_CODEPAGE");
    const bool utf8 = chosen != nullptr && std::string(chosen) == "65001";
    const std::string mp3 = contents(media("cbr128.mp3"));
    files.write("bad\xc2\x81.mp3", mp3);  // U+0081
    files.write("bad\xc3\xbf.mp3", mp3);  // U+00FF, 0xFF in 1252
    if (utf8) {
        EXPECT_EQ(open_file(files.at("bad\xff.mp3")), 0);
        EXPECT_EQ(GetPlayerMode(), 0);
        EXPECT_NE(open_file(files.at("bad\xc3\xbf.mp3")), 0);
    } else {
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
    const std::string tag = "TAG" + std::string(125, ' ');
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

}  // namespace
}  // namespace tunebrix::engine_test
