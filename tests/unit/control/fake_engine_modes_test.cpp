// The fake engine the control's unit tests use runs the engine library's mode
// table, the rows the real engine runs in tests/integration/engine, so that
// the control is tested against the engine it will meet.
#include <gtest/gtest.h>

#include "engine_mode_table.h"
#include "fake_engine.h"

namespace tunebrix {
namespace {

using testing_support::FakeEngine;
using testing_support::ModeRow;

class FakeEngineModes : public ::testing::TestWithParam<ModeRow> {
  protected:
    void SetUp() override {
        engine_.length = testing_support::kTableFileLengthMs;
        engine_.frequency = testing_support::kTableFileFrequency;
        engine_.layer = testing_support::kTableFileLayer;
        engine_.stereo_mode = testing_support::kTableFileStereoMode;
        engine_.bad_files = {files_.not_mpeg};

        ASSERT_NE(engine_.init(), 0);
        const std::int32_t mode = GetParam().mode;
        if (mode == kNoFile) return;
        ASSERT_NE(engine_.Open(files_.open.c_str()), 0);
        if (mode >= kEnded) {
            ASSERT_EQ(engine_.Play(0, 0, &flag_), 0);
        }
        if (mode == kEnded) engine_.FinishPlaying();
        if (mode == kPaused) {
            ASSERT_NE(engine_.Pause(0), 0);
        }
        ASSERT_EQ(engine_.GetPlayerMode(), mode);
    }

    FakeEngine engine_;
    const testing_support::ModeTableFiles files_{"/music/vbr.mp3", "/music/cbr128.mp3",
                                                 "/music/text.txt"};
    std::int16_t flag_ = -1;
    std::int16_t second_flag_ = -1;
};

TEST_P(FakeEngineModes, AnswerAndNewMode) {
    testing_support::expect_row(engine_, GetParam(), files_, &second_flag_);
}

INSTANTIATE_TEST_SUITE_P(Modes, FakeEngineModes, ::testing::ValuesIn(testing_support::kModeTable),
                         [](const auto& info) { return testing_support::row_name(info.param); });

}  // namespace
}  // namespace tunebrix
