// A stream of 16-bit PCM on its way to the listener: the wave output device's
// stand-in, backed by a playback stream on the sound server's default sink.
//
// One thread writes, discards and drains; any thread may pause, interrupt and
// ask how much has been heard.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tunebrix::multimedia {

// Interleaved signed 16-bit little-endian samples.
struct PcmFormat {
    std::uint32_t rate = 44100;
    std::uint32_t channels = 2;

    std::uint32_t frame_bytes() const { return channels * 2; }
};

enum class DrainResult { drained, interrupted, failed };

class PlaybackStream {
  public:
    virtual ~PlaybackStream() = default;

    // Queues whole frames. Blocks until all of `pcm` is taken, `interrupt()`
    // is called or the stream fails; answers the bytes taken, or nothing when
    // the stream has failed.
    virtual std::optional<std::size_t> write(std::span<const std::byte> pcm) = 0;
    // Blocks until everything queued has been heard, `interrupt()` is called
    // or the stream fails.
    virtual DrainResult drain() = 0;
    // Drops what is queued and not yet heard, so that the next write is heard
    // next; the count of frames heard starts again from 0.
    virtual void discard() = 0;

    // Thread-safe. Pausing takes effect at once; queued audio stays queued.
    virtual void set_paused(bool paused) = 0;
    // Thread-safe. Frames written since the last `discard()` (or the start)
    // that have already been heard: the written count net of what is still
    // queued in the client, the server and the device.
    virtual std::uint64_t frames_heard() = 0;
    // Thread-safe. Makes the pending or next `write()`/`drain()` return early,
    // once, so that the writing thread can look at its commands.
    virtual void interrupt() = 0;
    // Thread-safe. Why the stream failed: an errno value (ENOSPC, EIO, EPIPE
    // ...; ECONNRESET when the sound server went away), 0 while it has not
    // failed.
    virtual int failure() const = 0;
};

// Opens a playback stream on the sound server's default sink, with the
// application name and the media name given. Answers nothing when no server
// answers within `timeout` or the stream cannot be created.
std::unique_ptr<PlaybackStream> open_sound_server_stream(const PcmFormat& format,
                                                         const std::string& name,
                                                         std::chrono::milliseconds timeout);

}  // namespace tunebrix::multimedia
