// tunebrix find [DIR] [--json]
// Lists what the control's search finds, in its order.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "hosts/cli/command_line.h"
#include "hosts/cli/commands/commands.h"
#include "hosts/cli/control_host.h"
#include "hosts/cli/failure.h"
#include "hosts/cli/left_out.h"
#include "hosts/cli/search_below.h"
#include "hosts/cli/terminal.h"

namespace tunebrix::cli {

int find_command(int argc, char** argv) {
    CLI::App app("Lists the MP3 files below a directory, or on every drive.", "tunebrix find");
    std::optional<std::string> directory;
    bool json = false;
    app.add_option("DIR", directory, "where to search; every drive when left out");
    app.add_flag("--json", json, "one JSON object: the files and whether the search was cancelled");
    app.footer("Ctrl-C cancels the search and prints what it had found (exit status 130).");
    if (auto status = parse(app, argc, argv)) return *status;

    return run_guarded([&] {
        // An empty start stands for every drive and is passed to search_below as it is.
        const std::string start = directory ? absolute_path(*directory) : std::string();
        InterruptFlag interrupt;
        ControlHost host;
        host.check_created();
        // The start is announced as a plain line only when stderr is not a terminal.
        if (!is_terminal(STDERR_FILENO))
            std::fprintf(stderr, "searching %s\n",
                         start.empty() ? "every drive" : printable_file_name(start).c_str());
        const SearchResult found = search_below(host, start, interrupt);
        // A cancelled search left out more than these; counting is not asked for.
        const LeftOut left_out = found.cancelled ? LeftOut{} : find_left_out(start, found.files);

        // ordered_json keeps keys in insertion order: files, then cancelled, then left_out when
        // there is one.
        if (json) {
            nlohmann::ordered_json listing = {{"files", nlohmann::ordered_json::array()},
                                              {"cancelled", found.cancelled}};
            for (const std::string& file : found.files) {
                listing["files"].push_back(printable_file_name(file));
            }
            // left_out appears only when something was left out, so a cancelled search, which
            // counts nothing, never has it.
            if (left_out.count > 0) {
                listing["left_out"] = {{"count", left_out.count}, {"reason", left_out.reason}};
            }
            std::cout << listing.dump(2) << '\n';
        } else {
            for (const std::string& file : found.files) {
                std::printf("%s\n", printable_file_name(file).c_str());
            }
        }
        // The listing is written out before any warning follows it.
        std::fflush(stdout);
        if (left_out.count > 0) {
            // Singular or plural: 1 gives "1 MP3 file was left out", 3 gives "3 MP3 files were
            // left out".
            print_warning(std::to_string(left_out.count) + " MP3 file" +
                          (left_out.count == 1 ? " was" : "s were") +
                          " left out: " + left_out.reason);
        }
        // A cancelled search has still printed what it found; only the warning and the exit status
        // say it was cut short.
        if (found.cancelled) {
            print_warning("search cancelled after " + std::to_string(found.files.size()) +
                          " files");
            return kExitInterrupted;
        }
        return 0;
    });
}

}  // namespace tunebrix::cli
