// The position: the frames heard, from the server's timing answers carried
// forward by the clock.
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/multimedia/pulse_playback_stream.h"

namespace tunebrix::multimedia {
namespace {

// How long a timing answer is carried forward by the clock.
constexpr std::chrono::milliseconds kTimingLifetime{1000};
// A timing answer quicker than this is good to carry forward for a while; a
// position read waits no longer than this for one.
constexpr std::chrono::milliseconds kPromptAnswer{10};
constexpr auto kPromptAnswerUsec =
    static_cast<pa_usec_t>(std::chrono::microseconds(kPromptAnswer).count());

}  // namespace

std::uint64_t PulsePlaybackStream::frames_heard() {
    PulseLock lock(loop_.get());
    if (!stream_ready() || frames_written_ == 0) return most_heard_;
    const bool fresh = last_heard_ && last_heard_->prompt &&
                       std::chrono::steady_clock::now() - last_heard_->at < kTimingLifetime;
    // A request the server still owes is not waited for again: its answer
    // counts when it comes, and the clock carries the position until then.
    if (!fresh && !position_owed()) {
        ask_position();
        const PulseAlarm alarm(loop_.get(), context_.get(), kPromptAnswerUsec);
        while (position_owed() && !alarm.rang() && stream_ready()) {
            pa_threaded_mainloop_wait(loop_.get());
        }
    }
    if (last_heard_) {
        most_heard_ = std::max(most_heard_, carried(std::chrono::steady_clock::now()));
    }
    return most_heard_;
}

void PulsePlaybackStream::ask_position() {
    position_request_.reset();
    PulseOperation operation(
        pa_stream_update_timing_info(stream_.get(), &on_position_timing, this));
    if (operation) {
        position_request_.emplace(
            PositionRequest{std::move(operation), std::chrono::steady_clock::now()});
    }
}

void PulsePlaybackStream::take_position_timing(bool ok) {
    const auto answered = std::chrono::steady_clock::now();
    if (!position_request_) return;
    position_request_->answered = true;
    wake();
    if (!ok || !stream_ready()) return;  // asked again by the next read
    const auto asked = position_request_->asked;
    // The answer holds for the middle of the round trip; one that took long
    // (a thread waiting for a core, a busy server) is not carried forward by
    // itself.
    const auto at = asked + (answered - asked) / 2;
    const bool prompt = answered - asked < kPromptAnswer;
    const pa_timing_info* timing = pa_stream_get_timing_info(stream_.get());
    const bool valid =
        timing != nullptr && timing->write_index_corrupt == 0 && timing->read_index_corrupt == 0;
    const bool corked = pa_stream_is_corked(stream_.get()) != 0;
    std::uint64_t heard = 0;
    if (valid && !corked && timing->playing == 0 && last_heard_) {
        // It ran, and the server has taken all there is (the end of a
        // drain): the sink plays out the rest at the clock's pace, while the
        // server counts all the sink holds as still ahead of us.
        heard = carried(at);
    } else {
        const std::uint64_t queued = frames_queued();
        heard = frames_written_ > queued ? frames_written_ - queued : 0;
        if (valid && !corked && timing->playing != 0) {
            last_heard_ = Heard{at, heard, prompt};
        } else {
            last_heard_.reset();
        }
    }
    most_heard_ = std::max(most_heard_, heard);
}

std::uint64_t PulsePlaybackStream::carried(std::chrono::steady_clock::time_point now) const {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(now - last_heard_->at);
    const std::uint64_t since =
        static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0)) * format_.rate /
        1'000'000;
    return std::min(last_heard_->frames + since, frames_written_);
}

std::uint64_t PulsePlaybackStream::frames_queued() {
    const pa_timing_info* timing = pa_stream_get_timing_info(stream_.get());
    // A stream the server has not started taking (its buffer still filling,
    // or the sink still playing out what it rendered ahead) is not running
    // yet, and the latency says nothing of it: what lies between us and the
    // ear is then all that is in the server.
    if (timing != nullptr && timing->playing == 0 && pa_stream_is_corked(stream_.get()) == 0 &&
        timing->write_index_corrupt == 0 && timing->read_index_corrupt == 0) {
        const std::int64_t in_buffer =
            std::max<std::int64_t>(timing->write_index - timing->read_index, 0);
        return static_cast<std::uint64_t>(in_buffer) / format_.frame_bytes() +
               timing->sink_usec * format_.rate / 1'000'000;
    }
    pa_usec_t latency = 0;
    int negative = 0;
    // Without timing information yet (just after the start or a discard),
    // nothing counts as heard.
    if (pa_stream_get_latency(stream_.get(), &latency, &negative) < 0) return frames_written_;
    if (negative != 0) latency = 0;
    return latency * format_.rate / 1'000'000;
}

}  // namespace tunebrix::multimedia
