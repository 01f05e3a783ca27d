// A `tunebrix` built without the Qt host: no subcommand added.
#include "hosts/cli/commands/commands.h"

namespace tunebrix::cli {

std::span<const Command> added_commands() {
    return {};
}

}  // namespace tunebrix::cli
