// The subcommands of `tunebrix`. Each takes the arguments from its own name
// on (argv[0] is the subcommand) and returns the exit status: 0 done, 1 a
// failure the control reported, 2 a usage error, 130 stopped by Ctrl-C.
#pragma once

namespace tunebrix::cli {

int info_command(int argc, char** argv);
int play_command(int argc, char** argv);
int convert_command(int argc, char** argv);
int tag_command(int argc, char** argv);
int find_command(int argc, char** argv);
int volume_command(int argc, char** argv);
int typelib_command(int argc, char** argv);
int script_command(int argc, char** argv);

}  // namespace tunebrix::cli
