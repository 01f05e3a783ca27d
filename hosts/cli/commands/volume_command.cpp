// tunebrix volume [--wave L R] [--speaker N]
#include <cstdio>
#include <limits>

#include "hosts/cli/command_line.h"
#include "hosts/cli/commands/commands.h"
#include "hosts/cli/control_host.h"
#include "hosts/cli/failure.h"

namespace tunebrix::cli {

// Sets the wave and speaker volumes only when asked, then always reads back and prints all four
// values, so a run without options just shows them.
int volume_command(int argc, char** argv) {
    CLI::App app("Sets and shows the wave volume, the speaker volume and the output level.",
                 "tunebrix volume");
    std::vector<int> wave;
    std::optional<int> speaker;
    // Each --wave value is checked to fit std::int16_t, so the casts below keep it unchanged;
    // --speaker has no such check.
    const auto i16 = CLI::Range(int{std::numeric_limits<std::int16_t>::min()},
                                int{std::numeric_limits<std::int16_t>::max()});
    // expected(2) makes --wave take exactly two values, so wave[0] and wave[1] exist whenever wave
    // is not empty.
    app.add_option("--wave", wave, "left and right wave volume of this program, in percent")
        ->expected(2)
        ->check(i16);
    app.add_option("--speaker", speaker, "volume of the speakers (the default output), in percent");
    app.footer("Percentages outside 0 to 100 are taken to the nearest end.");
    if (auto status = parse(app, argc, argv)) return *status;

    return run_guarded([&] {
        ControlHost host;
        host.check_created();
        PlayerInterface& player = host.player();
        if (!wave.empty()) {
            std::int16_t left = static_cast<std::int16_t>(wave[0]);
            std::int16_t right = static_cast<std::int16_t>(wave[1]);
            player.MP3SetWaveVolume(left, right);
            // A failed set stops the command here, naming no file, before the next set and before
            // anything is read or printed.
            host.throw_if_reported({});
        }
        if (speaker) {
            std::int32_t value = *speaker;
            player.MP3SetSpeakerVolume(value);
            host.throw_if_reported({});
        }
        const std::int32_t left = player.get_MP3GetWaveVolumeLeft();
        const std::int32_t right = player.get_MP3GetWaveVolumeRight();
        const std::int16_t speakers = player.MP3GetSpeakerVolume();
        const std::int32_t level = player.MP3GetVolume();
        // The reports of all four readings are checked once, so a failed reading ends the command
        // before any line is printed.
        host.throw_if_reported({});
        std::printf("wave:    %d%% left, %d%% right\nspeaker: %d%%\nlevel:   %d%%\n", left, right,
                    speakers, level);
        return 0;
    });
}

}  // namespace tunebrix::cli
