// Mixer calls that fail under the control's mixer members: a peak meter that
// cannot be read while a file plays, and a speaker volume the mixer refuses.
// The control gives its documented answer and works again once the mixer
// does.
#include "player_fixture.h"
#include "tests/unit/mixer/mixer_lines.h"

namespace tunebrix {
namespace {

using mixer::testing::kPeakMeterId;
using mixer::testing::kSpeakerVolumeId;
using mixer::testing::peak_meter_control;
using mixer::testing::speaker_volume_control;
using mixer::testing::speakers_line;
using mixer::testing::wave_line;
using testing_support::PlayerTest;

constexpr char kNoSpeakerControl[] = "ReturnError 22008 Unable to get speaker control";

class MixerFaults : public PlayerTest {
  protected:
    // A mixer with both lines; the meter has no reading until a test gives
    // it one, so reading it fails.
    MixerFaults() {
        mixer.add_line(speakers_line({speaker_volume_control()}));
        mixer.add_line(wave_line({peak_meter_control(32767)}));
    }
    // The poll sees the engine play.
    void Playing() {
        engine.mode = kPlaying;
        player.Poll();
        sink.log.clear();
    }
};

TEST_F(MixerFaults, AMeterThatCannotBeReadReportsAndAnswersZero) {
    CreateNew();
    Playing();
    EXPECT_EQ(player.MP3GetVolume(), 0);
    EXPECT_EQ(sink.log, std::vector<std::string>{kNoSpeakerControl});
    EXPECT_EQ(player.get_MP3IsPeakmeterAvailable(), VariantBool::True);

    mixer.set_reading(kPeakMeterId, 16384);
    sink.log.clear();
    EXPECT_EQ(player.MP3GetVolume(), 50);
    EXPECT_TRUE(sink.log.empty());
}

TEST_F(MixerFaults, ARefusedSpeakerVolumeGoesUnnoticed) {
    mixer.refuse_writes(kSpeakerVolumeId);
    CreateNew();
    std::int32_t volume = 50;
    player.MP3SetSpeakerVolume(volume);
    EXPECT_TRUE(sink.log.empty());
    EXPECT_EQ(volume, 32768) << "the argument holds the value sent";
    EXPECT_TRUE(mixer.control_writes().empty()) << "the refused write changed nothing";
    EXPECT_EQ(player.get_MP3IsSpeakerControlAvailable(), VariantBool::True);
}

}  // namespace
}  // namespace tunebrix
