// The mixer members on machines without sound output: a server with no sink,
// a server that does not exist and one that does not answer. Nothing shows,
// readers answer 0, the peak level fails, and nothing hangs.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// Returns the address in TUNEBRIX_SINKLESS_SERVER, or an empty string when it is unset, which the
// test's assertion then reports instead of connecting to some default server.
std::string sinkless_server() {
    const char* server = std::getenv("TUNEBRIX_SINKLESS_SERVER");
    return server ? server : "";
}

// A TCP port that takes connections and never says a word, as a hung server.
class MuteListener {
  public:
    // The zeroed address leaves port 0, so bind takes any free loopback port and getsockname reads
    // back which one. After listen the kernel completes a client's connect into the backlog, yet
    // nothing ever accepts or writes, so the client waits for a reply that never comes. If any
    // step fails, server_ stays empty.
    MuteListener() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) < 0 ||
            ::listen(socket_, 4) < 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) < 0) {
            return;
        }
        server_ = "tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    ~MuteListener() {
        // Closing the socket drops the connections still waiting in the backlog.
        if (socket_ >= 0) ::close(socket_);
    }
    const std::string& server() const { return server_; }

  private:
    int socket_ = -1;
    std::string server_;
};

class SilentMixerTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SilentMixerTest, EveryMemberAnswersQuietly) {
    // Declared before the backend, so it is destroyed after it and the port stays open for as long
    // as the backend may be connected.
    MuteListener mute;
    // "sinkless" and "mute" stand for addresses found at run time; any other parameter, such as
    // the unix path below, is used as the address itself.
    std::string server = GetParam() == "sinkless" ? sinkless_server()
                         : GetParam() == "mute"   ? mute.server()
                                                  : GetParam();
    ASSERT_FALSE(server.empty()) << "no server address for " << GetParam();
    // Taken before make_pulse_mixer, so the time spent connecting counts toward the bound at the
    // end.
    auto started = std::chrono::steady_clock::now();
    std::unique_ptr<MixerBackend> backend = make_pulse_mixer(server);
    Multimedia api(*backend);

    // Starts nonzero, so the next checks show that a failed mixerOpen writes 0 rather than leaving
    // the handle as it was.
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

    // The setters get nonzero values, so a reader answering 0 cannot be echoing what was just set.
    std::int16_t left = 80, right = 90;
    SetWaveVolume(api, left, right);
    EXPECT_EQ(GetWaveVolumeLeft(api), 0);
    EXPECT_EQ(GetWaveVolumeRight(api), 0);
    std::int32_t volume = 70;
    SetSpeakerVolume(api, handle, record, volume);
    EXPECT_EQ(GetSpeakerVolume(api), 0);
    // The kPlaying mode answers with no value at all, while mode 1 answers 0.
    EXPECT_EQ(GetVolume(api, handle, kPlaying), std::nullopt);
    EXPECT_EQ(GetVolume(api, handle, 1), 0);

    // One connection time-out at most, however many calls: not a hang.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6));
}

INSTANTIATE_TEST_SUITE_P(Servers, SilentMixerTest,
                         ::testing::Values("sinkless", "unix:/nonexistent/tunebrix/native", "mute"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // The names go by position, so they must stay in the order of the
                             // values above.
                             return info.index == 0   ? std::string("NoSink")
                                    : info.index == 1 ? std::string("NoServer")
                                                      : std::string("NoAnswer");
                         });

}  // namespace
}  // namespace tunebrix::mixer
