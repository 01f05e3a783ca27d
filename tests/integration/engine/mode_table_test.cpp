// Every function in every player mode: its answer and the mode it leaves.
// Modes 3 and 4 need real-time playback, so this runs with the private sound
// server.
#include <unistd.h>

#include <functional>
#include <map>

#include "tests/unit/decoder/engine_test_support.h"

namespace tunebrix::engine_test {
namespace {

constexpr int32_t kAny = INT32_MIN;  // an answer the table does not fix

struct Row {
    int32_t mode;
    const char* call;
    int32_t answer;
    int32_t new_mode;
};

// vbr.mp3: 3000 ms, 44100 Hz, layer III, joint stereo; plays for 3 s.
const Row kTable[] = {
    {0, "Open", 1, 1},
    {0, "OpenBad", 0, 0},
    {0, "Play", 1, 0},
    {0, "Stop", 0, 0},
    {0, "Pause0", 0, 0},
    {0, "Pause1", 0, 0},
    {0, "Close", 0, 0},
    {0, "Seek", 0, 0},
    {0, "SeekPastEnd", 0, 0},
    {0, "Seekable", 0, 0},
    {0, "GetLength", -1, 0},
    {0, "GetCurrentPos", -1, 0},
    {0, "GetFrequency", -1, 0},
    {0, "GetBitrate", -1, 0},
    {0, "GetLayer", -1, 0},
    {0, "GetStereoMode", -1, 0},
    {0, "GetPlayerMode", 0, 0},
    {0, "SetPriority", 1, 0},
    {0, "SetOutputDevice", 1, 0},
    {0, "init", 0, 0},
    {0, "deinit", 1, -1},

    {1, "Open", 1, 1},
    {1, "OpenBad", 0, 1},
    {1, "Play", 0, 3},
    {1, "Stop", 0, 1},
    {1, "Pause0", 0, 1},
    {1, "Pause1", 0, 1},
    {1, "Close", 1, 0},
    {1, "Seek", 0, 1},
    {1, "SeekPastEnd", 0, 1},
    {1, "Seekable", 1, 1},
    {1, "GetLength", 3000, 1},
    {1, "GetCurrentPos", 0, 1},
    {1, "GetFrequency", 44100, 1},
    {1, "GetBitrate", kAny, 1},
    {1, "GetLayer", 3, 1},
    {1, "GetStereoMode", 1, 1},
    {1, "GetPlayerMode", 1, 1},
    {1, "SetPriority", 1, 1},
    {1, "SetOutputDevice", 1, 1},
    {1, "init", 0, 1},
    {1, "deinit", 1, -1},

    {2, "Open", 0, 2},
    {2, "OpenBad", 0, 2},
    {2, "Play", 0, 3},
    {2, "Stop", 1, 1},
    {2, "Pause0", 1, 2},
    {2, "Pause1", 1, 2},
    {2, "Close", 1, 0},
    {2, "Seek", 0, 2},
    {2, "SeekPastEnd", 0, 2},
    {2, "Seekable", 1, 2},
    {2, "GetLength", 3000, 2},
    {2, "GetCurrentPos", 3000, 2},
    {2, "GetFrequency", 44100, 2},
    {2, "GetBitrate", kAny, 2},
    {2, "GetLayer", 3, 2},
    {2, "GetStereoMode", 1, 2},
    {2, "GetPlayerMode", 2, 2},
    {2, "SetPriority", 1, 2},
    {2, "SetOutputDevice", 1, 2},
    {2, "init", 0, 2},
    {2, "deinit", 1, -1},

    {3, "Open", 0, 3},
    {3, "OpenBad", 0, 3},
    {3, "Play", 0, 3},
    {3, "Stop", 1, 1},
    {3, "Pause0", 1, 4},
    {3, "Pause1", 1, 3},
    {3, "Close", 1, 0},
    {3, "Seek", 1, 3},
    {3, "SeekPastEnd", 0, 3},
    {3, "Seekable", 1, 3},
    {3, "GetLength", 3000, 3},
    {3, "GetCurrentPos", kAny, 3},
    {3, "GetFrequency", 44100, 3},
    {3, "GetBitrate", kAny, 3},
    {3, "GetLayer", 3, 3},
    {3, "GetStereoMode", 1, 3},
    {3, "GetPlayerMode", 3, 3},
    {3, "SetPriority", 1, 3},
    {3, "SetOutputDevice", 1, 3},
    {3, "init", 0, 3},
    {3, "deinit", 1, -1},

    {4, "Open", 0, 4},
    {4, "OpenBad", 0, 4},
    {4, "Play", 0, 4},
    {4, "Stop", 1, 1},
    {4, "Pause0", 1, 4},
    {4, "Pause1", 1, 3},
    {4, "Close", 1, 0},
    {4, "Seek", 1, 4},
    {4, "SeekPastEnd", 0, 4},
    {4, "Seekable", 1, 4},
    {4, "GetLength", 3000, 4},
    {4, "GetCurrentPos", kAny, 4},
    {4, "GetFrequency", 44100, 4},
    {4, "GetBitrate", kAny, 4},
    {4, "GetLayer", 3, 4},
    {4, "GetStereoMode", 1, 4},
    {4, "GetPlayerMode", 4, 4},
    {4, "SetPriority", 1, 4},
    {4, "SetOutputDevice", 1, 4},
    {4, "init", 0, 4},
    {4, "deinit", 1, -1},
};

class ModeTable : public ::testing::TestWithParam<Row> {
  protected:
    void SetUp() override {
        ASSERT_NE(init(), 0);
        const int32_t mode = GetParam().mode;
        if (mode == 0) return;
        ASSERT_NE(open_file(media("vbr.mp3")), 0);
        if (mode == 2) {
            // To the end quickly through a WAV file; then back to the sound
            // server, so that a Play from here plays in real time.
            const std::string wav = (std::filesystem::temp_directory_path() /
                                     ("modes-" + std::to_string(::getpid()) + ".wav"))
                                        .string();
            ASSERT_NE(SetOutputDevice(2, wav.c_str()), 0);
            ASSERT_EQ(Play(0, 0, &flag_), 0);
            ASSERT_EQ(wait_while_mode(3), 2);
            std::filesystem::remove(wav);
            ASSERT_NE(SetOutputDevice(0, ""), 0);
        } else if (mode >= 3) {
            ASSERT_EQ(Play(0, 0, &flag_), 0) << "is the sound server running?";
            if (mode == 4) {
                ASSERT_NE(Pause(0), 0);
            }
        }
        ASSERT_EQ(GetPlayerMode(), mode);
    }
    void TearDown() override { deinit(); }

    int32_t call(const std::string& name) {
        static const std::map<std::string, std::function<int32_t(int16_t*)>> calls = {
            {"Open", [](int16_t*) { return open_file(media("cbr128.mp3")); }},
            {"OpenBad", [](int16_t*) { return open_file(media("text.txt")); }},
            {"Play", [](int16_t* flag) { return Play(0, 0, flag); }},
            {"Stop", [](int16_t*) { return Stop(); }},
            {"Pause0", [](int16_t*) { return Pause(0); }},
            {"Pause1", [](int16_t*) { return Pause(1); }},
            {"Close", [](int16_t*) { return Close(); }},
            {"Seek", [](int16_t*) { return Seek(1000); }},
            {"SeekPastEnd", [](int16_t*) { return Seek(GetLength() + 1); }},
            {"Seekable", [](int16_t*) { return Seekable(); }},
            {"GetLength", [](int16_t*) { return GetLength(); }},
            {"GetCurrentPos", [](int16_t*) { return GetCurrentPos(); }},
            {"GetFrequency", [](int16_t*) { return GetFrequency(); }},
            {"GetBitrate", [](int16_t*) { return GetBitrate(); }},
            {"GetLayer", [](int16_t*) { return GetLayer(); }},
            {"GetStereoMode", [](int16_t*) { return GetStereoMode(); }},
            {"GetPlayerMode", [](int16_t*) { return GetPlayerMode(); }},
            {"SetPriority", [](int16_t*) { return SetPriority(-1); }},
            {"SetOutputDevice", [](int16_t*) { return SetOutputDevice(0, ""); }},
            {"init", [](int16_t*) { return init(); }},
            {"deinit", [](int16_t*) { return deinit(); }},
        };
        return calls.at(name)(&second_flag_);
    }

    int16_t flag_ = -1;
    int16_t second_flag_ = -1;
};

TEST_P(ModeTable, AnswerAndNewMode) {
    const Row& row = GetParam();
    const int32_t answer = call(row.call);
    if (row.answer != kAny) {
        EXPECT_EQ(answer, row.answer);
    }
    EXPECT_EQ(GetPlayerMode(), row.new_mode);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeTable, ::testing::ValuesIn(kTable), [](const auto& info) {
    return "mode" + std::to_string(info.param.mode) + "_" + info.param.call;
});

// The flag's low byte through one life: 0 at Play, 0 when Stop ends playback,
// 1 at the natural end; the high byte is never touched.
class EndFlag : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(init(), 0);
        ASSERT_NE(open_file(media("cbr128.mp3")), 0);
    }
    void TearDown() override { deinit(); }
};

TEST_F(EndFlag, StopAndCloseWriteZero) {
    for (const bool close : {false, true}) {
        int16_t flag = -1;
        ASSERT_EQ(Play(0, 0, &flag), 0);
        EXPECT_EQ(low_byte(flag), 0u) << "at Play";
        std::this_thread::sleep_for(100ms);
        flag = -1;
        EXPECT_NE(close ? Close() : Stop(), 0);
        EXPECT_EQ(low_byte(flag), 0u);
        EXPECT_EQ(high_byte(flag), 0xFFu);
        if (close) return;
    }
}

TEST_F(EndFlag, NaturalEndWritesOne) {
    int16_t flag = 0;
    ASSERT_EQ(Play(1500, 0, &flag), 0);
    ASSERT_EQ(wait_while_mode(3), 2);
    EXPECT_EQ(flag, 1);
}

TEST_F(EndFlag, PlayWhilePlayingKeepsTheFirstFlag) {
    int16_t first = -1;
    int16_t second = 0x0505;
    ASSERT_EQ(Play(1500, 0, &first), 0);
    EXPECT_EQ(Play(0, 0, &second), 0);
    ASSERT_EQ(wait_while_mode(3), 2);
    EXPECT_EQ(low_byte(first), 1u);
    EXPECT_EQ(second, 0x0505);
}

}  // namespace
}  // namespace tunebrix::engine_test
