// Pieces every subcommand's argument handling shares.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace tunebrix::cli {

// Parses argv (argv[0] is the subcommand's name). Answers the exit status when
// the command ends here: 0 after --help, 2 after a usage error (printed).
std::optional<int> parse(CLI::App& app, int argc, char** argv);

// A host path made absolute against the current directory, which creating
// the control may change.
std::string absolute_path(const std::string& path);

// CLI11's check of "ms or hh:nn:ss".
CLI::Validator play_time_validator();

}  // namespace tunebrix::cli
