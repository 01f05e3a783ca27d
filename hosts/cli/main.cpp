// tunebrix <subcommand> [arguments]
#include <iostream>
#include <map>
#include <string_view>
#include <vector>

#include "hosts/cli/commands.h"

namespace {

using Command = int (*)(tunebrix::cli::Arguments);

const std::map<std::string_view, Command> kCommands = {
    {"script", tunebrix::cli::script_command},
    {"typelib", tunebrix::cli::typelib_command},
};

int usage() {
    std::cerr << "usage: tunebrix <command> [arguments]\ncommands:";
    for (const auto& [name, command] : kCommands) std::cerr << ' ' << name;
    std::cerr << '\n';
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    auto found = kCommands.find(argv[1]);
    if (found == kCommands.end()) return usage();
    const std::vector<std::string_view> args(argv + 2, argv + argc);
    return found->second(args);
}
