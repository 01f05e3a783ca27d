// `tunebrix script [FILE]`: reads ops line by line and writes one answer per
// op, flushed after each, until the input ends.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace tunebrix::script {

// Runs a whole script from `in`; answers go to `out`. Returns the exit status.
int run_script(std::istream& in, std::ostream& out);
// From FILE, or standard input when there is none; 2 when FILE cannot be read.
int run_script_file(const std::optional<std::string>& file);

}  // namespace tunebrix::script
