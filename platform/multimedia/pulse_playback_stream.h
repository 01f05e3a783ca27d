// PlaybackStream over PulseAudio's asynchronous API with a threaded main loop.
// Every pa_* call runs under the main loop's lock; the loop's own thread only
// signals waiters from the callbacks.
//
// Cheap to run: the server holds two seconds, asks for more three quarters of
// a second at a time, and gets it in one write, so the play thread and the
// server wake about twice a second while a file plays. Nothing is pushed on a timer: the
// timing is asked for when the position is read, at most once a second while
// the stream runs undisturbed, and carried forward by the clock in between
// (and with the writes, until the stream is known to run).
//
// A server that stops answering (stopped, or stuck behind a hung device)
// holds up the play thread alone, which sleeps until it answers or until it
// is interrupted. Whatever the other threads ask is done here and sent
// without waiting for the answer: a pause, a discard, the end of the stream;
// a position read waits a few milliseconds at most and otherwise carries the
// last answer forward by the clock. A server that goes away fails the stream
// (ECONNRESET); its end is never taken for the end of the audio.
#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/multimedia/playback_stream.h"
#include "platform/multimedia/pulse_handles.h"

namespace tunebrix::multimedia {

class PulsePlaybackStream final : public PlaybackStream {
  public:
    explicit PulsePlaybackStream(const PcmFormat& format) : format_(format) {}
    ~PulsePlaybackStream() override;

    bool connect(const std::string& name, std::chrono::milliseconds timeout);

    std::optional<std::size_t> write(std::span<const std::byte> pcm) override;
    DrainResult drain() override;
    void discard() override;
    void set_paused(bool paused) override;
    std::uint64_t frames_heard() override;
    void interrupt() override;
    int failure() const override { return failure_; }

  private:
    // The server's answer to one request of the play thread, filled in by
    // the request's callback; it outlives the request's operation, which
    // cancels the callback when it goes.
    struct Reply {
        PulsePlaybackStream* stream;
        bool ok = false;
        // The server let the request's time run out: it is stalled, not gone.
        bool timed_out = false;
    };
    enum class Wait { answered, interrupted, failed };

    static void on_state(pa_context* context, void* self) {
        auto* stream = static_cast<PulsePlaybackStream*>(self);
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) stream->fail(ECONNRESET);
        stream->wake();
    }
    static void on_stream(pa_stream* pulse_stream, void* self) {
        auto* stream = static_cast<PulsePlaybackStream*>(self);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(pulse_stream))) stream->fail(ECONNRESET);
        stream->wake();
    }
    static void on_writable(pa_stream*, std::size_t, void* self) {
        static_cast<PulsePlaybackStream*>(self)->wake();
    }
    static void on_reply(pa_stream* pulse_stream, int success, void* data) {
        auto* reply = static_cast<Reply*>(data);
        reply->ok = success != 0;
        reply->timed_out =
            success == 0 && pa_context_errno(pa_stream_get_context(pulse_stream)) == PA_ERR_TIMEOUT;
        reply->stream->wake();
    }
    static void on_position_timing(pa_stream*, int success, void* self) {
        static_cast<PulsePlaybackStream*>(self)->take_position_timing(success != 0);
    }

    // The calls below are made with the lock held.
    void wake() { pa_threaded_mainloop_signal(loop_.get(), 0); }
    bool stream_ready() const {
        return stream_ && pa_stream_get_state(stream_.get()) == PA_STREAM_READY;
    }
    // Records why the stream failed (the first cause only) and keeps the
    // position it had reached.
    void fail(int error);
    // A call found the stream broken: the connection is gone, or the server
    // refused the call.
    void note_broken() { fail(stream_ready() ? EIO : ECONNRESET); }
    // Consumes a pending interrupt.
    bool take_interrupt() { return std::exchange(interrupted_, false); }
    // Waits until `operation` has ended, the stream has failed or an
    // interrupt comes (consumed).
    Wait await(const PulseOperation& operation);
    // After the server has answered a drain: waits, on the clock, until it
    // has read all that was written. PipeWire's PulseAudio service may answer
    // a drain that follows a flush at once, with a second of audio still
    // queued.
    DrainResult play_out_rest();
    // A drain's end for a wait that brought no answer (failed or interrupted).
    std::optional<DrainResult> ended_by(Wait wait);
    // Sleeps for `usec`; false when interrupted first.
    bool sleep_for(pa_usec_t usec);
    // Hands what is staged to the server in one write.
    bool send_staged();
    // Asks the server for the timing that the next position read goes by.
    void ask_position();
    bool position_owed() const { return position_request_ && !position_request_->answered; }
    // The server's answer to ask_position(), on the loop's thread.
    void take_position_timing(bool ok);
    // The frames heard by `now`, carried forward from the last answer.
    std::uint64_t carried(std::chrono::steady_clock::time_point now) const;
    // Frames written but not heard yet, from the last timing answer.
    std::uint64_t frames_queued();

    PcmFormat format_;
    PulseMainLoop loop_;
    PulseContext context_;
    PulseStream stream_;
    std::atomic<int> failure_ = 0;
    // The fields below are guarded by the main loop's lock.
    std::size_t request_bytes_ = 0;  // the server asks for at least this much at a time
    std::size_t first_bytes_ = 0;    // the first write after the start or a flush
    bool first_write_ = true;
    std::vector<std::byte> staged_;  // taken from the writer, not yet sent
    bool interrupted_ = false;
    std::uint64_t frames_written_ = 0;
    // The server's last timing answer while the stream ran: when it came and
    // the frames heard then; none after a cork or a flush.
    struct Heard {
        std::chrono::steady_clock::time_point at;
        std::uint64_t frames;
        bool prompt;  // the round trip was short: good to carry forward for a while
    };
    std::optional<Heard> last_heard_;
    // The most heard so far since the last discard: the answer never goes
    // back.
    std::uint64_t most_heard_ = 0;
    // The last timing request for the position: one at a time, answered or
    // still owed.
    struct PositionRequest {
        PulseOperation operation;
        std::chrono::steady_clock::time_point asked;
        bool answered = false;
    };
    std::optional<PositionRequest> position_request_;
};

}  // namespace tunebrix::multimedia
