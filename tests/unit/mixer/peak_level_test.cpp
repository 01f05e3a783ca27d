/*
 * Checks GetVolume from peak_level.h, which reads the wave-output line's peak meter and scales the
 * reading to a percentage of the meter's maximum. Readings come from FakeMixer::set_reading and
 * maxima from peak_meter_control. A failed read or scale yields an empty optional, and each test
 * also checks that no global blocks are left allocated.
 */
#include "mixer/peak_level.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/multimedia/mixer_global_memory.h"
#include "tests/unit/mixer/mixer_lines.h"

namespace tunebrix::mixer {
namespace {

using namespace testing;

constexpr std::uint32_t kDevice0 = 0;

struct MeterCase {
    std::int32_t reading;
    std::int32_t maximum;
    std::optional<std::int32_t> percent;  // nothing: the member reports 22008
};

class GetVolumeTest : public ::testing::TestWithParam<MeterCase> {};

TEST_P(GetVolumeTest, ScalesTheMeterToItsMaximum) {
    FakeMixer fake;
    fake.add_line(speakers_line({speaker_volume_control()}));
    fake.add_line(wave_line({peak_meter_control(GetParam().maximum)}));
    fake.set_reading(kPeakMeterId, GetParam().reading);
    multimedia::Multimedia api(fake);
    std::size_t blocks_before = LiveGlobalBlocks();
    EXPECT_EQ(GetVolume(api, kDevice0, kPlaying), GetParam().percent);
    EXPECT_EQ(LiveGlobalBlocks(), blocks_before);
}

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Magnitude counts, so 16384 and -16384 both give 50, since 16384 × 100 / 32767 is about 50.002.
// -32768 over 32767 is slightly above 100 and still gives 100. 50 of 200 is 25. A maximum of 0
// fails, and so does kMin, whose magnitude does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Readings, GetVolumeTest,
    ::testing::Values(MeterCase{-32768, 32767, 100}, MeterCase{32767, 32767, 100},
                      MeterCase{16384, 32767, 50}, MeterCase{-16384, 32767, 50},
                      MeterCase{0, 32767, 0}, MeterCase{50, 200, 25},
                      MeterCase{1, 200, 0},  // 0.5 goes to the even 0
                      MeterCase{3, 200, 2},  // 1.5 goes to the even 2
                      MeterCase{0, 0, std::nullopt}, MeterCase{5, 0, std::nullopt},
                      MeterCase{21474837, 32767, std::nullopt},  // 100 × v leaves 32 bits
                      MeterCase{kMin, 32767, std::nullopt}));

// For each of these modes GetVolume returns 0 at once; forbid_calls turns any call into the mixer
// into a test failure.
TEST(GetVolume, NotPlayingAnswersZeroWithoutAskingTheMixer) {
    for (std::int16_t mode : {-1, 0, 1, 2, 4}) {
        FakeMixer fake;
        fake.add_line(wave_line({peak_meter_control(32767)}));
        fake.set_reading(kPeakMeterId, 30000);
        fake.forbid_calls([mode](const std::string& call) {
            ADD_FAILURE() << "mode " << mode << " called " << call;
        });
        multimedia::Multimedia api(fake);
        EXPECT_EQ(GetVolume(api, kDevice0, mode), 0) << mode;
    }
}

// Each missing piece makes GetVolume fail, and the block count shows each failing path still frees
// what it took.
TEST(GetVolume, MissingPiecesFailAndReleaseTheirBlocks) {
    struct Case {
        const char* what;
        bool wave_line, meter, reading;
    };
    const Case cases[] = {
        {"no wave-output line", false, false, false},
        {"line without peak meter", true, false, false},
        {"meter that cannot be read", true, true, false},
    };
    for (const Case& c : cases) {
        FakeMixer fake;
        fake.add_line(speakers_line({speaker_volume_control()}));
        if (c.wave_line) {
            fake.add_line(wave_line(c.meter ? std::vector{peak_meter_control(32767)}
                                            : std::vector<MixerControlInfo>{}));
        }
        if (c.reading) fake.set_reading(kPeakMeterId, 100);
        multimedia::Multimedia api(fake);
        std::size_t blocks_before = LiveGlobalBlocks();
        EXPECT_EQ(GetVolume(api, kDevice0, kPlaying), std::nullopt) << c.what;
        EXPECT_EQ(LiveGlobalBlocks(), blocks_before) << c.what;
    }
}

}  // namespace
}  // namespace tunebrix::mixer
