// tunebrix script [FILE]
#include "hosts/cli/command_line.h"
#include "hosts/cli/commands/commands.h"
#include "hosts/script/script_session.h"

namespace tunebrix::cli {

// Only the script's file is read from the command line; left out, an empty optional goes to the
// session.
int script_command(int argc, char** argv) {
    CLI::App app("Runs a script of JSON lines against controls, one answer line per op.",
                 "tunebrix script");
    std::optional<std::string> file;
    app.add_option("FILE", file, "the script; standard input when left out");
    // When parse hands back a status, the command ends with it and no script runs.
    if (auto status = parse(app, argc, argv)) return *status;
    return script::run_script_file(file);
}

}  // namespace tunebrix::cli
