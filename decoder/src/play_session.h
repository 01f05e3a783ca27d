// One run of the play thread: decodes a range of the file, then each file
// queued behind it, into an output stream until the last ends, the stream
// breaks or the session is stopped.
//
// A queued file of the same rate and channel count follows in the same
// stream, its first sample right after the last one of the file before. One
// of another format follows in a new stream when the session can open one
// (the sound server); a WAV file takes only its own format, so there the play
// ends before such a file and the rest of the queue is dropped.
//
// The thread alone uses the decoders and writes the stream while it runs; the
// callers reach it only through the commands below (a mutex, a condition
// variable and atomics).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "decoder/src/end_notice.h"
#include "decoder/src/mpeg_file.h"
#include "decoder/src/thread_priority.h"
#include "engine/engine_enums.h"
#include "platform/multimedia/playback_stream.h"

namespace tunebrix::engine {

struct PlayRange {
    std::uint64_t start_sample = 0;
    std::uint64_t stop_sample = 0;
};

// A file and a sample in it.
struct FilePosition {
    std::shared_ptr<MpegFile> file;
    std::uint64_t sample = 0;
};

// Opens an output stream of another format for a queued file; nothing when
// it cannot.
using OutputOpener =
    std::function<std::unique_ptr<multimedia::PlaybackStream>(const multimedia::PcmFormat&)>;

class PlaySession {
  public:
    // Starts the play thread. When playback ends by itself the thread sets
    // `mode` to kEnded and the flag's byte to 1, and raises `notice`. Without
    // `reopen` the output takes only the format of `file`. `queued` follow
    // the range.
    PlaySession(std::shared_ptr<MpegFile> file, std::unique_ptr<multimedia::PlaybackStream> output,
                PlayRange range, ThreadPriority priority, std::atomic<std::int32_t>& mode,
                unsigned char* end_flag, EndNotice& notice, OutputOpener reopen,
                std::deque<std::shared_ptr<MpegFile>> queued = {});
    // Stops and joins.
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // Ends the thread and waits for it. True when playback had ended by itself
    // before.
    bool stop();
    void set_paused(bool paused);
    // Seeks in `file`, the file heard when the caller asked (heard()).
    void seek(const std::shared_ptr<MpegFile>& file, std::uint64_t sample);
    void set_priority(const ThreadPriority& priority);
    // Plays `file` whole after the last one; false once the play has ended.
    bool enqueue(std::shared_ptr<MpegFile> file);
    // The file being heard and the sample in it (or the last written).
    FilePosition heard();
    // Why playback ended by itself: the errno of the output's failure (ENOMEM
    // for a failure of the thread itself); 0 while it runs and after an end
    // of the range.
    int end_error() const { return end_error_; }

  private:
    // A file written into the current output since its last discard.
    struct Track {
        std::shared_ptr<MpegFile> file;
        std::uint64_t first_frame = 0;  // the output's frame that holds `start_sample`
        std::uint64_t start_sample = 0;
        std::uint64_t stop_sample = 0;
    };

    void run();
    // Plays until stopped, or until the queue or the stream ends (true).
    bool play();
    // Playback ends because the output failed: records why.
    bool output_failed();
    // The track heard now; mutex_ held, output_ present.
    std::size_t heard_track();
    // Raises "track changed" when the heard track has moved on since the last
    // raise; mutex_ held.
    void announce_heard_track();
    // The next file of the queue, or nothing (and no more taken) at its end.
    std::shared_ptr<MpegFile> next_file();

    std::unique_ptr<multimedia::PlaybackStream> output_;
    std::atomic<std::int32_t>& mode_;
    unsigned char* const end_flag_;
    EndNotice& notice_;
    const OutputOpener reopen_;

    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    bool stop_requested_ = false;
    bool paused_ = false;
    std::optional<FilePosition> seek_to_;
    std::vector<Track> tracks_;  // never empty
    std::size_t announced_track_ = 0;
    std::deque<std::shared_ptr<MpegFile>> queued_;
    bool accepting_ = true;
    FilePosition final_;  // once the output is released

    std::atomic<bool> ended_by_itself_ = false;
    std::atomic<int> end_error_ = 0;  // set before the mode reads "ended"
    std::atomic<pid_t> tid_ = 0;
    bool drained_ = false;  // the last track was heard to its end
    std::atomic<ThreadPriority> priority_;
    std::thread thread_;
};

}  // namespace tunebrix::engine
