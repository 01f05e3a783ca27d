// The PCM file output: a RIFF WAVE file of 16-bit PCM, written as fast as the
// decoder delivers. The header's sizes follow the data about once a second of
// audio, so that a process killed mid-way leaves a WAV file of all but its last
// moments; they are made exact by the drain and when the stream is destroyed,
// however playback ended. A write that fails (a full disk, an I/O error) fails
// the stream with its errno: the file is cut to the whole frames that reached
// it, or removed when it holds no audio or no header.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "decoder/src/file_identity.h"
#include "platform/kernel/unique_fd.h"
#include "platform/multimedia/playback_stream.h"

namespace tunebrix::engine {

class WavFileStream final : public multimedia::PlaybackStream {
  public:
    struct Creation {
        std::unique_ptr<WavFileStream> stream;
        // Why there is no stream: an errno value, or TUNEBRIX_END_SAME_FILE
        // when the path names `source` (through any link).
        int error = 0;
    };
    // Creates the file, or empties it once it is known not to be `source`,
    // the file being decoded.
    static Creation create(const std::string& host_path, const multimedia::PcmFormat& format,
                           const FileIdentity& source);
    ~WavFileStream() override;

    std::optional<std::size_t> write(std::span<const std::byte> pcm) override;
    // Writes what is buffered and the header's final sizes.
    multimedia::DrainResult drain() override;
    // A seek goes on writing at the file's end: the file holds what was played.
    void discard() override { frames_since_discard_ = 0; }
    void set_paused(bool) override {}
    std::uint64_t frames_heard() override { return frames_since_discard_; }
    void interrupt() override {}
    int failure() const override { return failure_; }

  private:
    WavFileStream(kernel::UniqueFd&& file, std::string host_path,
                  const multimedia::PcmFormat& format);
    bool failed() const { return failure_ != 0; }
    // Keeps the first failure's errno.
    void fail(int error);
    // Appends to the data on disk, counting what reached it.
    bool write_data(std::span<const std::byte> pcm);
    // Writes the buffer out, and the header once a second of audio has gone
    // to disk since it was last written.
    bool flush_buffer();
    bool write_header();
    // After a failure: cuts the data to whole frames, or removes a file that
    // holds no audio or no valid header.
    void settle_failed_file();

    kernel::UniqueFd file_;
    const int fd_;  // file_'s
    const std::string host_path_;
    multimedia::PcmFormat format_;
    const std::size_t second_bytes_;  // one second of audio
    std::vector<std::byte> buffer_;
    std::uint64_t data_bytes_ = 0;         // of samples in the file, not in the buffer
    std::uint64_t header_data_bytes_ = 0;  // what the header on disk counts
    std::atomic<int> failure_ = 0;
    // Written by the play thread, read by callers asking for the position.
    std::atomic<std::uint64_t> frames_since_discard_ = 0;
};

}  // namespace tunebrix::engine
