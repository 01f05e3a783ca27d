/*
 * Runs one playback on a thread of its own, started by the constructor: the thread decodes frames
 * of an MpegFile and writes them to a PlaybackStream, joins each queued file of the same rate and
 * channels onto that output, and reopens the output through reopen_ for a file of another format
 * once the old output has drained. Stop, pause, seek and enqueue change fields under mutex_ and
 * wake the thread through wake_, which checks them at the top of each pass of its loop. tracks_
 * keeps, for each file joined to the current output, the output frame where it begins, so that
 * frames_heard() maps back to a file and a sample. When the play ends by itself, run closes the
 * output first and then sets the end flag, the mode and the notice; stop joins the thread and
 * answers whether that happened.
 */
#include "decoder/src/play_session.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "decoder/include/tunebrix/engine.h"

namespace tunebrix::engine {
namespace {

// Only the rate and the channel count are compared: the decoded samples are 16-bit, so equal
// values mean the output can take the next file's bytes unchanged.
bool same_format(const MpegFile& a, const MpegFile& b) {
    return a.facts().rate == b.facts().rate && a.facts().channels == b.facts().channels;
}

}  // namespace

// The first track begins at output frame 0, and final_ answers its start until the output exists.
// The thread is started last, once every field it reads is set.
PlaySession::PlaySession(std::shared_ptr<MpegFile> file,
                         std::unique_ptr<multimedia::PlaybackStream> output, PlayRange range,
                         ThreadPriority priority, std::atomic<std::int32_t>& mode,
                         unsigned char* end_flag, EndNotice& notice, OutputOpener reopen,
                         std::deque<std::shared_ptr<MpegFile>> queued)
    : output_(std::move(output)),
      mode_(mode),
      end_flag_(end_flag),
      notice_(notice),
      reopen_(std::move(reopen)),
      tracks_{Track{file, 0, range.start_sample, range.stop_sample}},
      queued_(std::move(queued)),
      final_{file, range.start_sample},
      priority_(priority) {
    thread_ = std::thread([this] { run(); });
}

// Joins the thread, so it never runs on after the members it uses are gone.
PlaySession::~PlaySession() {
    stop();
}

// The interrupt cuts short a write or drain in progress, and the join happens outside mutex_
// because the thread takes it to finish. ended_by_itself_ is read only after the join, once the
// thread has written it.
bool PlaySession::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_requested_ = true;
        accepting_ = false;
        if (output_) output_->interrupt();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    return ended_by_itself_;
}

// The flag holds the thread at its wait, and the output is paused as well. Clearing it wakes the
// thread again.
void PlaySession::set_paused(bool paused) {
    {
        std::lock_guard lock(mutex_);
        paused_ = paused;
        if (output_) output_->set_paused(paused);
    }
    wake_.notify_all();
}

// A seek that the thread has not yet taken is replaced by this one. The interrupt ends a blocked
// write so that the thread takes the seek soon.
void PlaySession::seek(const std::shared_ptr<MpegFile>& file, std::uint64_t sample) {
    {
        std::lock_guard lock(mutex_);
        seek_to_ = FilePosition{file, sample};
        if (output_) output_->interrupt();
    }
    wake_.notify_all();
}

// Set without mutex_: a thread that has already published tid_ gets the new priority here.
void PlaySession::set_priority(const ThreadPriority& priority) {
    priority_ = priority;
    // Until the thread has published its id it applies the stored priority
    // itself.
    if (const pid_t tid = tid_; tid != 0) apply_thread_priority(tid, priority);
}

// Refused once the play has stopped or ended, or after a file of another format found no reopen_.
bool PlaySession::enqueue(std::shared_ptr<MpegFile> file) {
    std::lock_guard lock(mutex_);
    if (!accepting_) return false;
    queued_.push_back(std::move(file));
    return true;
}

// The last track whose first output frame has been heard. With first frames 0, 44100 and 88200 and
// 50000 frames heard, the answer is track 1. Called with mutex_ held.
std::size_t PlaySession::heard_track() {
    const std::uint64_t heard = output_->frames_heard();
    std::size_t track = 0;
    while (track + 1 < tracks_.size() && tracks_[track + 1].first_frame <= heard) ++track;
    return track;
}

// A pending seek answers its target, and a closed output answers final_. Otherwise the position is
// the track's start plus the frames heard into it, capped at its stop: a track at first frame
// 44100 starting at sample 0, with 50000 frames heard, gives sample 5900.
FilePosition PlaySession::heard() {
    std::lock_guard lock(mutex_);
    if (seek_to_) return *seek_to_;
    if (!output_) return final_;
    const std::uint64_t frames = output_->frames_heard();
    const Track& track = tracks_[heard_track()];
    const std::uint64_t into = frames > track.first_frame ? frames - track.first_frame : 0;
    return {track.file, std::min(track.start_sample + into, track.stop_sample)};
}

// Raises one notice for each track passed, so crossing two short tracks between two checks raises
// two notices.
void PlaySession::announce_heard_track() {
    const std::size_t track = heard_track();
    for (; announced_track_ < track; ++announced_track_) notice_.raise_track_change();
}

std::shared_ptr<MpegFile> PlaySession::next_file() {
    std::lock_guard lock(mutex_);
    if (queued_.empty()) return nullptr;
    std::shared_ptr<MpegFile> next = std::move(queued_.front());
    queued_.pop_front();
    return next;
}

void PlaySession::run() {
    // The id is published before the priority is applied, so a later set_priority reaches the
    // thread directly.
    tid_ = ::gettid();
    apply_thread_priority(tid_, priority_);
    bool ended = true;
    // play answers true for an end by itself and false for a stop.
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
        accepting_ = false;
        if (output_) {
            // A drained play has already set final_ at its end; otherwise the position is taken
            // from the frames heard now, before the output goes.
            if (!drained_) {
                const Track& track = tracks_[heard_track()];
                const std::uint64_t frames = output_->frames_heard();
                final_ = {
                    track.file,
                    std::min(track.start_sample +
                                 (frames > track.first_frame ? frames - track.first_frame : 0),
                             track.stop_sample)};
            }
            output_.reset();
        }
    }
    // A stopped play leaves the end flag, the mode and the notices untouched.
    if (ended) {
        ended_by_itself_ = true;
        if (end_flag_ != nullptr) *end_flag_ = 1;
        mode_ = kEnded;
        notice_.raise(end_error_ != 0 ? TUNEBRIX_NOTICE_FAILED : TUNEBRIX_NOTICE_ENDED);
    }
}

bool PlaySession::play() {
    Track current;
    {
        std::lock_guard lock(mutex_);
        current = tracks_.front();
    }
    std::uint64_t written = 0;  // frames written into the output since its last discard
    std::uint64_t decoded = current.start_sample;  // the next sample the decoder delivers
    // A failed start marks the track as exhausted, so the loop goes straight on to the queue and
    // to draining.
    bool exhausted = !current.file->start_at(decoded);
    std::span<const std::byte> pending;
    // A queued file of another format, waiting for the output to drain.
    std::shared_ptr<MpegFile> switching;

    for (;;) {
        bool sought = false;
        {
            std::unique_lock lock(mutex_);
            // Paused, the thread sleeps until it is resumed, stopped or sent a seek.
            wake_.wait(lock, [&] { return stop_requested_ || seek_to_ || !paused_; });
            if (stop_requested_) return false;
            if (seek_to_) {
                const FilePosition to = *std::exchange(seek_to_, std::nullopt);
                // The seek is in the file heard; the files decoded after it
                // wait in the queue again, in their order.
                auto it = std::find_if(tracks_.begin(), tracks_.end(),
                                       [&](const Track& t) { return t.file == to.file; });
                // A file that is not among the joined tracks falls back to the track being heard.
                if (it == tracks_.end()) it = tracks_.begin() + heard_track();
                // The files are pushed to the front in reverse, so the queue runs in order: the
                // tracks after the target, then the waiting file of another format, then the older
                // queue.
                if (switching) queued_.push_front(std::exchange(switching, nullptr));
                for (auto later = tracks_.end(); later != it + 1;)
                    queued_.push_front((--later)->file);
                output_->discard();
                current = *it;
                // Counted from the discard, as `written` is.
                current.first_frame = 0;
                current.start_sample = to.sample;
                tracks_ = {current};
                announced_track_ = 0;
                final_ = {current.file, to.sample};
                written = 0;
                sought = true;
            }
        }
        if (sought) {
            decoded = current.start_sample;
            pending = {};
            exhausted = !current.file->start_at(decoded);
            continue;  // a paused session waits again
        }

        const std::size_t frame_bytes = current.file->facts().channels * 2;
        if (pending.empty() && !exhausted) {
            const std::span<const std::byte> frame = decoded < current.stop_sample
                                                         ? current.file->next_frame()
                                                         : std::span<const std::byte>{};
            // Capped at the track's stop: with the stop at 1000, 800 samples decoded and a frame
            // of 1152, only 200 are taken.
            const std::uint64_t frames =
                std::min<std::uint64_t>(frame.size() / frame_bytes, current.stop_sample - decoded);
            if (frames == 0) {
                exhausted = true;
            } else {
                pending = frame.first(frames * frame_bytes);
                decoded += frames;
            }
        }
        if (!pending.empty()) {
            // The output may take only part of the bytes; the rest stays pending for the next
            // pass. Nothing taken at all means the output failed.
            const std::optional<std::size_t> taken = output_->write(pending);
            if (!taken) return output_failed();  // playback ends here
            pending = pending.subspan(*taken);
            written += *taken / frame_bytes;
            std::lock_guard lock(mutex_);
            announce_heard_track();
            continue;
        }
        // Only reached once the current track is exhausted and everything decoded has been
        // written.
        if (!switching) {
            if (std::shared_ptr<MpegFile> next = next_file()) {
                if (same_format(*next, *current.file)) {
                    // Joined: its first sample follows the last one written.
                    current = Track{next, written, 0, next->facts().length_samples};
                    {
                        std::lock_guard lock(mutex_);
                        tracks_.push_back(current);
                    }
                    decoded = 0;
                    exhausted = !current.file->start_at(0);
                    continue;
                }
                // The file of another format waits in `switching` until the output has drained.
                if (reopen_) {
                    switching = std::move(next);
                } else {
                    // The output takes one format: the play ends before this file.
                    std::lock_guard lock(mutex_);
                    queued_.clear();
                    accepting_ = false;
                }
            }
        }
        // Interrupted by a stop or a seek, the drain breaks out, and the loop goes back to check
        // them.
        switch (output_->drain()) {
            case multimedia::DrainResult::drained: {
                if (switching) {
                    const multimedia::PcmFormat format{switching->facts().rate,
                                                       switching->facts().channels};
                    // A refused reopen ends the play by itself with ECONNREFUSED, so the notice
                    // reports a failure.
                    std::unique_ptr<multimedia::PlaybackStream> next_output = reopen_(format);
                    if (!next_output) {
                        end_error_ = ECONNREFUSED;
                        return true;
                    }
                    current = Track{std::exchange(switching, nullptr), 0, 0, 0};
                    current.stop_sample = current.file->facts().length_samples;
                    {
                        std::lock_guard lock(mutex_);
                        output_ = std::move(next_output);
                        // The new output keeps a pause that was set on the old one.
                        if (paused_) output_->set_paused(true);
                        tracks_ = {current};
                        announced_track_ = 0;
                    }
                    notice_.raise_track_change();
                    written = 0;
                    decoded = 0;
                    exhausted = !current.file->start_at(0);
                    continue;
                }
                std::lock_guard lock(mutex_);
                announce_heard_track();
                // A file queued while the output drained plays after it.
                if (!queued_.empty()) continue;
                accepting_ = false;
                // The end position is never before the track's start, even for a track that
                // decoded nothing.
                final_ = {current.file, std::max(decoded, current.start_sample)};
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

// An output that names no error still ends with EIO, so end_error_ is non-zero and the notice
// reports a failure.
bool PlaySession::output_failed() {
    const int error = output_->failure();
    end_error_ = error != 0 ? error : EIO;
    return true;
}

}  // namespace tunebrix::engine
