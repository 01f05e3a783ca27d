/*
 * Keeps a batch's counters under one mutex. Workers report each slot's progress and each finished
 * file, and one thread redraws the status line from these counters. Every print wipes the line,
 * writes and flushes stdout while still holding the lock, so worker lines and the status line
 * never interleave.
 */
#include "hosts/cli/batch/batch_progress.h"

#include <numeric>

#include "hosts/cli/play_time.h"

namespace tunebrix::cli {

BatchProgress::BatchProgress(std::size_t files, std::size_t workers)
    : files_(files), running_ms_(workers, 0) {}

void BatchProgress::set_running(std::size_t slot, std::int64_t converted_ms) {
    std::lock_guard lock(mutex_);
    // at() throws std::out_of_range for a slot beyond the workers given to the constructor.
    running_ms_.at(slot) = converted_ms;
}

void BatchProgress::done(std::size_t slot, std::int64_t converted_ms,
                         const std::function<void()>& write_lines) {
    std::lock_guard lock(mutex_);
    // The slot's running figure is zeroed as its file moves into done_ms_, so it is not counted
    // twice.
    running_ms_.at(slot) = 0;
    ++done_;
    done_ms_ += converted_ms;
    line_.clear();
    write_lines();
    std::fflush(stdout);
}

void BatchProgress::print(const std::function<void()>& write_lines) {
    std::lock_guard lock(mutex_);
    line_.clear();
    write_lines();
    std::fflush(stdout);
}

void BatchProgress::draw() {
    std::lock_guard lock(mutex_);
    // When the line is not live nothing is drawn, though the counters still advance.
    if (!line_.live()) return;
    // The sum starts from done_ms_: 60000 done plus slots at 5000 and 0 gives 65000, shown as
    // "1:05".
    const std::int64_t ms = std::accumulate(running_ms_.begin(), running_ms_.end(), done_ms_);
    line_.show("converting: " + std::to_string(done_) + "/" + std::to_string(files_) +
               " files done, " + audio_time(ms) + " of audio converted");
}

void BatchProgress::clear() {
    std::lock_guard lock(mutex_);
    line_.clear();
}

std::string audio_time(std::int64_t ms) {
    return format_play_time(ms, 1);
}

}  // namespace tunebrix::cli
