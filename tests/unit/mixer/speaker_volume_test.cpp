/*
 * Checks SetSpeakerVolume and GetSpeakerVolume from speaker_volume.h. SetSpeakerVolume takes a
 * record that GetMixerLineControl filled for the speakers volume control. It scales a percentage,
 * writes the result to that control and leaves the sent value in its argument. GetSpeakerVolume
 * reads the aux devices and returns, as a percentage, the level of the last one whose name
 * contains master in any case.
 */
#include "mixer/speaker_volume.h"

#include <gtest/gtest.h>

#include "mixer/mixer_controls.h"
#include "platform/multimedia/mixer_global_memory.h"
#include "tests/unit/mixer/mixer_lines.h"

namespace tunebrix::mixer {
namespace {

using namespace testing;

constexpr std::uint32_t kDevice0 = 0;

struct SpeakerCase {
    std::int32_t percent;
    std::int32_t sent;
};

class SetSpeakerVolumeTest : public ::testing::TestWithParam<SpeakerCase> {};

TEST_P(SetSpeakerVolumeTest, SendsScaledValueAndLeavesItInTheArgument) {
    FakeMixer fake;
    fake.add_line(speakers_line({speaker_volume_control()}));
    multimedia::Multimedia api(fake);
    MixerControlRecord record{};
    VariantBool available = VariantBool::False;
    GetMixerLineControl(api, kDevice0, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                        MIXERCONTROL_CONTROLTYPE_VOLUME, record, available);
    // Counted after the probe, so only the blocks taken by SetSpeakerVolume are checked.
    std::size_t blocks_before = LiveGlobalBlocks();

    std::int32_t volume = GetParam().percent;
    SetSpeakerVolume(api, kDevice0, record, volume);
    EXPECT_EQ(volume, GetParam().sent);
    ASSERT_EQ(fake.control_writes().size(), 1u);
    EXPECT_EQ(fake.control_writes()[0], std::make_pair(kSpeakerVolumeId, GetParam().sent));
    EXPECT_EQ(LiveGlobalBlocks(), blocks_before);
}

// The sent value is percent × 65536 / 100 rounded: 33 gives 21626.88, sent as 21627, and 1 gives
// 655.36, sent as 655. Values above 100 send 65536 and negative ones send 0.
INSTANTIATE_TEST_SUITE_P(Percentages, SetSpeakerVolumeTest,
                         ::testing::Values(SpeakerCase{100, 65536}, SpeakerCase{250, 65536},
                                           SpeakerCase{50, 32768}, SpeakerCase{33, 21627},
                                           SpeakerCase{1, 655}, SpeakerCase{-5, 0},
                                           SpeakerCase{0, 0}));

TEST(SetSpeakerVolume, WithoutVolumeControlSendsToControlZero) {
    // Another line's control has identifier 0, so the write shows where it
    // went.
    MixerControlInfo mute{0, 0x20010002, 0, "Mute", "Mute", 0, 1};
    FakeMixer fake;
    fake.add_line(speakers_line({}));
    fake.add_line(wave_line({mute}));
    multimedia::Multimedia api(fake);
    // The speakers line lacks a volume control, so the probe writes only cbStruct and dwControlID
    // stays 0 from the value-initialized record.
    MixerControlRecord record{};
    VariantBool available = VariantBool::False;
    GetMixerLineControl(api, kDevice0, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                        MIXERCONTROL_CONTROLTYPE_VOLUME, record, available);
    ASSERT_EQ(available, VariantBool::True);
    std::int32_t volume = 100;
    SetSpeakerVolume(api, kDevice0, record, volume);
    ASSERT_EQ(fake.control_writes().size(), 1u);
    EXPECT_EQ(fake.control_writes()[0], std::make_pair(0u, 65536));
}

struct AuxDevice {
    const char* name;
    std::optional<std::uint32_t> volume;
};

struct AuxCase {
    const char* what;
    std::vector<AuxDevice> devices;
    std::int16_t expected;
};

class GetSpeakerVolumeTest : public ::testing::TestWithParam<AuxCase> {};

// Each device's optional volume goes to add_aux_device; an empty one makes that device's
// auxGetVolume fail.
TEST_P(GetSpeakerVolumeTest, ReadsTheLastMasterDevice) {
    FakeMixer fake;
    for (const AuxDevice& device : GetParam().devices)
        fake.add_aux_device(device.name, device.volume);
    multimedia::Multimedia api(fake);
    EXPECT_EQ(GetSpeakerVolume(api), GetParam().expected);
}

// Levels whose percentages are 50, 51 and 52 (× 65,536 / 100).
constexpr std::uint32_t k50 = 32768, k51 = 33423, k52 = 34079, k0 = 0;
// Puts the right channel's level in the high 16 bits and the left channel's in the low 16.
constexpr std::uint32_t word(std::uint32_t left, std::uint32_t right) {
    return right << 16 | left;
}

// The cases show the two channels averaged with halves going to the even neighbour: 50 and 51 give
// 50, and 51 and 52 give 52. 0 and 0xFFFF average to about 50, and 0xFFFFFFFF gives 100. Names
// lacking master in any case are skipped, giving 0 when none match.
INSTANTIATE_TEST_SUITE_P(
    Devices, GetSpeakerVolumeTest,
    ::testing::Values(
        AuxCase{"no device", {}, 0},
        AuxCase{"no master", {{"CD Audio", word(k50, k50)}, {"Line In", word(k52, k52)}}, 0},
        AuxCase{"master", {{"Master Volume", 0xFFFFFFFF}}, 100},
        AuxCase{"lower case matches", {{"sb master out", word(k50, k50)}}, 50},
        AuxCase{"50 and 51 round to even", {{"Master", word(k50, k51)}}, 50},
        AuxCase{"51 and 52 round to even", {{"Master", word(k51, k52)}}, 52},
        AuxCase{"channels average", {{"MASTER", word(k0, 0xFFFF)}}, 50},
        AuxCase{
            "last match wins",
            {{"Master A", word(k52, k52)}, {"Wave", word(k0, k0)}, {"Master B", word(k50, k50)}},
            50},
        // A failing auxGetVolume leaves the word as the previous device left it.
        AuxCase{"failed read keeps earlier word",
                {{"Master A", word(k52, k52)}, {"Master B", std::nullopt}},
                52},
        AuxCase{"failed first read is zero", {{"Master", std::nullopt}}, 0}),
    [](const ::testing::TestParamInfo<AuxCase>& info) {
        // Test names may hold only letters, digits and underscores, so every other character in
        // what becomes '_'.
        std::string name = info.param.what;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

}  // namespace
}  // namespace tunebrix::mixer
