// The one line a batch shows on a terminal (files done of all, the audio
// converted so far), and the lines its workers print: each printed whole,
// with the line wiped first, whichever thread prints.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "hosts/cli/status_line.h"

namespace tunebrix::cli {

class BatchProgress {
  public:
    // `files` in all, converted by `workers` threads (slots 0 to workers - 1).
    BatchProgress(std::size_t files, std::size_t workers);

    // Where the conversion in `slot` is: milliseconds of audio written.
    void set_running(std::size_t slot, std::int64_t converted_ms);
    // The file in `slot` is done (`converted_ms` of audio, 0 for a failure);
    // `write_lines` writes what the user is told of it.
    void done(std::size_t slot, std::int64_t converted_ms,
              const std::function<void()>& write_lines);
    // Prints a line (the line wiped first).
    void print(const std::function<void()>& write_lines);

    // Redraws the line (on a terminal; from one thread only).
    void draw();
    // Wipes the line for good.
    void clear();

  private:
    std::mutex mutex_;
    StatusLine line_;
    const std::size_t files_;
    std::size_t done_ = 0;
    std::int64_t done_ms_ = 0;
    std::vector<std::int64_t> running_ms_;
};

// "4:05" (m:ss), "1:02:03" from an hour on.
std::string audio_time(std::int64_t ms);

}  // namespace tunebrix::cli
