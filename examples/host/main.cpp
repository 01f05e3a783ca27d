// A small host built against the installed package: it plays an MP3 file to
// the sound server, or into a WAV file when a second path is given, and
// returns once the play has ended.
//
//   tunebrix-example-host FILE [OUT.wav]
#include <tunebrix/player.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FILE [OUT.wav]\n", argv[0]);
        return 2;
    }
    using namespace std::chrono_literals;
    try {
        tunebrix::Player player;
        player.open(argv[1]);
        std::printf("%s: %lld ms, %d Hz\n", argv[1],
                    static_cast<long long>(player.length().count()), player.frequency());
        if (argc == 3) player.output_to_wav(argv[2]);
        player.play();
        const bool ended = player.wait_until_ended(player.length() + 10s);
        std::printf(ended ? "played to the end\n" : "did not end in time\n");
        return ended ? 0 : 1;
    } catch (const tunebrix::Error& error) {
        // The control's code and text, and why, where the player could tell.
        std::fprintf(stderr, "error %d: %s%s%s\n", error.code(), error.what(),
                     error.reason().empty() ? "" : "; ", error.reason().c_str());
        return 1;
    }
}
