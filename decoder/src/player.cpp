#include "decoder/src/player.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "decoder/include/tunebrix/engine.h"
#include "decoder/src/wav_file_stream.h"
#include "platform/kernel/host_path.h"

namespace tunebrix::engine {
namespace {

// The longest output path the player holds, in bytes without the terminator.
constexpr std::size_t kMaxOutputPath = 259;
constexpr auto kServerTimeout = std::chrono::milliseconds(2000);
constexpr const char* kStreamName = "Tunebrix";

std::optional<std::string> host_path(const char* ansi_path) {
    if (ansi_path == nullptr) return std::nullopt;
    try {
        return kernel::host_path_from_ansi(ansi_path);
    } catch (...) {
        return std::nullopt;  // an unusable code page setting
    }
}

}  // namespace

Player::Player() {
    priority_ = *thread_priority_from_windows(0);
    base_nice();  // offsets count from the nice value the process has now
}

Player::~Player() {
    close();
}

std::int32_t Player::open(const char* ansi_path) {
    if (mode_ > kFileOpen) return 0;
    const std::optional<std::string> path = host_path(ansi_path);
    if (!path) return 0;
    std::unique_ptr<MpegFile> file = MpegFile::open(*path);
    if (!file) return 0;
    file_ = std::move(file);
    queued_.clear();
    start_ms_ = 0;
    position_sample_ = 0;
    mode_ = kFileOpen;
    return 1;
}

std::int32_t Player::play(std::int32_t start_ms, std::int32_t stop_ms, std::int16_t* end_flag) {
    const std::int32_t mode = mode_;
    if (mode == kPlaying || mode == kPaused) return 0;
    if (mode == kNoFile) return 1;
    end_session();  // a session that ended by itself

    const auto length = static_cast<std::uint32_t>(file_->facts().length_ms);
    const auto start = static_cast<std::uint32_t>(start_ms);
    const auto stop = static_cast<std::uint32_t>(stop_ms);
    const std::uint32_t end = stop == 0 || stop > length ? length : stop;
    if (start > 0 && start < end && start < length) start_ms_ = start;
    const PlayRange range{start_sample_of(start_ms_),
                          end == length ? file_->facts().length_samples : sample_of(end)};

    end_flag_ = end_flag;
    write_flag(0);
    // A play that does not start (no output, no thread, no memory) leaves the
    // file open and the flag at 1. The mode reads "playing" before the thread
    // starts, since the thread may end the play at once.
    const auto not_started = [this] {
        mode_ = kFileOpen;
        write_flag(1);
    };
    end_error_ = 0;
    try {
        OpenedOutput output = open_output();
        if (!output.stream) {
            not_started();
            end_error_ = output.error;
            return 1;
        }
        mode_ = kPlaying;
        OutputOpener reopen;
        if (output_ == Output::sound_server) {
            reopen = [](const multimedia::PcmFormat& format) {
                return multimedia::open_sound_server_stream(format, kStreamName, kServerTimeout);
            };
        }
        session_ = std::make_unique<PlaySession>(file_, std::move(output.stream), range, priority_,
                                                 mode_, reinterpret_cast<unsigned char*>(end_flag_),
                                                 notice_, std::move(reopen), std::move(queued_));
    } catch (const std::system_error& e) {
        not_started();
        end_error_ = e.code().value();  // EAGAIN: no thread for the play
        throw;                          // the flat function's boundary answers the failure
    } catch (...) {
        not_started();
        end_error_ = ENOMEM;
        throw;
    }
    position_sample_ = range.start_sample;
    ever_played_ = true;
    return 0;
}

Player::OpenedOutput Player::open_output() const {
    const multimedia::PcmFormat format{file_->facts().rate, file_->facts().channels};
    if (output_ == Output::sound_server) {
        auto stream = multimedia::open_sound_server_stream(format, kStreamName, kServerTimeout);
        return {std::move(stream), ECONNREFUSED};
    }
    // A path longer than the player holds is refused, never cut short: the
    // shortened path would name some other file.
    if (wave_path_too_long_) return {nullptr, ENAMETOOLONG};
    const std::optional<std::string> path = host_path(wave_path_.c_str());
    if (!path) return {nullptr, EILSEQ};
    WavFileStream::Creation wav = WavFileStream::create(*path, format, file_->identity());
    return {std::move(wav.stream), wav.error};
}

std::int32_t Player::stop() {
    queued_.clear();
    const std::int32_t mode = mode_;
    if (mode != kEnded && mode != kPlaying && mode != kPaused) return 0;
    end_session();
    mode_ = kFileOpen;
    return 1;
}

void Player::end_session() {
    if (!session_) return;
    const bool ended_by_itself = session_->stop();
    const FilePosition heard = session_->heard();
    if (heard.file != file_) {
        file_ = heard.file;  // a queued file became the player's
        start_ms_ = 0;
    }
    position_sample_ = heard.sample;
    // A play that failed keeps its reason past the Stop that follows its end.
    end_error_ = ended_by_itself ? session_->end_error() : 0;
    session_.reset();
    if (!ended_by_itself) {
        write_flag(0);
        notice_.raise(TUNEBRIX_NOTICE_STOPPED);
    }
}

std::int32_t Player::pause(std::int32_t resume) {
    std::int32_t expected = resume == 0 ? kPlaying : kPaused;
    // The play thread may end the session at the same moment; then the mode
    // is 2 and stays so.
    if ((resume == 0 || resume == 1) && session_ &&
        mode_.compare_exchange_strong(expected, resume == 0 ? kPaused : kPlaying)) {
        session_->set_paused(resume == 0);
    }
    return ever_played_ ? 1 : 0;
}

std::int32_t Player::close() {
    queued_.clear();
    if (mode_ == kNoFile) return 0;
    end_session();
    file_.reset();
    position_sample_ = 0;
    mode_ = kNoFile;
    return 1;
}

std::int32_t Player::seek(std::int32_t position_ms) {
    const std::int32_t mode = mode_;
    const auto position = static_cast<std::uint32_t>(position_ms);
    const auto length = static_cast<std::uint32_t>(file_ ? current_file()->facts().length_ms : 0);
    if ((mode != kPlaying && mode != kPaused) || !session_ || position > length) return 0;
    const std::shared_ptr<MpegFile> file = current_file();
    session_->seek(file, position == length
                             ? file->facts().length_samples
                             : static_cast<std::uint64_t>(position) * file->facts().rate / 1000);
    return 1;
}

std::int32_t Player::seekable() const {
    return file_ ? 1 : 0;
}

std::shared_ptr<MpegFile> Player::current_file() const {
    return session_ ? session_->heard().file : file_;
}

std::int32_t Player::length() const {
    return file_ ? current_file()->facts().length_ms : -1;
}

std::int32_t Player::current_position() {
    if (!file_) return -1;
    if (!session_) return ms_of(*file_, position_sample_);
    const FilePosition heard = session_->heard();
    return ms_of(*heard.file, heard.sample);
}

std::int32_t Player::frequency() const {
    return file_ ? static_cast<std::int32_t>(current_file()->facts().rate) : -1;
}
std::int32_t Player::bitrate() const {
    return file_ ? current_file()->facts().bitrate : -1;
}
std::int32_t Player::layer() const {
    return file_ ? current_file()->facts().layer : -1;
}
std::int32_t Player::stereo_mode() const {
    return file_ ? current_file()->facts().channel_mode : -1;
}

std::int32_t Player::queue(const char* ansi_path) {
    const std::int32_t mode = mode_;
    const bool running = (mode == kPlaying || mode == kPaused) && session_;
    if (!running && mode != kFileOpen) return 0;
    const std::optional<std::string> path = host_path(ansi_path);
    if (!path) return 0;
    std::shared_ptr<MpegFile> file = MpegFile::open(*path);
    if (!file) return 0;
    if (!running) {
        queued_.push_back(std::move(file));
        return 1;
    }
    return session_->enqueue(std::move(file)) ? 1 : 0;
}

// 0 while a session runs and until it fails.
std::int32_t Player::end_error() const {
    return session_ ? session_->end_error() : end_error_;
}

std::int32_t Player::set_priority(std::int32_t windows_priority) {
    const std::optional<ThreadPriority> priority = thread_priority_from_windows(windows_priority);
    if (!priority) return 0;
    priority_ = *priority;
    if (session_) session_->set_priority(priority_);
    return 1;
}

std::int32_t Player::set_output_device(std::int32_t device, const char* ansi_path) {
    switch (device) {
        case kWaveMapper:
        case kDirectSound:
            output_ = Output::sound_server;
            return 1;
        case kPcmFile: {
            output_ = Output::wave_file;
            const std::size_t size =
                ansi_path == nullptr ? 0 : ::strnlen(ansi_path, kMaxOutputPath + 1);
            wave_path_too_long_ = size > kMaxOutputPath;
            wave_path_.assign(ansi_path == nullptr ? "" : ansi_path,
                              wave_path_too_long_ ? 0 : size);
            return 1;
        }
        default:
            return 0;
    }
}

void Player::write_flag(unsigned char value) {
    // Only the low byte: the caller's flag is 16 bits, little-endian.
    if (end_flag_ != nullptr) *reinterpret_cast<unsigned char*>(end_flag_) = value;
}

std::uint64_t Player::sample_of(std::uint32_t ms) const {
    return static_cast<std::uint64_t>(ms) * file_->facts().rate / 1000;
}

// Positions count in frames, by truncating division; the player refines that
// to the sample, except in the first frame: a start there plays from the
// first sample. That is how the control asks for the whole file (1 ms, as a
// start of 0 keeps the previous start), which must not lose its first
// millisecond.
std::uint64_t Player::start_sample_of(std::uint32_t ms) const {
    const std::uint64_t sample = sample_of(ms);
    return sample < file_->facts().samples_per_frame ? 0 : sample;
}

// Rounded up, so that a position given in milliseconds reads back unchanged;
// never past the length.
std::int32_t Player::ms_of(const MpegFile& file, std::uint64_t sample) {
    const std::uint64_t rate = file.facts().rate;
    const std::uint64_t ms = (sample * 1000 + rate - 1) / rate;
    return static_cast<std::int32_t>(
        std::min<std::uint64_t>(ms, static_cast<std::uint64_t>(file.facts().length_ms)));
}

}  // namespace tunebrix::engine
