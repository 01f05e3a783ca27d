#include "decoder/src/wav_file_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

namespace tunebrix::engine {
namespace {

constexpr std::size_t kHeaderBytes = 44;
constexpr std::size_t kBufferBytes = 1 << 18;
// The largest data chunk whose RIFF size still fits 32 bits.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

void put_u32(std::byte* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::byte>(value >> (8 * i));
}
void put_u16(std::byte* at, std::uint16_t value) {
    at[0] = static_cast<std::byte>(value);
    at[1] = static_cast<std::byte>(value >> 8);
}
void put_tag(std::byte* at, const char (&tag)[5]) {
    std::memcpy(at, tag, 4);
}

// Writes as much of `bytes` as the file takes; answers how much that was (all
// of it unless the disk is full or the write fails).
std::size_t write_all(int fd, std::span<const std::byte> bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t done = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) break;
        written += static_cast<std::size_t>(done);
    }
    return written;
}

}  // namespace

std::unique_ptr<WavFileStream> WavFileStream::create(const std::string& host_path,
                                                     const multimedia::PcmFormat& format) {
    if (host_path.empty()) return nullptr;
    // Non-blocking, so that a FIFO without a reader is refused at once rather
    // than hanging Play.
    const int fd =
        ::open(host_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return nullptr;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::unique_ptr<WavFileStream> stream(new (std::nothrow) WavFileStream(fd, format));
    if (!stream) {
        ::close(fd);
        return nullptr;
    }
    // Once the stream owns the file, so that a failed allocation closes it.
    stream->buffer_.reserve(kBufferBytes);
    stream->write_header();
    if (stream->failed_ || ::lseek(fd, kHeaderBytes, SEEK_SET) < 0) return nullptr;
    return stream;
}

WavFileStream::WavFileStream(int fd, const multimedia::PcmFormat& format)
    : fd_(fd), format_(format) {}

WavFileStream::~WavFileStream() {
    flush_buffer();
    if (failed_) {
        // The disk filled up part-way: keep the whole frames that reached it,
        // so that the header and the data agree.
        data_bytes_ -= data_bytes_ % format_.frame_bytes();
        if (::ftruncate(fd_, static_cast<off_t>(kHeaderBytes + data_bytes_)) != 0) {
            // A file that cannot be cut keeps a stray part of a frame after
            // the data the header counts; readers go by the header.
        }
    }
    write_header();
    ::close(fd_);
}

void WavFileStream::write_header() {
    const auto data = static_cast<std::uint32_t>(std::min(data_bytes_, kMaxDataBytes));
    std::array<std::byte, kHeaderBytes> header{};
    std::byte* h = header.data();
    put_tag(h, "RIFF");
    put_u32(h + 4, 36 + data);
    put_tag(h + 8, "WAVE");
    put_tag(h + 12, "fmt ");
    put_u32(h + 16, 16);
    put_u16(h + 20, 1);  // PCM
    put_u16(h + 22, static_cast<std::uint16_t>(format_.channels));
    put_u32(h + 24, format_.rate);
    put_u32(h + 28, format_.rate * format_.frame_bytes());
    put_u16(h + 32, static_cast<std::uint16_t>(format_.frame_bytes()));
    put_u16(h + 34, 16);
    put_tag(h + 36, "data");
    put_u32(h + 40, data);
    if (::pwrite(fd_, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) {
        failed_ = true;
    }
}

bool WavFileStream::write_data(std::span<const std::byte> pcm) {
    const std::size_t written = write_all(fd_, pcm);
    data_bytes_ += written;
    if (written < pcm.size()) failed_ = true;
    return !failed_;
}

bool WavFileStream::flush_buffer() {
    if (!failed_ && !buffer_.empty()) write_data(buffer_);
    buffer_.clear();
    return !failed_;
}

std::optional<std::size_t> WavFileStream::write(std::span<const std::byte> pcm) {
    if (failed_) return std::nullopt;
    if (buffer_.size() + pcm.size() > kBufferBytes && !flush_buffer()) return std::nullopt;
    if (pcm.size() >= kBufferBytes) {
        if (!write_data(pcm)) return std::nullopt;
    } else {
        buffer_.insert(buffer_.end(), pcm.begin(), pcm.end());
    }
    frames_since_discard_ += pcm.size() / format_.frame_bytes();
    return pcm.size();
}

multimedia::DrainResult WavFileStream::drain() {
    return flush_buffer() ? multimedia::DrainResult::drained : multimedia::DrainResult::failed;
}

}  // namespace tunebrix::engine
