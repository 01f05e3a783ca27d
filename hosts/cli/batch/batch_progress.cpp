#include "hosts/cli/batch/batch_progress.h"

#include <numeric>

#include "hosts/cli/play_time.h"

namespace tunebrix::cli {

BatchProgress::BatchProgress(std::size_t files, std::size_t workers)
    : files_(files), running_ms_(workers, 0) {}

void BatchProgress::SetRunning(std::size_t slot, std::int64_t converted_ms) {
    std::lock_guard lock(mutex_);
    running_ms_.at(slot) = converted_ms;
}

void BatchProgress::Done(std::size_t slot, std::int64_t converted_ms,
                         const std::function<void()>& print) {
    std::lock_guard lock(mutex_);
    running_ms_.at(slot) = 0;
    ++done_;
    done_ms_ += converted_ms;
    line_.Clear();
    print();
    std::fflush(stdout);
}

void BatchProgress::Print(const std::function<void()>& print) {
    std::lock_guard lock(mutex_);
    line_.Clear();
    print();
    std::fflush(stdout);
}

void BatchProgress::Draw() {
    std::lock_guard lock(mutex_);
    if (!line_.live()) return;
    const std::int64_t ms = std::accumulate(running_ms_.begin(), running_ms_.end(), done_ms_);
    line_.Show("converting: " + std::to_string(done_) + "/" + std::to_string(files_) +
               " files done, " + AudioTime(ms) + " of audio converted");
}

void BatchProgress::Clear() {
    std::lock_guard lock(mutex_);
    line_.Clear();
}

std::string AudioTime(std::int64_t ms) {
    return FormatPlayTime(ms, 1);
}

}  // namespace tunebrix::cli
