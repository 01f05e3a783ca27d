#include "decoder/src/play_session.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace tunebrix::engine {

PlaySession::PlaySession(MpegFile& file, std::unique_ptr<multimedia::PlaybackStream> output,
                         PlayRange range, ThreadPriority priority, std::atomic<std::int32_t>& mode,
                         unsigned char* end_flag)
    : file_(file),
      output_(std::move(output)),
      range_(range),
      mode_(mode),
      end_flag_(end_flag),
      segment_start_(range.start_sample),
      final_position_(range.start_sample),
      priority_(priority) {
    thread_ = std::thread([this] { run(); });
}

PlaySession::~PlaySession() {
    stop();
}

bool PlaySession::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_requested_ = true;
        if (output_) output_->interrupt();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    return ended_by_itself_;
}

void PlaySession::set_paused(bool paused) {
    {
        std::lock_guard lock(mutex_);
        paused_ = paused;
        if (output_) output_->set_paused(paused);
    }
    wake_.notify_all();
}

void PlaySession::seek(std::uint64_t sample) {
    {
        std::lock_guard lock(mutex_);
        seek_to_ = sample;
        if (output_) output_->interrupt();
    }
    wake_.notify_all();
}

void PlaySession::set_priority(const ThreadPriority& priority) {
    priority_ = priority;
    // Until the thread has published its id it applies the stored priority
    // itself.
    if (const pid_t tid = tid_; tid != 0) apply_thread_priority(tid, priority);
}

std::uint64_t PlaySession::position_sample() {
    std::lock_guard lock(mutex_);
    if (seek_to_) return *seek_to_;
    if (!output_) return final_position_;
    return segment_start_ + output_->frames_heard();
}

void PlaySession::run() {
    tid_ = ::gettid();
    apply_thread_priority(tid_, priority_);
    bool ended = true;
    try {
        ended = play();
    } catch (...) {
        // The thread's one boundary: a failure (no memory) ends the play as
        // a break of the stream does, by itself, and never leaves the thread.
        end_error_ = ENOMEM;
    }
    {
        // The output goes now, so that a WAV file is complete before the mode
        // tells anyone that playback has ended.
        std::lock_guard lock(mutex_);
        if (!drained_) final_position_ = segment_start_ + output_->frames_heard();
        output_.reset();
    }
    if (ended) {
        ended_by_itself_ = true;
        if (end_flag_ != nullptr) *end_flag_ = 1;
        mode_ = kEnded;
    }
}

bool PlaySession::play() {
    const std::size_t frame_bytes = file_.facts().channels * 2;
    std::uint64_t decoded = range_.start_sample;  // the next sample the decoder delivers
    bool exhausted = !file_.start_at(decoded);
    std::span<const std::byte> pending;

    for (;;) {
        std::optional<std::uint64_t> seek_to;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_requested_ || seek_to_ || !paused_; });
            if (stop_requested_) return false;
            if (seek_to_) {
                seek_to = std::exchange(seek_to_, std::nullopt);
                output_->discard();
                segment_start_ = *seek_to;
                final_position_ = *seek_to;
            }
        }
        if (seek_to) {
            decoded = *seek_to;
            pending = {};
            exhausted = !file_.start_at(decoded);
            continue;  // a paused session waits again
        }

        if (pending.empty() && !exhausted) {
            const std::span<const std::byte> frame =
                decoded < range_.stop_sample ? file_.next_frame() : std::span<const std::byte>{};
            const std::uint64_t frames =
                std::min<std::uint64_t>(frame.size() / frame_bytes, range_.stop_sample - decoded);
            if (frames == 0) {
                exhausted = true;
            } else {
                pending = frame.first(frames * frame_bytes);
                decoded += frames;
            }
        }
        if (!pending.empty()) {
            const std::optional<std::size_t> taken = output_->write(pending);
            if (!taken) return output_failed();  // playback ends here
            pending = pending.subspan(*taken);
            continue;
        }
        switch (output_->drain()) {
            case multimedia::DrainResult::drained: {
                std::lock_guard lock(mutex_);
                final_position_ = std::max(decoded, segment_start_);
                drained_ = true;
                return true;
            }
            case multimedia::DrainResult::failed:
                return output_failed();
            case multimedia::DrainResult::interrupted:
                break;
        }
    }
}

bool PlaySession::output_failed() {
    const int error = output_->failure();
    end_error_ = error != 0 ? error : EIO;
    return true;
}

}  // namespace tunebrix::engine
