/*
 * Runs a script with the file given as the only argument, or with no file when none is given; more
 * than one argument prints usage and returns status 2.
 */
#include <iostream>

#include "hosts/cli/commands.h"
#include "hosts/script/script_session.h"

namespace tunebrix::cli {

int script_command(Arguments args) {
    if (args.size() > 1) {
        std::cerr << "usage: tunebrix script [FILE]\n";
        return 2;
    }
    return script::run_script_file(args.empty() ? std::nullopt
                                                : std::optional<std::string>(args[0]));
}

}  // namespace tunebrix::cli
