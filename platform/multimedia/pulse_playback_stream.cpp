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
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/multimedia/playback_stream.h"
#include "platform/multimedia/pulse_handles.h"

namespace tunebrix::multimedia {
namespace {

// What the server buffers, and how much room it has before it asks for more;
// the sink may render up to tlength - 2 * minreq ahead (half a second), which
// pausing and flushing take back (a rewind), and which the end of a play waits
// for. The first write after the start or a flush is short, and the server
// starts on it, so that the sound comes at once.
constexpr pa_usec_t kServerBufferUsec = 2'000'000;
constexpr pa_usec_t kRequestUsec = 750'000;
constexpr pa_usec_t kFirstWriteUsec = 100'000;
// How long a timing answer is carried forward by the clock.
constexpr std::chrono::milliseconds kTimingLifetime{1000};
// A timing answer quicker than this is good to carry forward for a while; a
// position read waits no longer than this for one.
constexpr std::chrono::milliseconds kPromptAnswer{10};
constexpr auto kPromptAnswerUsec =
    static_cast<pa_usec_t>(std::chrono::microseconds(kPromptAnswer).count());
// Less than this left in the server when a drain is answered counts as all
// played.
constexpr pa_usec_t kPlayedOutUsec = 10'000;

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

PulsePlaybackStream::~PulsePlaybackStream() {
    if (!loop_) return;
    {
        // Nothing here waits for the server: the stream and the connection
        // are closed on our side, whatever state the server is in.
        PulseLock lock(loop_.get());
        position_request_.reset();
        stream_.reset();
        context_.reset();
    }
    loop_.reset();
}

bool PulsePlaybackStream::connect(const std::string& name, std::chrono::milliseconds timeout) {
    loop_.reset(pa_threaded_mainloop_new());
    if (!loop_) return false;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_.get());
    context_.reset(pa_context_new(api, name.c_str()));
    if (!context_) return false;
    pa_context_set_state_callback(context_.get(), &on_state, this);
    if (pa_context_connect(context_.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return false;
    }
    if (pa_threaded_mainloop_start(loop_.get()) < 0) return false;

    PulseLock lock(loop_.get());
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
    const PulseAlarm deadline(loop_.get(), context_.get(), static_cast<pa_usec_t>(micros));

    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_.get());
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state) || deadline.rang()) return false;
        pa_threaded_mainloop_wait(loop_.get());
    }

    const pa_sample_spec sample_format{PA_SAMPLE_S16LE, format_.rate,
                                       static_cast<std::uint8_t>(format_.channels)};
    if (!pa_sample_spec_valid(&sample_format)) return false;
    stream_.reset(pa_stream_new(context_.get(), name.c_str(), &sample_format, nullptr));
    if (!stream_) return false;
    pa_stream_set_state_callback(stream_.get(), &on_stream, this);
    pa_stream_set_write_callback(stream_.get(), &on_writable, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kServerBufferUsec, &sample_format));
    attr.prebuf = static_cast<std::uint32_t>(pa_usec_to_bytes(kFirstWriteUsec, &sample_format));
    attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kRequestUsec, &sample_format));
    attr.fragsize = static_cast<std::uint32_t>(-1);
    if (pa_stream_connect_playback(stream_.get(), nullptr, &attr, PA_STREAM_NOFLAGS, nullptr,
                                   nullptr) < 0) {
        return false;
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream_.get());
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state) || deadline.rang()) return false;
        pa_threaded_mainloop_wait(loop_.get());
    }
    const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_.get());
    request_bytes_ = granted != nullptr ? granted->minreq : attr.minreq;
    request_bytes_ = std::max<std::size_t>(request_bytes_ - request_bytes_ % format_.frame_bytes(),
                                           format_.frame_bytes());
    first_bytes_ =
        std::min<std::size_t>(attr.prebuf - attr.prebuf % format_.frame_bytes(), request_bytes_);
    return true;
}

void PulsePlaybackStream::fail(int error) {
    if (last_heard_) most_heard_ = std::max(most_heard_, carried(std::chrono::steady_clock::now()));
    last_heard_.reset();
    int none = 0;
    failure_.compare_exchange_strong(none, error);
}

std::optional<std::size_t> PulsePlaybackStream::write(std::span<const std::byte> pcm) {
    PulseLock lock(loop_.get());
    std::size_t taken = 0;
    while (taken < pcm.size()) {
        if (!stream_ready()) {
            note_broken();
            return std::nullopt;
        }
        if (take_interrupt()) break;
        std::size_t wanted = pa_stream_writable_size(stream_.get());
        if (wanted == static_cast<std::size_t>(-1)) {
            note_broken();
            return std::nullopt;
        }
        // Whole frames only, so that a write never splits a frame.
        wanted -= wanted % format_.frame_bytes();
        // Until the server asks for a good share, the thread sleeps.
        if (wanted < (first_write_ ? first_bytes_ : request_bytes_)) {
            pa_threaded_mainloop_wait(loop_.get());
            continue;
        }
        if (first_write_) wanted = first_bytes_;
        if (staged_.size() < wanted) {
            std::size_t chunk = std::min(wanted - staged_.size(), pcm.size() - taken);
            chunk -= chunk % format_.frame_bytes();
            if (chunk == 0) break;  // less than a frame: not ours to split
            staged_.insert(staged_.end(), pcm.begin() + static_cast<std::ptrdiff_t>(taken),
                           pcm.begin() + static_cast<std::ptrdiff_t>(taken + chunk));
            taken += chunk;
        }
        if (staged_.size() >= wanted) {
            if (!send_staged()) {
                note_broken();
                return std::nullopt;
            }
            // Until an answer shows the stream running (after the start, a
            // pause or a discard), each write asks for one, unawaited: should
            // the server stall or go away before anyone reads the position,
            // the clock still has an answer to carry forward.
            if (!last_heard_ && !position_owed()) ask_position();
        }
    }
    return taken;
}

bool PulsePlaybackStream::send_staged() {
    if (staged_.empty()) return true;
    if (pa_stream_write(stream_.get(), staged_.data(), staged_.size(), nullptr, 0,
                        PA_SEEK_RELATIVE) < 0) {
        return false;
    }
    frames_written_ += staged_.size() / format_.frame_bytes();
    staged_.clear();
    first_write_ = false;
    return true;
}

PulsePlaybackStream::Wait PulsePlaybackStream::await(const PulseOperation& operation) {
    for (;;) {
        if (!stream_ready()) return Wait::failed;
        if (!operation || pa_operation_get_state(operation.get()) != PA_OPERATION_RUNNING) {
            return Wait::answered;
        }
        if (take_interrupt()) return Wait::interrupted;
        pa_threaded_mainloop_wait(loop_.get());
    }
}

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

void PulsePlaybackStream::discard() {
    PulseLock lock(loop_.get());
    staged_.clear();
    frames_written_ = 0;
    most_heard_ = 0;
    first_write_ = true;
    last_heard_.reset();
    // An answer to a request sent before the flush would count what went.
    position_request_.reset();
    // Not waited for: the server handles requests in order, so every timing
    // answer asked for from now on counts from the flush.
    if (stream_ready()) forget(pa_stream_flush(stream_.get(), nullptr, nullptr));
}

void PulsePlaybackStream::set_paused(bool paused) {
    PulseLock lock(loop_.get());
    // Queued audio stays queued; the server takes back what the sink has
    // rendered ahead, so that the pause is heard at once.
    if (stream_ready()) forget(pa_stream_cork(stream_.get(), paused ? 1 : 0, nullptr, nullptr));
    last_heard_.reset();
    // An answer to a request sent before the cork would be carried forward
    // through the pause.
    position_request_.reset();
    interrupted_ = true;
    wake();
}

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

void PulsePlaybackStream::interrupt() {
    PulseLock lock(loop_.get());
    interrupted_ = true;
    wake();
}

}  // namespace

std::unique_ptr<PlaybackStream> open_sound_server_stream(const PcmFormat& format,
                                                         const std::string& name,
                                                         std::chrono::milliseconds timeout) {
    auto stream = std::make_unique<PulsePlaybackStream>(format);
    if (!stream->connect(name, timeout)) return nullptr;
    return stream;
}

}  // namespace tunebrix::multimedia
