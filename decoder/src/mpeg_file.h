// An MPEG audio file opened for decoding with libmpg123: its stream facts,
// sample-accurate seeking and frame-by-frame decoding to 16-bit PCM.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "decoder/src/buffered_reader.h"
#include "decoder/src/file_identity.h"
#include "platform/kernel/unique_fd.h"

struct mpg123_handle_struct;

namespace tunebrix::engine {

struct StreamFacts {
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    // Decoded samples per channel, encoder delay and padding removed.
    std::uint64_t length_samples = 0;
    std::int32_t length_ms = 0;
    std::uint32_t samples_per_frame = 0;
    std::int32_t bitrate = 0;  // bits per second; the average for VBR
    std::int32_t layer = 0;
    std::int32_t channel_mode = 0;  // 0 stereo, 1 joint, 2 dual, 3 single
};

class MpegFile {
  public:
    // Nothing when the path names no regular file or the file has no MPEG
    // audio frame.
    static std::unique_ptr<MpegFile> open(const std::string& host_path);
    ~MpegFile();
    MpegFile(const MpegFile&) = delete;
    MpegFile& operator=(const MpegFile&) = delete;

    const StreamFacts& facts() const { return facts_; }
    // The file opened, so that nothing writes over it while it is decoded.
    const FileIdentity& identity() const { return identity_; }

    // Starts decoding at `sample` (per channel) with a fresh decoder, so that
    // the samples are the same as those of a decode of the whole file; false
    // when the stream fails.
    bool start_at(std::uint64_t sample);
    // The PCM of the next frame, valid until the next call; empty at the end
    // of the stream or where it breaks (or before the first start_at).
    std::span<const std::byte> next_frame();

  private:
    struct HandleDeleter {
        void operator()(mpg123_handle_struct* handle) const;
    };
    using Handle = std::unique_ptr<mpg123_handle_struct, HandleDeleter>;

    MpegFile(kernel::UniqueFd fd, const FileIdentity& identity)
        : fd_(std::move(fd)), identity_(identity) {}
    Handle new_decoder(bool fixed_format) const;
    // The decoder's output has the rate measured at open.
    bool has_own_rate(mpg123_handle_struct* decoder) const;
    // A fresh decoder and reader at the file's start, with the seek index.
    bool start_decoder();
    bool read_facts(mpg123_handle_struct* probe, std::uint64_t file_size);
    void measure_decoded_length();
    // The byte just past the stream's last frame, estimated from the index.
    std::uint64_t stream_end_estimate(std::uint64_t frames) const;

    kernel::UniqueFd fd_;  // outlives the reader and decoder below, which read it
    FileIdentity identity_;
    StreamFacts facts_;
    long seek_preframes_ = 24;  // the probe's, until the scan tells
    std::uint64_t first_seek_sample_ = 0;
    std::uint64_t samples_per_frame_ = 1;
    // The frames of the stream: up to where the sample rate changes, if it does.
    std::uint64_t stream_frames_ = 0;
    // Seeks start their preroll on frames this many apart (see the .cpp).
    int synthesis_period_ = 1;
    // The byte offset of every frame, from the scan, handed to each decoder.
    std::vector<off_t> frame_offsets_;
    off_t frame_offset_step_ = 1;
    std::unique_ptr<BufferedReader> reader_;  // the decoder's
    Handle decoder_;
    std::uint64_t skip_ = 0;  // samples still to drop before the start
};

}  // namespace tunebrix::engine
