/*
 * Checks the probe helpers in mixer_controls.h against a FakeMixer: GetMixerLineControl, which
 * finds a line by component type and a control on it by control type and fills a caller's
 * MixerControlRecord and availability flag; ProbePeakMeter; and SetMixerControlValue. Records
 * start filled with 0xAB so byte comparisons show exactly which fields a call wrote. The fixture
 * takes the live global block count when it is built, and TearDown requires the same count, so
 * each path must free the blocks it takes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "mixer/mixer_controls.h"
#include "platform/multimedia/mixer_global_memory.h"
#include "tests/unit/mixer/mixer_lines.h"

namespace tunebrix::mixer {
namespace {

using namespace testing;

constexpr std::uint32_t kDevice0 = 0;

// A record as a caller may hold it before the probe: every byte 0xAB.
MixerControlRecord scribbled_record() {
    MixerControlRecord record;
    std::memset(&record, 0xAB, sizeof record);
    return record;
}

class MixerProbeTest : public ::testing::Test {
  protected:
    void TearDown() override { EXPECT_EQ(LiveGlobalBlocks(), blocks_before_); }

    FakeMixer fake_;
    multimedia::Multimedia api_{fake_};
    std::size_t blocks_before_ = LiveGlobalBlocks();
};

TEST_F(MixerProbeTest, SpeakerLineWithVolumeControlFillsRecord) {
    fake_.add_line(speakers_line({speaker_volume_control()}));
    std::uint32_t handle = 0;
    // The mixer is named here by an opened handle; the other tests pass device number 0, which the
    // API also accepts.
    ASSERT_EQ(api_.mixerOpen(&handle, 0, 0, 0, 0), MMSYSERR_NOERROR);
    MixerControlRecord record{};
    VariantBool available = VariantBool::False;
    GetMixerLineControl(api_, handle, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                        MIXERCONTROL_CONTROLTYPE_VOLUME, record, available);
    EXPECT_EQ(available, VariantBool::True);
    // 152 is the control record size the API reports.
    EXPECT_EQ(record.cbStruct, 152u);
    EXPECT_EQ(record.dwControlID, kSpeakerVolumeId);
    EXPECT_EQ(record.dwControlType, MIXERCONTROL_CONTROLTYPE_VOLUME);
    EXPECT_EQ(record.lMinimum, 0);
    EXPECT_EQ(record.lMaximum, 65535);
    EXPECT_STREQ(record.szName, "Speaker Volume");
}

TEST_F(MixerProbeTest, MissingSpeakerLineClearsFlagAndLeavesRecord) {
    fake_.add_line(wave_line({peak_meter_control(32767)}));
    MixerControlRecord record = scribbled_record();
    VariantBool available = VariantBool::True;
    GetMixerLineControl(api_, kDevice0, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                        MIXERCONTROL_CONTROLTYPE_VOLUME, record, available);
    // With no speakers line the flag goes False and not one byte of the record is written.
    EXPECT_EQ(available, VariantBool::False);
    MixerControlRecord untouched = scribbled_record();
    EXPECT_EQ(std::memcmp(&record, &untouched, sizeof record), 0);
}

TEST_F(MixerProbeTest, LineWithoutVolumeControlSetsFlagAndOnlySize) {
    fake_.add_line(speakers_line({}));
    MixerControlRecord record = scribbled_record();
    VariantBool available = VariantBool::False;
    GetMixerLineControl(api_, kDevice0, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                        MIXERCONTROL_CONTROLTYPE_VOLUME, record, available);
    // The line exists, so the flag goes True, yet only cbStruct, the first 4 bytes, is written;
    // the remaining bytes still hold the fill.
    EXPECT_EQ(available, VariantBool::True);
    EXPECT_EQ(record.cbStruct, 152u);
    MixerControlRecord rest = scribbled_record();
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&record) + 4,
                          reinterpret_cast<const char*>(&rest) + 4, sizeof record - 4),
              0);
}

TEST_F(MixerProbeTest, NoMixerAtAllClearsFlag) {
    MixerControlRecord record{};
    VariantBool available = VariantBool::True;
    GetMixerLineControl(api_, kDevice0, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                        MIXERCONTROL_CONTROLTYPE_VOLUME, record, available);
    EXPECT_EQ(available, VariantBool::False);
    // With no lines at all the zero-initialized record stays zero.
    EXPECT_EQ(record.cbStruct, 0u);
}

TEST_F(MixerProbeTest, PeakProbeTellsOnlyThatTheWaveLineExists) {
    struct Case {
        const char* what;
        bool wave_line;
        VariantBool before, after;
    };
    const Case cases[] = {
        {"wave line without meter", true, VariantBool::False, VariantBool::True},
        {"no wave line keeps false", false, VariantBool::False, VariantBool::False},
        {"no wave line keeps true", false, VariantBool::True, VariantBool::True},
    };
    // Each case builds its own FakeMixer and api. ProbePeakMeter sets the flag True when a wave
    // line exists, even one without a meter, and otherwise leaves it as it was.
    for (const Case& c : cases) {
        FakeMixer fake;
        fake.add_line(speakers_line({speaker_volume_control()}));
        if (c.wave_line) fake.add_line(wave_line({}));
        multimedia::Multimedia api(fake);
        VariantBool available = c.before;
        ProbePeakMeter(api, kDevice0, available);
        EXPECT_EQ(available, c.after) << c.what;
    }
}

TEST_F(MixerProbeTest, SetControlValueReportsWhetherTheMixerAccepted) {
    fake_.add_line(speakers_line({speaker_volume_control()}));
    MixerControlRecord record{};
    record.dwControlID = kSpeakerVolumeId;
    EXPECT_TRUE(SetMixerControlValue(api_, kDevice0, record, 1234));
    // A refused write and an unknown identifier both return false and record no write, so only the
    // first write appears.
    fake_.refuse_writes(kSpeakerVolumeId);
    EXPECT_FALSE(SetMixerControlValue(api_, kDevice0, record, 99));
    record.dwControlID = 42;  // no such control
    EXPECT_FALSE(SetMixerControlValue(api_, kDevice0, record, 5));
    ASSERT_EQ(fake_.control_writes().size(), 1u);
    EXPECT_EQ(fake_.control_writes()[0], std::make_pair(kSpeakerVolumeId, 1234));
}

}  // namespace
}  // namespace tunebrix::mixer
