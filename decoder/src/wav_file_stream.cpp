#include "decoder/src/wav_file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#include "decoder/include/tunebrix/engine.h"

namespace tunebrix::engine {
namespace {

constexpr std::size_t kHeaderBytes = 44;
// The most the buffer holds before it goes to disk; less when a second of
// audio is less, so that the header never lags the data by more than that.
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

// Writes `bytes` at `offset`, or at the file's position when the offset is
// negative. Answers how much reached the file and the errno of the call that
// stopped it short (EIO when the file took nothing without saying why).
struct Written {
    std::size_t bytes = 0;
    int error = 0;
};
Written write_all(int fd, std::span<const std::byte> bytes, off_t offset = -1) {
    Written result;
    while (result.bytes < bytes.size()) {
        const std::byte* from = bytes.data() + result.bytes;
        const std::size_t size = bytes.size() - result.bytes;
        const ssize_t done =
            offset < 0 ? ::write(fd, from, size)
                       : ::pwrite(fd, from, size, offset + static_cast<off_t>(result.bytes));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            result.error = done < 0 ? errno : EIO;
            break;
        }
        result.bytes += static_cast<std::size_t>(done);
    }
    return result;
}

}  // namespace

WavFileStream::Creation WavFileStream::create(const std::string& host_path,
                                              const multimedia::PcmFormat& format,
                                              const FileIdentity& source) {
    if (host_path.empty()) return {nullptr, ENOENT};
    // Non-blocking, so that a FIFO without a reader is refused at once rather
    // than hanging Play. Not truncated at open: the path may name the file
    // being decoded, through a symbolic or a hard link, and that file must
    // come out untouched.
    kernel::UniqueFd file(
        ::open(host_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666));
    if (!file) return {nullptr, errno};
    const int fd = file.get();
    struct stat info {};
    if (::fstat(fd, &info) != 0) return {nullptr, errno};
    if (FileIdentity::of(info) == source) return {nullptr, TUNEBRIX_END_SAME_FILE};
    if (S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) return {nullptr, errno};
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A failed allocation leaves the descriptor with `file`, which closes it.
    std::unique_ptr<WavFileStream> stream(new (std::nothrow)
                                              WavFileStream(std::move(file), host_path, format));
    if (!stream) return {nullptr, ENOMEM};
    // Once the stream owns the file, so that a failed allocation removes it.
    try {
        stream->buffer_.reserve(std::min(kBufferBytes, stream->second_bytes_) + kBufferBytes / 8);
    } catch (const std::bad_alloc&) {
        stream->fail(ENOMEM);
    }
    if (!stream->failed() && stream->write_header() && ::lseek(fd, kHeaderBytes, SEEK_SET) < 0) {
        stream->fail(errno);
    }
    // A stream that failed here removes its file as it goes.
    if (stream->failed()) return {nullptr, stream->failure()};
    return {std::move(stream), 0};
}

WavFileStream::WavFileStream(kernel::UniqueFd&& file, std::string host_path,
                             const multimedia::PcmFormat& format)
    : file_(std::move(file)),
      fd_(file_.get()),
      host_path_(std::move(host_path)),
      format_(format),
      second_bytes_(std::max<std::size_t>(std::size_t{format.rate} * format.frame_bytes(), 1)) {}

WavFileStream::~WavFileStream() {
    flush_buffer();
    if (!failed()) write_header();
    if (failed()) settle_failed_file();
}

void WavFileStream::fail(int error) {
    int none = 0;
    failure_.compare_exchange_strong(none, error != 0 ? error : EIO);
}

void WavFileStream::settle_failed_file() {
    // Keep the whole frames that reached the disk, so that the header and the
    // data agree.
    data_bytes_ -= data_bytes_ % format_.frame_bytes();
    if (data_bytes_ > 0) {
        if (::ftruncate(fd_, static_cast<off_t>(kHeaderBytes + data_bytes_)) != 0) {
            // A file that cannot be cut keeps a stray part of a frame after
            // the data the header counts; readers go by the header.
        }
        if (write_header()) return;
    }
    // No audio, or no header that tells what the data is: nothing worth
    // keeping. Only the regular file this stream made, and only while the
    // path still names it.
    struct stat own {};
    struct stat named {};
    if (::fstat(fd_, &own) == 0 && S_ISREG(own.st_mode) &&
        ::stat(host_path_.c_str(), &named) == 0 && named.st_dev == own.st_dev &&
        named.st_ino == own.st_ino) {
        ::unlink(host_path_.c_str());
    }
}

bool WavFileStream::write_header() {
    const std::uint64_t whole = data_bytes_ - data_bytes_ % format_.frame_bytes();
    const auto data = static_cast<std::uint32_t>(std::min(whole, kMaxDataBytes));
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
    const Written written = write_all(fd_, header, 0);
    if (written.error != 0) {
        fail(written.error);
        return false;
    }
    header_data_bytes_ = whole;
    return true;
}

bool WavFileStream::write_data(std::span<const std::byte> pcm) {
    const Written written = write_all(fd_, pcm);
    data_bytes_ += written.bytes;
    if (written.error != 0) fail(written.error);
    return !failed();
}

bool WavFileStream::flush_buffer() {
    if (!failed() && !buffer_.empty()) write_data(buffer_);
    buffer_.clear();
    if (!failed() && data_bytes_ - header_data_bytes_ >= second_bytes_) write_header();
    return !failed();
}

std::optional<std::size_t> WavFileStream::write(std::span<const std::byte> pcm) {
    if (failed()) return std::nullopt;
    buffer_.insert(buffer_.end(), pcm.begin(), pcm.end());
    if (buffer_.size() >= std::min(kBufferBytes, second_bytes_) && !flush_buffer()) {
        return std::nullopt;
    }
    frames_since_discard_ += pcm.size() / format_.frame_bytes();
    return pcm.size();
}

multimedia::DrainResult WavFileStream::drain() {
    const bool written = flush_buffer() && write_header();
    return written ? multimedia::DrainResult::drained : multimedia::DrainResult::failed;
}

}  // namespace tunebrix::engine
