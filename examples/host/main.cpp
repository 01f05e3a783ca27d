// A small host of the control, built against the installed package: it sites
// the control in a headless container, opens an MP3 file through the C++
// interface, plays it to the sound server (or into a WAV file when a second
// path is given) and runs its message loop until the play has ended.
//
//   tunebrix-example-host FILE [OUT.wav]
#include <control/player_mode.h>
#include <control/tunebrix_player.h>
#include <platform/container/headless_container.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// The host's event sink: reports are printed, the end of the play noted.
class Events final : public tunebrix::PlayerEvents {
  public:
    explicit Events(tunebrix::PlayerInterface& player) : player_(player) {}
    bool ended = false;
    bool failed = false;

    void ReturnError(std::int32_t& code, tunebrix::WideString& message) override {
        std::fprintf(stderr, "error %d: %s\n", code, tunebrix::narrow_utf8(message).c_str());
        failed = true;
    }
    void PlayFinished() override { ended = true; }
    // A play shorter than the poll interval ends without PlayFinished: the
    // poll then finds the engine "ended".
    void PlaymodeChanged() override {
        if (player_.get_MP3GetPlayerMode() == tunebrix::kEnded) ended = true;
    }

  private:
    tunebrix::PlayerInterface& player_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FILE [OUT.wav]\n", argv[0]);
        return 2;
    }
    // Creation may change the current directory: absolute paths first.
    const std::string mp3 = std::filesystem::absolute(argv[1]).string();
    const std::string wav = argc == 3 ? std::filesystem::absolute(argv[2]).string() : "";

    tunebrix::HeadlessContainer container;
    tunebrix::TunebrixPlayer control(tunebrix::PlayerServices{&container});
    tunebrix::PlayerInterface& player = control;
    Events events(player);
    const std::uint32_t cookie = control.connection_point().Advise(events);
    control.Initialize();
    control.InitProperties();
    control.Resize();

    tunebrix::WideString path = tunebrix::widen_utf8(mp3);
    if (!events.failed) player.MP3Open(path);
    if (!events.failed) {
        std::printf("%s: %d ms, %d Hz\n", mp3.c_str(), player.get_MP3GetLength(),
                    player.get_MP3GetFrequency());
        if (!wav.empty()) {
            player.put_MP3SetOutputDevice(tunebrix::kPcmFile);
            player.put_MP3OutputPath(tunebrix::widen_utf8(wav));
        }
        player.MP3Play();
    }
    if (!events.failed) {
        container.RunUntil([&] { return events.ended; }, player.get_MP3GetLength() + 10000);
        player.MP3Close();
        std::printf(events.ended ? "played to the end\n" : "did not end in time\n");
    }
    control.Terminate();
    control.connection_point().Unadvise(cookie);
    return events.failed || !events.ended ? 1 : 0;
}
