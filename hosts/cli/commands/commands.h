// The subcommands of `tunebrix`. Each takes the arguments from its own name
// on (argv[0] is the subcommand) and returns the exit status: 0 done, 1 a
// failure the control reported, 2 a usage error, 130 stopped by Ctrl-C.
#pragma once

#include <span>
#include <string_view>

namespace tunebrix::cli {

struct Command {
    std::string_view name;
    int (*run)(int argc, char** argv);
    std::string_view summary;
};

// The subcommands another host adds to `tunebrix` where it is built (the Qt
// host's `about`); none in a build without it.
std::span<const Command> added_commands();

int info_command(int argc, char** argv);
int play_command(int argc, char** argv);
int convert_command(int argc, char** argv);
int tag_command(int argc, char** argv);
int find_command(int argc, char** argv);
int volume_command(int argc, char** argv);
int typelib_command(int argc, char** argv);
int script_command(int argc, char** argv);
// `tunebrix --version`: creates the control, so that the engine in use is the
// one checked and loaded, and prints the versions and the engine's file.
int version_command();

}  // namespace tunebrix::cli
