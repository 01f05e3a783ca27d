// The PCM file output: a RIFF WAVE file of 16-bit PCM, written as fast as the
// decoder delivers. The header's sizes are written when the stream is
// destroyed, however playback ended; when the disk filled up on the way they
// count the whole frames that reached it and the file is cut to them.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/unique_fd.h"
#include "platform/multimedia/playback_stream.h"

namespace tunebrix::engine {

class WavFileStream final : public multimedia::PlaybackStream {
  public:
    // Creates (or empties) the file; nothing when it cannot be created.
    static std::unique_ptr<WavFileStream> create(const std::string& host_path,
                                                 const multimedia::PcmFormat& format);
    ~WavFileStream() override;

    std::optional<std::size_t> write(std::span<const std::byte> pcm) override;
    multimedia::DrainResult drain() override;
    // A seek goes on writing at the file's end: the file holds what was played.
    void discard() override { frames_since_discard_ = 0; }
    void set_paused(bool) override {}
    std::uint64_t frames_heard() override { return frames_since_discard_; }
    void interrupt() override {}
    int failure() const override { return 0; }

  private:
    WavFileStream(kernel::UniqueFd&& file, const multimedia::PcmFormat& format);
    // Appends to the data on disk, counting what reached it.
    bool write_data(std::span<const std::byte> pcm);
    bool flush_buffer();
    void write_header();

    kernel::UniqueFd file_;
    const int fd_;  // file_'s
    multimedia::PcmFormat format_;
    std::vector<std::byte> buffer_;
    std::uint64_t data_bytes_ = 0;  // of samples in the file, not in the buffer
    bool failed_ = false;
    // Written by the play thread, read by callers asking for the position.
    std::atomic<std::uint64_t> frames_since_discard_ = 0;
};

}  // namespace tunebrix::engine
