/*
 * Checks the wave-volume helpers against a FakeMixer that has at most one wave device.
 * MakeVolumeWord packs two channel levels into one word. SetWaveVolume clamps both percentages to
 * 0..100 in place and writes percent times 327 for each channel. The two readers turn each 16-bit
 * half back into a percent of 65536, so a reading is about half the setting, and WaveVolumeSetting
 * maps a reading back to the setter's scale. Without a device the setter still clamps but writes
 * nothing, and both readers answer 0.
 */
#include "mixer/wave_volume.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/multimedia/fake_mixer.h"

namespace tunebrix::mixer {
namespace {

using multimedia::FakeMixer;

// Right fills the high half and left is cut to its low 16 bits, so a left of -1 becomes 0xFFFF and
// 0x12345 becomes 0x2345.
TEST(MakeVolumeWord, PutsRightAboveLeftAndMasksLeft) {
    struct Case {
        std::int32_t left, right, word;
    };
    const Case cases[] = {
        {32700, 32700, 0x7FBC7FBC}, {32700, 0, 0x00007FBC}, {0, 32700, 0x7FBC0000},
        {16350, 16350, 0x3FDE3FDE}, {-1, 1, 0x0001FFFF},  // only the left level's low 16 bits count
        {0x12345, 2, 0x00022345},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeVolumeWord(c.left, c.right), c.word) << c.left << "/" << c.right;
    }
}

// One setting: the values passed in, what the setter leaves in them after clamping, and the single
// word it should write.
struct SetCase {
    std::int16_t left, right;
    std::int16_t clamped_left, clamped_right;
    std::uint32_t word;
};

class SetWaveVolumeTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetWaveVolumeTest, ClampsInPlaceAndWritesScaledWord) {
    FakeMixer fake;
    fake.add_wave_device(0xFFFFFFFF);
    multimedia::Multimedia api(fake);
    SetCase c = GetParam();
    std::int16_t left = c.left, right = c.right;
    SetWaveVolume(api, left, right);
    EXPECT_EQ(left, c.clamped_left);
    EXPECT_EQ(right, c.clamped_right);
    ASSERT_EQ(fake.wave_writes().size(), 1u);
    EXPECT_EQ(fake.wave_writes()[0], c.word);
}

// Each level is percent times 327, so 100 gives 32700 (0x7FBC), 1 gives 0x0147 and 3 gives 0x03D5;
// 150 clamps to 100 and -20 to 0.
INSTANTIATE_TEST_SUITE_P(Percentages, SetWaveVolumeTest,
                         ::testing::Values(SetCase{100, 100, 100, 100, 0x7FBC7FBC},
                                           SetCase{150, -20, 100, 0, 0x00007FBC},
                                           SetCase{50, 50, 50, 50, 0x3FDE3FDE},
                                           SetCase{0, 100, 0, 100, 0x7FBC0000},
                                           SetCase{-32768, 32767, 0, 100, 0x7FBC0000},
                                           SetCase{1, 3, 1, 3, 0x03D50147}));

// Rounding is half to even: 8192 is 12.5% and reads 12, 24576 is 37.5% and reads 38, and 0xFFFF is
// 99.998% and reads 100.
TEST(GetWaveVolume, ReadsEachChannelOver65536HalvesToEven) {
    struct Case {
        std::uint16_t level;
        std::int32_t percent;
    };
    const Case cases[] = {
        {0xFFFF, 100}, {0x8000, 50}, {32700, 50}, {16350, 25}, {8192, 12},
        {24576, 38},   {40960, 62},  {57344, 88}, {0, 0},
    };
    for (const Case& c : cases) {
        for (bool on_left : {true, false}) {
            FakeMixer fake;
            // The other channel holds a different level, so a mix-up shows.
            std::uint32_t other = 0x1234;
            // The tested level goes in the low half for the left reader and in the high half for
            // the right one.
            fake.add_wave_device(on_left ? (other << 16 | c.level)
                                         : (std::uint32_t{c.level} << 16 | other));
            multimedia::Multimedia api(fake);
            std::int32_t read = on_left ? GetWaveVolumeLeft(api) : GetWaveVolumeRight(api);
            EXPECT_EQ(read, c.percent) << "level " << c.level << (on_left ? " left" : " right");
        }
    }
}

TEST(GetWaveVolume, SetPercentReadsBackAboutHalf) {
    struct Case {
        std::int16_t set;
        std::int32_t read;
    };
    // Setting 10 writes 3270, which is 4.99% of 65536 and reads 5; setting 1 writes 327, which is
    // 0.499% and reads 0.
    const Case cases[] = {{100, 50}, {50, 25}, {10, 5}, {3, 1}, {2, 1}, {1, 0}, {0, 0}};
    for (const Case& c : cases) {
        FakeMixer fake;
        fake.add_wave_device(0);
        multimedia::Multimedia api(fake);
        std::int16_t left = c.set, right = 0;
        SetWaveVolume(api, left, right);
        EXPECT_EQ(GetWaveVolumeLeft(api), c.read) << c.set;
        EXPECT_EQ(GetWaveVolumeRight(api), 0) << c.set;
    }
}

TEST(WaveVolumeWithoutDevice, SetterDoesNothingAndReadersAnswerZero) {
    FakeMixer fake;  // no wave device
    multimedia::Multimedia api(fake);
    std::int16_t left = 120, right = 40;
    // Clamping happens before the device is looked for, so 120 still becomes 100.
    SetWaveVolume(api, left, right);
    EXPECT_EQ(left, 100);
    EXPECT_EQ(right, 40);
    EXPECT_TRUE(fake.wave_writes().empty());
    EXPECT_EQ(GetWaveVolumeLeft(api), 0);
    EXPECT_EQ(GetWaveVolumeRight(api), 0);
}

// What a setting reads back as, taken back to the setter's scale, lands
// within one percent of the setting (the reading's grain is two), and a full
// device (a volume raised elsewhere) is 100, never more.
TEST(WaveVolumeSetting, TakesAReadingBackToTheSettersScale) {
    for (std::int16_t set = 0; set <= 100; ++set) {
        FakeMixer fake;
        fake.add_wave_device(0);
        multimedia::Multimedia api(fake);
        std::int16_t left = set, right = set;
        SetWaveVolume(api, left, right);
        const std::int32_t back = WaveVolumeSetting(GetWaveVolumeLeft(api));
        EXPECT_LE(std::abs(back - set), 1) << "set " << set;
    }
    // A reading of 50 doubles to 100, but 100 stays 100 rather than becoming 200.
    EXPECT_EQ(WaveVolumeSetting(100), 100);
    EXPECT_EQ(WaveVolumeSetting(0), 0);
    EXPECT_EQ(WaveVolumeSetting(50), 100);
}

}  // namespace
}  // namespace tunebrix::mixer
