// The mixer members against a real PulseAudio server with a null sink.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "mixer/mixer_controls.h"
#include "mixer/peak_level.h"
#include "mixer/speaker_volume.h"
#include "mixer/wave_volume.h"
#include "platform/multimedia/mixer_multimedia.h"
#include "platform/multimedia/process_stream_volume.h"
#include "tests/integration/mixer/sound_check.h"

namespace tunebrix::mixer {
namespace {

using namespace multimedia;
using namespace std::chrono_literals;
using tunebrix::testing::kNullSink;

// The control's creation: open mixer device 0, probe the speaker line's
// volume and the wave-output line.
class PulseMixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(api_.mixerOpen(&handle_, 0, 0, 0, 0), MMSYSERR_NOERROR);
        GetMixerLineControl(api_, handle_, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                            MIXERCONTROL_CONTROLTYPE_VOLUME, speaker_control_, speaker_available_);
        ProbePeakMeter(api_, handle_, peak_available_);
    }

    void TearDown() override {
        api_.mixerClose(handle_);
        tunebrix::testing::run_command(std::string("pactl set-sink-volume ") + kNullSink + " 100%");
    }

    Multimedia& api_ = system_multimedia();
    std::uint32_t handle_ = 0;
    MixerControlRecord speaker_control_{};
    VariantBool speaker_available_ = VariantBool::False;
    VariantBool peak_available_ = VariantBool::False;
};

TEST_F(PulseMixerTest, ProbesFindTheSpeakerVolumeAndTheWaveLine) {
    EXPECT_EQ(speaker_available_, VariantBool::True);
    EXPECT_EQ(peak_available_, VariantBool::True);
    EXPECT_EQ(speaker_control_.cbStruct, 152u);
    EXPECT_EQ(speaker_control_.dwControlType, MIXERCONTROL_CONTROLTYPE_VOLUME);
    EXPECT_NE(speaker_control_.dwControlID, 0u);
    EXPECT_EQ(speaker_control_.lMaximum, 65535);
}

TEST_F(PulseMixerTest, SpeakerVolumeMovesTheSinkAndReadsBack) {
    struct Case {
        std::int32_t percent;
        std::uint32_t sink_volume;  // raw, as pactl shows it; 65536 is 100 %
    };
    const Case cases[] = {{50, 32769}, {25, 16384}, {33, 21627}, {100, 65536}, {1, 655}};
    for (const Case& c : cases) {
        std::int32_t volume = c.percent;
        SetSpeakerVolume(api_, handle_, speaker_control_, volume);
        std::vector<std::uint32_t> shown = tunebrix::testing::sink_volumes(kNullSink);
        ASSERT_EQ(shown.size(), 2u) << c.percent;
        EXPECT_EQ(shown[0], c.sink_volume) << c.percent;
        EXPECT_EQ(shown[1], c.sink_volume) << c.percent;
        EXPECT_EQ(GetSpeakerVolume(api_), c.percent);
    }
}

// A change made in another program reaches this one a moment after the
// server has answered that program (PipeWire applies it after answering):
// reads until `read` gives `expected`, for at most two seconds, and returns
// the last reading.
template <typename Read>
auto read_until(Read read, decltype(read()) expected) {
    auto reading = read();
    for (int i = 0; i < 40 && reading != expected; ++i) {
        std::this_thread::sleep_for(50ms);
        reading = read();
    }
    return reading;
}

TEST_F(PulseMixerTest, SpeakerVolumeReadsAChangeMadeElsewhere) {
    const auto speaker_volume = [this] { return GetSpeakerVolume(api_); };
    tunebrix::testing::run_command(std::string("pactl set-sink-volume ") + kNullSink + " 30%");
    EXPECT_EQ(read_until(speaker_volume, 30), 30);
    tunebrix::testing::run_command(std::string("pactl set-sink-volume ") + kNullSink + " 40% 60%");
    EXPECT_EQ(read_until(speaker_volume, 50), 50);
}

struct ChannelCase {
    std::int16_t left, right;
    bool stream_first;
};

class WaveVolumeTest : public ::testing::TestWithParam<ChannelCase> {};

// At 100 % a channel's level is 0x7FBC of 0xFFFF: PulseAudio's cubic volume
// turns that into about 0.124 of the tone's amplitude.
TEST_P(WaveVolumeTest, ChangesOnlyThatChannelOfThisProcessesSound) {
    Multimedia& api = system_multimedia();
    const float kAmplitude = 0.5f;
    const double kHeard = kAmplitude * 32767 * std::pow(32701.0 / 65536, 3) / std::sqrt(2.0);
    ChannelCase c = GetParam();
    std::int16_t left = c.left, right = c.right;
    std::optional<tunebrix::testing::TonePlayer> tone;
    if (c.stream_first) tone.emplace(kAmplitude);
    SetWaveVolume(api, left, right);
    if (!c.stream_first) tone.emplace(kAmplitude);
    std::this_thread::sleep_for(300ms);

    tunebrix::testing::ChannelLevels levels = tunebrix::testing::record_monitor();
    double loud = c.left ? levels.left_rms : levels.right_rms;
    double quiet = c.left ? levels.right_rms : levels.left_rms;
    EXPECT_NEAR(loud, kHeard, kHeard * 0.2);
    EXPECT_LT(quiet, kHeard * 0.01);
    EXPECT_EQ(GetWaveVolumeLeft(api), c.left ? 50 : 0);
    EXPECT_EQ(GetWaveVolumeRight(api), c.right ? 50 : 0);
}

INSTANTIATE_TEST_SUITE_P(Channels, WaveVolumeTest,
                         ::testing::Values(ChannelCase{100, 0, true}, ChannelCase{0, 100, true},
                                           ChannelCase{100, 0, false}, ChannelCase{0, 100, false}),
                         [](const ::testing::TestParamInfo<ChannelCase>& info) {
                             return std::string(info.param.left ? "Left" : "Right") +
                                    (info.param.stream_first ? "StreamFirst" : "SetFirst");
                         });

TEST(WaveVolume, LeavesTheSinkAndOtherProgramsAlone) {
    Multimedia& api = system_multimedia();
    std::int16_t left = 0, right = 0;
    SetWaveVolume(api, left, right);
    std::vector<std::uint32_t> shown = tunebrix::testing::sink_volumes(kNullSink);
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{65536, 65536}));
}

// The raw volume of a channel at the wave volume's 100 (a level of 0x7FBC).
constexpr int kRawAtHundred = 32701;
// What this process's stream needs to outlive before a change to it counts
// as a person's rather than the session manager's.
constexpr auto kPastRestore = multimedia::ProcessStreamVolume::kRestoreWindow + 300ms;

// PipeWire keeps volumes as floats, so a raw volume may come back a step off.
MATCHER_P2(RawVolumesNear, left, right, "") {
    return arg.size() == 2 && std::abs(static_cast<int>(arg[0]) - int{left}) <= 2 &&
           std::abs(static_cast<int>(arg[1]) - int{right}) <= 2;
}

// Turns this process's stream to `volumes` ("30%", "30% 40%"), as a person
// would in a desktop mixer.
void turn_own_stream(const std::string& volumes) {
    std::optional<std::uint32_t> stream = tunebrix::testing::own_sink_input();
    ASSERT_TRUE(stream.has_value());
    tunebrix::testing::run_command("pactl set-sink-input-volume " + std::to_string(*stream) + " " +
                                   volumes);
}

std::vector<std::uint32_t> own_stream_volumes() {
    std::optional<std::uint32_t> stream = tunebrix::testing::own_sink_input();
    return stream ? tunebrix::testing::sink_input_volumes(*stream) : std::vector<std::uint32_t>{};
}

TEST(WaveVolume, HoldsOverTheVolumeTheServerRemembersForTheProgram) {
    {
        // A first stream, turned down in a mixer: the server remembers that
        // volume for the program and gives it to its next stream.
        tunebrix::testing::TonePlayer tone(0.5f);
        ASSERT_NO_FATAL_FAILURE(turn_own_stream("20%"));
        std::this_thread::sleep_for(300ms);
    }
    Multimedia& api = system_multimedia();
    std::int16_t left = 100, right = 100;
    SetWaveVolume(api, left, right);
    tunebrix::testing::TonePlayer tone(0.5f);
    std::this_thread::sleep_for(kPastRestore);

    EXPECT_THAT(own_stream_volumes(), RawVolumesNear(kRawAtHundred, kRawAtHundred));
    EXPECT_EQ(GetWaveVolumeLeft(api), 50);
    EXPECT_EQ(GetWaveVolumeRight(api), 50);
}

TEST(WaveVolume, AChangeInADesktopMixerReadsBackAndHoldsForTheNextStream) {
    Multimedia& api = system_multimedia();
    std::int16_t left = 100, right = 100;
    SetWaveVolume(api, left, right);
    {
        tunebrix::testing::TonePlayer tone(0.5f);
        std::this_thread::sleep_for(kPastRestore);
        ASSERT_NO_FATAL_FAILURE(turn_own_stream("30% 40%"));
        EXPECT_EQ(read_until([&] { return GetWaveVolumeLeft(api); }, 30), 30);
        EXPECT_EQ(GetWaveVolumeRight(api), 40);
    }
    EXPECT_EQ(GetWaveVolumeLeft(api), 30);
    EXPECT_EQ(GetWaveVolumeRight(api), 40);

    tunebrix::testing::TonePlayer next(0.5f);
    std::this_thread::sleep_for(kPastRestore);
    EXPECT_THAT(own_stream_volumes(), RawVolumesNear(19661, 26214));
}

// Polls the meter until `accept` holds, for at most four seconds: an idle
// null sink renders far ahead, so a stream that starts is heard late.
template <typename Accept>
std::optional<std::int32_t> settle(Multimedia& api, std::uint32_t handle, Accept accept) {
    std::optional<std::int32_t> reading;
    for (int i = 0; i < 80; ++i) {
        reading = GetVolume(api, handle, kPlaying);
        if (!reading || accept(*reading)) break;
        std::this_thread::sleep_for(50ms);
    }
    return reading;
}

TEST_F(PulseMixerTest, PeakLevelFollowsWhatPlays) {
    // At full volume, whatever the server remembers for this program from
    // the tests before.
    api_.waveOutSetVolume(0, 0xFFFFFFFF);
    tunebrix::testing::TonePlayer tone(0.9f);
    std::optional<std::int32_t> loud =
        settle(api_, handle_, [](std::int32_t v) { return v >= 80; });
    ASSERT_TRUE(loud.has_value());
    EXPECT_GE(*loud, 80);
    EXPECT_LE(*loud, 100);

    tone.set_amplitude(0.0f);
    std::optional<std::int32_t> silent =
        settle(api_, handle_, [](std::int32_t v) { return v <= 2; });
    ASSERT_TRUE(silent.has_value());
    EXPECT_LE(*silent, 2);

    for (std::int16_t mode : {0, 1, 2, 4}) EXPECT_EQ(GetVolume(api_, handle_, mode), 0) << mode;
}

}  // namespace
}  // namespace tunebrix::mixer
