/*
 * Argument handling shared by the subcommands: CLI11 parsing mapped to exit statuses, host paths
 * made absolute, and the check of a play time.
 */
#include "hosts/cli/command_line.h"

#include <filesystem>

#include "hosts/cli/failure.h"
#include "hosts/cli/play_time.h"

namespace tunebrix::cli {

std::optional<int> parse(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // app.exit prints the help and answers its status.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the error; its status is ignored in favour of kExitUsage.
        app.exit(e);
        return kExitUsage;
    }
    return std::nullopt;
}

std::string absolute_path(const std::string& path) {
    // An empty path stays empty rather than becoming the current directory.
    if (path.empty()) return path;
    return std::filesystem::absolute(path).lexically_normal().string();
}

CLI::Validator play_time_validator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return parse_play_time(text) ? std::string()
                                         : "\"" + text + "\" is neither milliseconds nor hh:nn:ss";
        },
        "MS|hh:nn:ss");
}

}  // namespace tunebrix::cli
