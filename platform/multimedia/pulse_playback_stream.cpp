// The stream's connection, its writes, and what other threads ask of it: a
// pause, a discard, an interrupt.
#include "platform/multimedia/pulse_playback_stream.h"

#include <algorithm>
#include <cerrno>
#include <memory>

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

}  // namespace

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

void PulsePlaybackStream::interrupt() {
    PulseLock lock(loop_.get());
    interrupted_ = true;
    wake();
}

std::unique_ptr<PlaybackStream> open_sound_server_stream(const PcmFormat& format,
                                                         const std::string& name,
                                                         std::chrono::milliseconds timeout) {
    auto stream = std::make_unique<PulsePlaybackStream>(format);
    if (!stream->connect(name, timeout)) return nullptr;
    return stream;
}

}  // namespace tunebrix::multimedia
