// The end of a play: the server's drain, and the wait on the clock for what
// it has still to play out.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/multimedia/pulse_playback_stream.h"

namespace tunebrix::multimedia {
namespace {

// Less than this left in the server when a drain is answered counts as all
// played.
constexpr pa_usec_t kPlayedOutUsec = 10'000;

}  // namespace

DrainResult PulsePlaybackStream::drain() {
    PulseLock lock(loop_.get());
    for (;;) {
        if (!stream_ready()) {
            note_broken();
            return DrainResult::failed;
        }
        if (take_interrupt()) return DrainResult::interrupted;
        Reply reply{this};
        PulseOperation operation;
        if (send_staged()) operation.reset(pa_stream_drain(stream_.get(), &on_reply, &reply));
        if (!operation) {
            note_broken();
            return DrainResult::failed;
        }
        if (const auto ended = ended_by(await(operation))) return *ended;
        // A stalled server lets the drain's time run out; it may come back,
        // so the drain is asked for again.
        if (!reply.timed_out) return play_out_rest();
    }
}

// How a drain ends when a wait for the server did not bring its answer;
// nothing when it did.
std::optional<DrainResult> PulsePlaybackStream::ended_by(Wait wait) {
    switch (wait) {
        case Wait::failed:
            note_broken();
            return DrainResult::failed;
        case Wait::interrupted:
            return DrainResult::interrupted;
        case Wait::answered:
            break;
    }
    return std::nullopt;
}

DrainResult PulsePlaybackStream::play_out_rest() {
    std::optional<std::int64_t> read_before;
    for (;;) {
        Reply reply{this};
        const PulseOperation operation(
            pa_stream_update_timing_info(stream_.get(), &on_reply, &reply));
        if (const auto ended = ended_by(await(operation))) return *ended;
        if (reply.timed_out) continue;  // a stalled server: asked again
        const pa_timing_info* timing = pa_stream_get_timing_info(stream_.get());
        if (timing == nullptr || timing->write_index_corrupt != 0 ||
            timing->read_index_corrupt != 0 || timing->read_index == read_before) {
            return DrainResult::drained;  // nothing to go by, or a server that stands still
        }
        const std::int64_t left = timing->write_index - timing->read_index;
        const std::uint64_t frames_left =
            left > 0 ? static_cast<std::uint64_t>(left) / format_.frame_bytes() : 0;
        const pa_usec_t usec = frames_left * 1'000'000 / format_.rate;
        if (usec <= kPlayedOutUsec) return DrainResult::drained;
        read_before = timing->read_index;
        if (!sleep_for(usec)) return DrainResult::interrupted;
    }
}

bool PulsePlaybackStream::sleep_for(pa_usec_t usec) {
    const PulseAlarm alarm(loop_.get(), context_.get(), usec);
    while (!alarm.rang()) {
        if (take_interrupt()) return false;
        if (!stream_ready()) return true;
        pa_threaded_mainloop_wait(loop_.get());
    }
    return true;
}

}  // namespace tunebrix::multimedia
