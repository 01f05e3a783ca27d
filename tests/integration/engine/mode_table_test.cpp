// The engine library in every player mode, through the rows the fake engine
// runs too (tests/support/engine_mode_table.h), and its end flag. Modes 3 and
// 4 need real-time playback, so this runs with the private sound server.
#include <unistd.h>

#include "engine/engine_library.h"
#include "tests/support/engine_mode_table.h"
#include "tests/unit/decoder/engine_test_support.h"

namespace tunebrix::engine_test {
namespace {

using testing_support::ModeRow;

class ModeTable : public ::testing::TestWithParam<ModeRow> {
  protected:
    void SetUp() override {
        ASSERT_NE(engine_.init(), 0);
        const int32_t mode = GetParam().mode;
        if (mode == kNoFile) return;
        ASSERT_NE(engine_.Open(files_.open.c_str()), 0);
        if (mode == kEnded) {
            // To the end quickly through a WAV file; then back to the sound
            // server, so that a Play from here plays in real time.
            const std::string wav = (std::filesystem::temp_directory_path() /
                                     ("modes-" + std::to_string(::getpid()) + ".wav"))
                                        .string();
            ASSERT_NE(engine_.SetOutputDevice(kPcmFile, wav.c_str()), 0);
            ASSERT_EQ(engine_.Play(0, 0, &flag_), 0);
            ASSERT_EQ(wait_while_mode_of([&] { return engine_.GetPlayerMode(); }, kPlaying),
                      kEnded);
            std::filesystem::remove(wav);
            ASSERT_NE(engine_.SetOutputDevice(kWaveMapper, ""), 0);
        } else if (mode >= kPlaying) {
            ASSERT_EQ(engine_.Play(0, 0, &flag_), 0) << "is the sound server running?";
            if (mode == kPaused) {
                ASSERT_NE(engine_.Pause(0), 0);
            }
        }
        ASSERT_EQ(engine_.GetPlayerMode(), mode);
    }
    void TearDown() override { engine_.deinit(); }

    EngineLibrary engine_{TUNEBRIX_ENGINE_LIBRARY};
    const testing_support::ModeTableFiles files_{media("vbr.mp3"), media("cbr128.mp3"),
                                                 media("text.txt")};
    int16_t flag_ = -1;
    int16_t second_flag_ = -1;
};

TEST_P(ModeTable, AnswerAndNewMode) {
    testing_support::expect_row(engine_, GetParam(), files_, &second_flag_);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeTable, ::testing::ValuesIn(testing_support::kModeTable),
                         [](const auto& info) { return testing_support::row_name(info.param); });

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
