// The mixer members on machines without sound output: a server with no sink,
// a server that does not exist and one that does not answer. Nothing shows,
// readers answer 0, the peak level fails, and nothing hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "mixer/mixer_controls.h"
#include "mixer/peak_level.h"
#include "mixer/speaker_volume.h"
#include "mixer/wave_volume.h"
#include "platform/multimedia/mixer_multimedia.h"
#include "platform/multimedia/pulse_mixer.h"

namespace tunebrix::mixer {
namespace {

using namespace multimedia;

std::string sinkless_server() {
    const char* server = std::getenv("TUNEBRIX_SINKLESS_SERVER");
    return server ? server : "";
}

class SilentMixerTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SilentMixerTest, EveryMemberAnswersQuietly) {
    std::string server = GetParam() == "sinkless" ? sinkless_server() : GetParam();
    ASSERT_FALSE(server.empty()) << "TUNEBRIX_SINKLESS_SERVER is not set";
    auto started = std::chrono::steady_clock::now();
    std::unique_ptr<MixerBackend> backend = make_pulse_mixer(server);
    Multimedia api(*backend);

    std::uint32_t handle = 77;
    EXPECT_NE(api.mixerOpen(&handle, 0, 0, 0, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(handle, 0u);
    MixerControlRecord record{};
    VariantBool speaker = VariantBool::False;
    VariantBool peak = VariantBool::False;
    GetMixerLineControl(api, handle, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                        MIXERCONTROL_CONTROLTYPE_VOLUME, record, speaker);
    ProbePeakMeter(api, handle, peak);
    EXPECT_EQ(speaker, VariantBool::False);
    EXPECT_EQ(peak, VariantBool::False);

    std::int16_t left = 80, right = 90;
    SetWaveVolume(api, left, right);
    EXPECT_EQ(GetWaveVolumeLeft(api), 0);
    EXPECT_EQ(GetWaveVolumeRight(api), 0);
    std::int32_t volume = 70;
    SetSpeakerVolume(api, handle, record, volume);
    EXPECT_EQ(GetSpeakerVolume(api), 0);
    EXPECT_EQ(GetVolume(api, handle, kPlayerModePlaying), std::nullopt);
    EXPECT_EQ(GetVolume(api, handle, 1), 0);

    // One connection time-out at most, however many calls: not a hang.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6));
}

INSTANTIATE_TEST_SUITE_P(Servers, SilentMixerTest,
                         ::testing::Values("sinkless", "unix:/nonexistent/tunebrix/native",
                                           // TEST-NET-1: nothing answers there
                                           "tcp:192.0.2.1:4713"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.index == 0   ? std::string("NoSink")
                                    : info.index == 1 ? std::string("NoServer")
                                                      : std::string("NoAnswer");
                         });

}  // namespace
}  // namespace tunebrix::mixer
