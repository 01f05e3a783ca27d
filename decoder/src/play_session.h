// One run of the play thread: decodes a range of the file into an output
// stream until the range ends, the stream breaks or the session is stopped.
//
// The thread alone uses the decoder and writes the stream while it runs; the
// callers reach it only through the commands below (a mutex, a condition
// variable and atomics).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "decoder/src/mpeg_file.h"
#include "decoder/src/thread_priority.h"
#include "engine/engine_enums.h"
#include "platform/multimedia/playback_stream.h"

namespace tunebrix::engine {

struct PlayRange {
    std::uint64_t start_sample = 0;
    std::uint64_t stop_sample = 0;
};

class PlaySession {
  public:
    // Starts the play thread. When playback ends by itself the thread sets
    // `mode` to kEnded and the flag's byte to 1.
    PlaySession(MpegFile& file, std::unique_ptr<multimedia::PlaybackStream> output, PlayRange range,
                ThreadPriority priority, std::atomic<std::int32_t>& mode, unsigned char* end_flag);
    // Stops and joins.
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // Ends the thread and waits for it. True when playback had ended by itself
    // before.
    bool stop();
    void set_paused(bool paused);
    void seek(std::uint64_t sample);
    void set_priority(const ThreadPriority& priority);
    // The sample being heard (or last written), within the range.
    std::uint64_t position_sample();
    // Why playback ended by itself: the errno of the output's failure (ENOMEM
    // for a failure of the thread itself); 0 while it runs and after an end
    // of the range.
    int end_error() const { return end_error_; }

  private:
    void run();
    // Plays until stopped, or until the range or the stream ends (true).
    bool play();
    // Playback ends because the output failed: records why.
    bool output_failed();

    MpegFile& file_;
    std::unique_ptr<multimedia::PlaybackStream> output_;
    const PlayRange range_;
    std::atomic<std::int32_t>& mode_;
    unsigned char* const end_flag_;

    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    bool stop_requested_ = false;
    bool paused_ = false;
    std::optional<std::uint64_t> seek_to_;
    std::uint64_t segment_start_ = 0;  // the sample the output's first frame holds

    std::atomic<bool> ended_by_itself_ = false;
    std::atomic<int> end_error_ = 0;  // set before the mode reads "ended"
    std::atomic<pid_t> tid_ = 0;
    std::uint64_t final_position_ = 0;  // once the output is released
    bool drained_ = false;              // the range was heard to its end
    std::atomic<ThreadPriority> priority_;
    std::thread thread_;
};

}  // namespace tunebrix::engine
