// tunebrix find [DIR] [--json]
// The search hands over its list only at its end; while it runs, a message
// posted to the host's loop (run in the search's own message-loop passes)
// turns the spinner and passes Ctrl-C on as MP3CancelSearch.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "hosts/cli/command_line.h"
#include "hosts/cli/commands.h"
#include "hosts/cli/control_host.h"
#include "hosts/cli/failure.h"
#include "hosts/cli/status_line.h"
#include "hosts/cli/terminal.h"
#include "platform/kernel/host_path.h"

namespace tunebrix::cli {

namespace {

// Ctrl-C is looked at every tick, so that a fast search is still cut short;
// the spinner turns every fifth tick.
constexpr std::int32_t kTickMs = 10;
constexpr std::int64_t kTicksPerSpinnerStep = 5;

// What the posted ticks share with the command; they may still be queued when
// the search is over, and then do nothing.
struct SearchWatch {
    ControlHost& host;
    const InterruptFlag& interrupt;
    StatusLine& status;
    std::string what;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::int64_t ticks = 0;
    bool running = true;
    bool cancelled = false;
};

void Tick(const std::shared_ptr<SearchWatch>& watch) {
    if (!watch->running) return;
    if (watch->interrupt.raised() && !watch->cancelled) {
        watch->host.player().MP3CancelSearch();
        watch->cancelled = true;
    }
    if (watch->ticks++ % kTicksPerSpinnerStep == 0) {
        const auto elapsed = std::chrono::steady_clock::now() - watch->started;
        const double seconds = std::chrono::duration<double>(elapsed).count();
        char text[32];
        std::snprintf(text, sizeof text, "%.1f s", seconds);
        watch->status.Show(std::string(SpinnerFrame(watch->ticks / kTicksPerSpinnerStep)) +
                           " searching " + watch->what + "  " + text);
    }
    watch->host.container().Post(kTickMs, [watch] { Tick(watch); });
}

std::string HostPath(const Variant& item) {
    const WideString found = item.to_bstr();
    return kernel::host_path_from_wide(found).value_or(narrow_utf8(found));
}

}  // namespace

int find_command(int argc, char** argv) {
    CLI::App app("Lists the MP3 files below a directory, or on every drive.", "tunebrix find");
    std::optional<std::string> directory;
    bool json = false;
    app.add_option("DIR", directory, "where to search; every drive when left out");
    app.add_flag("--json", json, "one JSON object: the files and whether the search was cancelled");
    app.footer("Ctrl-C cancels the search and prints what it had found (exit status 130).");
    if (auto status = Parse(app, argc, argv)) return *status;

    return RunGuarded([&] {
        const std::string start = directory ? AbsolutePath(*directory) : std::string();
        InterruptFlag interrupt;
        ControlHost host;
        host.CheckCreated();
        StatusLine status;
        auto watch = std::make_shared<SearchWatch>(
            SearchWatch{host, interrupt, status, start.empty() ? "every drive" : start});
        if (!status.live()) std::fprintf(stderr, "searching %s\n", watch->what.c_str());
        host.container().Post(0, [watch] { Tick(watch); });

        WideString start_directory = widen_utf8(start);
        const CollectionRef files = host.player().MP3GetAllFiles(start_directory);
        watch->running = false;
        status.Clear();
        const bool cancelled = watch->cancelled || interrupt.raised();

        if (json) {
            nlohmann::ordered_json listing = {{"files", nlohmann::ordered_json::array()},
                                              {"cancelled", cancelled}};
            for (const Variant& item : *files) listing["files"].push_back(HostPath(item));
            std::cout << listing.dump(2) << '\n';
        } else {
            for (const Variant& item : *files) std::printf("%s\n", HostPath(item).c_str());
        }
        std::fflush(stdout);
        if (cancelled) {
            PrintWarning("search cancelled after " + std::to_string(files->Count()) + " files");
            return kExitInterrupted;
        }
        return 0;
    });
}

}  // namespace tunebrix::cli
