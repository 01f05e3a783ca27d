// The search hands over its list only at its end; while it runs, a message
// posted to the host's loop (run in the search's own message-loop passes)
// turns the spinner and passes Ctrl-C on as MP3CancelSearch.
#include "hosts/cli/search_below.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "hosts/cli/status_line.h"
#include "platform/kernel/host_path.h"

namespace tunebrix::cli {

namespace {

// Ctrl-C is looked at every tick, so that a fast search is still cut short;
// the spinner turns every fifth tick.
constexpr std::int32_t kTickMs = 10;
constexpr std::int64_t kTicksPerSpinnerStep = 5;

// What the posted ticks share with the search; they may still be queued when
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

void tick(const std::shared_ptr<SearchWatch>& watch) {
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
        watch->status.show(std::string(spinner_frame(watch->ticks / kTicksPerSpinnerStep)) +
                           " searching " + watch->what + "  " + text);
    }
    watch->host.container().Post(kTickMs, [watch] { tick(watch); });
}

}  // namespace

SearchResult search_below(ControlHost& host, const std::string& start,
                          const InterruptFlag& interrupt) {
    StatusLine status;
    auto watch = std::make_shared<SearchWatch>(
        SearchWatch{host, interrupt, status, start.empty() ? "every drive" : start});
    host.container().Post(0, [watch] { tick(watch); });

    WideString start_directory = widen_file_name(start);
    const CollectionRef found = host.player().MP3GetAllFiles(start_directory);
    watch->running = false;
    status.clear();

    SearchResult result;
    for (const Variant& item : *found) {
        const WideString name = item.to_bstr();
        result.files.push_back(kernel::host_path_from_wide(name).value_or(narrow_file_name(name)));
    }
    result.cancelled = watch->cancelled || interrupt.raised();
    return result;
}

}  // namespace tunebrix::cli
