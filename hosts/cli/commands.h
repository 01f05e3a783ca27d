// The subcommands of `tunebrix`, each a function of its arguments (those after
// the subcommand's name) that returns the exit status.
#pragma once

#include <span>
#include <string_view>

namespace tunebrix::cli {

using Arguments = std::span<const std::string_view>;

// tunebrix script [FILE]
int script_command(Arguments args);
// tunebrix typelib [--idl]
int typelib_command(Arguments args);

}  // namespace tunebrix::cli
