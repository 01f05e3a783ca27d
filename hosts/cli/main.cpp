// tunebrix <subcommand> [arguments]
#include <array>
#include <cstdio>
#include <span>
#include <string_view>

#include "hosts/cli/commands/commands.h"

namespace {

using tunebrix::cli::Command;

constexpr Command kCommands[] = {
    {"info", tunebrix::cli::info_command, "stream facts and tags of MP3 files"},
    {"play", tunebrix::cli::play_command, "play MP3 files to the sound server"},
    {"convert", tunebrix::cli::convert_command, "decode MP3 files into WAV files"},
    {"tag", tunebrix::cli::tag_command, "write or blank ID3v1 tag fields"},
    {"find", tunebrix::cli::find_command, "list the MP3 files below a directory"},
    {"volume", tunebrix::cli::volume_command, "set and show volumes and the output level"},
    {"typelib", tunebrix::cli::typelib_command, "the control's type library"},
    {"script", tunebrix::cli::script_command, "run a JSON-lines script against the control"},
};

// The subcommands of this program, then those another host added.
std::array<std::span<const Command>, 2> command_tables() {
    return {std::span<const Command>(kCommands), tunebrix::cli::added_commands()};
}

// Prints the usage text and the name and summary of every subcommand to `out`, then hands back
// `status`, so a caller can return it at once.
int usage(std::FILE* out, int status) {
    std::fprintf(out,
                 "usage: tunebrix <command> [arguments]\n"
                 "       tunebrix <command> --help\n"
                 "       tunebrix --version\n\ncommands:\n");
    for (const std::span<const Command> commands : command_tables()) {
        for (const Command& command : commands) {
            // Names and summaries are string_views with no terminating NUL, so both are printed
            // with an explicit length; names are padded to eight columns.
            std::fprintf(out, "  %-8.*s  %.*s\n", static_cast<int>(command.name.size()),
                         command.name.data(), static_cast<int>(command.summary.size()),
                         command.summary.data());
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A missing subcommand is a usage error, exit status 2, with the help sent to standard error.
    if (argc < 2) return usage(stderr, 2);
    const std::string_view name = argv[1];
    // Asked-for help goes to standard output and ends with status 0.
    if (name == "--help" || name == "-h" || name == "help") return usage(stdout, 0);
    if (name == "--version") return tunebrix::cli::version_command();
    // The tables are searched in order and the first match runs, so a built-in subcommand wins
    // over an added one of the same name.
    for (const std::span<const Command> commands : command_tables()) {
        for (const Command& command : commands) {
            // The subcommand gets the arguments from its own name on, which it sees as its
            // argv[0].
            if (command.name == name) return command.run(argc - 1, argv + 1);
        }
    }
    std::fprintf(stderr, "tunebrix: unknown command \"%s\"\n", argv[1]);
    return usage(stderr, 2);
}
