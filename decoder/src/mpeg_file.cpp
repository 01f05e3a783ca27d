#include "decoder/src/mpeg_file.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "decoder/src/buffered_reader.h"
#include "decoder/src/rate_change.h"

namespace tunebrix::engine {
namespace {

// Every frame goes into the seek index, so that a seek anywhere jumps straight
// to its frame.
constexpr long kIndexGrowth = -1000;
// Frames decoded and dropped before a seek target, so that the samples after a
// seek equal those of a decode from the start. Layer III: the frames its bit
// reservoir may reach back through (511 bytes of main data, the least of it in
// the file's smallest frame), one for the transform's overlap and one for the
// synthesis state; at least kMinSeekPreframes, at most kMaxSeekPreframes.
// Layers I and II have no reservoir: two frames fill the synthesis window
// (and libmpg123 decodes no more than two before a target in these layers).
// Targets within that many frames of the start are reached by decoding from
// the start.
constexpr long kMinSeekPreframes = 4;
constexpr long kMaxSeekPreframes = 24;
constexpr long kLayerIAndIIPreframes = 2;
constexpr long kReservoirBytes = 511;
constexpr long kFrameOverheadBytes = 4 + 2 + 32;  // header, CRC, stereo side information

long seek_preframes(int layer, const std::vector<off_t>& frame_offsets, off_t offset_step) {
    if (layer != 3) return kLayerIAndIIPreframes;
    if (offset_step != 1 || frame_offsets.size() < 2) return kMaxSeekPreframes;
    off_t smallest = frame_offsets[1] - frame_offsets[0];
    for (std::size_t i = 2; i < frame_offsets.size(); ++i) {
        smallest = std::min(smallest, frame_offsets[i] - frame_offsets[i - 1]);
    }
    const long main_data = std::max<long>(static_cast<long>(smallest) - kFrameOverheadBytes, 1);
    const long reach = (kReservoirBytes + main_data - 1) / main_data;
    return std::clamp(reach + 2, kMinSeekPreframes, kMaxSeekPreframes);
}

// The synthesis filter keeps its last 16 blocks of 32 samples per channel in a
// ring, and sums the ring from where it currently starts: another start sums
// the same products in another order, which rounds differently and puts a
// sample off by one here and there. A fresh decoder starts the ring where a
// decode from the file's start does, so a seek's preroll must begin at a frame
// where that decode has turned the ring a whole number of times: every 4th
// frame of 1152 or 384 samples, every 8th of 576 (MPEG-2 and 2.5 layer III).
constexpr int kSynthesisRingBlocks = 16;
constexpr int kSynthesisBlockSamples = 32;

int synthesis_ring_period(int samples_per_frame) {
    const int blocks = std::max(samples_per_frame / kSynthesisBlockSamples, 1);
    return kSynthesisRingBlocks / std::gcd(kSynthesisRingBlocks, blocks);
}

// Only regular files: a FIFO or a device would block or never end. The file
// is opened without blocking (a FIFO opens at once) and checked by its
// descriptor, so that what is checked is what is read.
kernel::UniqueFd open_regular_file(const std::string& host_path, struct stat& info) {
    kernel::UniqueFd fd(::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return fd;
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool has_id3v1_tag(int fd, std::uint64_t file_size) {
    if (file_size < 128) return false;
    char tag[3];
    return ::pread(fd, tag, sizeof tag, static_cast<off_t>(file_size - 128)) == 3 &&
           std::memcmp(tag, "TAG", 3) == 0;
}

// Frames decoded at the end to learn the length: enough to hold the encoder
// delay that gapless decoding trims at the start of a short file.
constexpr std::uint64_t kTailFrames = 5;

}  // namespace

void MpegFile::HandleDeleter::operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
}

std::unique_ptr<MpegFile> MpegFile::open(const std::string& host_path) {
    struct stat info {};
    kernel::UniqueFd fd = open_regular_file(host_path, info);
    if (!fd) return nullptr;
    std::unique_ptr<MpegFile> file(new MpegFile(std::move(fd), FileIdentity::of(info)));

    BufferedReader reader(file->fd_.get());
    Handle probe = file->new_decoder(false);
    if (!probe || !reader.open_in(probe.get())) return nullptr;
    if (!file->read_facts(probe.get(), static_cast<std::uint64_t>(info.st_size))) return nullptr;
    return file;
}

MpegFile::~MpegFile() = default;

// Signed 16-bit output at the stream's own rate, never resampled: libmpg123
// resamples by counting its gapless samples frame by frame up to the frame
// count a header claims (up to 2^32: seconds inside one call, which Stop
// cannot cut short). The channel count is fixed to the stream's first frame
// once it is known; frames of another rate end the stream (see
// has_own_rate).
MpegFile::Handle MpegFile::new_decoder(bool fixed_format) const {
    Handle handle(mpg123_new(nullptr, nullptr));
    if (!handle) return nullptr;
    mpg123_handle* h = handle.get();
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_SKIP_ID3V2, 0.0);
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0.0);
    mpg123_param(h, MPG123_INDEX_SIZE, kIndexGrowth, 0.0);
    mpg123_param(h, MPG123_PREFRAMES, seek_preframes_, 0.0);
    if (mpg123_format_none(h) != MPG123_OK) return nullptr;
    const int channels =
        fixed_format ? static_cast<int>(facts_.channels) : MPG123_MONO | MPG123_STEREO;
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i) {
        if (mpg123_format(h, rates[i], channels, MPG123_ENC_SIGNED_16) != MPG123_OK) {
            return nullptr;
        }
    }
    return handle;
}

bool MpegFile::has_own_rate(mpg123_handle* decoder) const {
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    return mpg123_getformat(decoder, &rate, &channels, &encoding) == MPG123_OK &&
           rate == static_cast<long>(facts_.rate);
}

bool MpegFile::read_facts(mpg123_handle* probe, std::uint64_t file_size) {
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(probe, &rate, &channels, &encoding) != MPG123_OK || rate <= 0) {
        return false;
    }
    mpg123_frameinfo2 frame{};
    if (mpg123_info(probe, &frame) != MPG123_OK) return false;
    // A scan of the frame headers (no decoding) gives the exact length also
    // without a Xing/LAME header, and the byte offset of every frame for
    // seeking.
    if (mpg123_scan(probe) != MPG123_OK) return false;
    const off_t samples = mpg123_length(probe);
    const off_t frames = mpg123_framelength(probe);
    const int samples_per_frame = mpg123_spf(probe);
    if (samples < 0 || frames < 0 || samples_per_frame <= 0) return false;

    off_t* offsets = nullptr;
    off_t step = 0;
    std::size_t fill = 0;
    if (mpg123_index(probe, &offsets, &step, &fill) != MPG123_OK || fill == 0) return false;
    frame_offsets_.assign(offsets, offsets + fill);
    frame_offset_step_ = step;
    // The stream ends where its rate changes: neither the seek index nor the
    // decoding goes past it.
    stream_frames_ = static_cast<std::uint64_t>(frames);
    if (step == 1) {
        const std::size_t same_rate = frames_at_first_rate(fd_.get(), frame_offsets_);
        if (same_rate < frame_offsets_.size()) {
            frame_offsets_.resize(std::max<std::size_t>(same_rate, 1));
            stream_frames_ = std::min<std::uint64_t>(stream_frames_, same_rate);
        }
    }

    facts_.rate = static_cast<std::uint32_t>(rate);
    facts_.channels = static_cast<std::uint32_t>(channels);
    facts_.length_samples = static_cast<std::uint64_t>(samples);
    facts_.layer = frame.layer;
    facts_.channel_mode = frame.mode;
    seek_preframes_ = seek_preframes(frame.layer, frame_offsets_, frame_offset_step_);
    samples_per_frame_ = static_cast<std::uint64_t>(samples_per_frame);
    facts_.samples_per_frame = static_cast<std::uint32_t>(samples_per_frame);
    synthesis_period_ = synthesis_ring_period(samples_per_frame);
    first_seek_sample_ = static_cast<std::uint64_t>(seek_preframes_) * samples_per_frame_;
    measure_decoded_length();
    facts_.length_ms = static_cast<std::int32_t>(
        std::min<std::uint64_t>(facts_.length_samples * 1000 / facts_.rate, INT32_MAX));

    // The bit rate: the frames' own for a constant rate; for a variable one
    // the average over the file, the stream's bytes (tags excluded) over the
    // duration of its frames. A stream without a VBR header says "constant"
    // in its first frame; its average tells.
    facts_.bitrate = frame.bitrate * 1000;
    std::uint64_t end = file_size;
    if (has_id3v1_tag(fd_.get(), file_size)) end -= 128;
    const auto first = static_cast<std::uint64_t>(frame_offsets_.front());
    end = std::min(end, stream_end_estimate(static_cast<std::uint64_t>(frames)));
    if (frames > 0 && end > first) {
        const double seconds = static_cast<double>(frames) * samples_per_frame / rate;
        const double average = static_cast<double>(end - first) * 8.0 / seconds;
        const bool constant =
            frame.vbr == MPG123_CBR && std::fabs(average - facts_.bitrate) < 0.02 * facts_.bitrate;
        // In 64 bits, and never past what the answer can carry.
        if (!constant) {
            facts_.bitrate = static_cast<std::int32_t>(
                std::clamp<long long>(std::llround(average), 0, INT32_MAX));
        }
    }
    return true;
}

// Where the frames end, from the seek index: the last indexed frame's offset
// and as many frames after it, at the index's average frame size, plus one
// frame to spare, so that a file that is all frames keeps its own end. Bytes
// past it (a file grown by truncate or padded by a copy) are no audio and must
// not count in the average bit rate.
std::uint64_t MpegFile::stream_end_estimate(std::uint64_t frames) const {
    const std::size_t last = frame_offsets_.size() - 1;
    const auto indexed =
        static_cast<std::uint64_t>(last) * static_cast<std::uint64_t>(frame_offset_step_);
    if (last == 0 || indexed == 0 || frames < indexed) return UINT64_MAX;
    const auto first = static_cast<std::uint64_t>(frame_offsets_.front());
    const auto last_offset = static_cast<std::uint64_t>(frame_offsets_[last]);
    if (last_offset <= first) return UINT64_MAX;
    const double frame_bytes =
        static_cast<double>(last_offset - first) / static_cast<double>(indexed);
    const double after = static_cast<double>(frames - indexed + 1) * frame_bytes;
    return last_offset + static_cast<std::uint64_t>(std::ceil(after));
}

// The length is what a play decodes. The header scan's count can differ from
// it: a file cut short (a download that stopped) has lost the end of the
// encoder's padding, and after a scan libmpg123 then stops trimming the
// encoder's delay at the start, while a decode from the start trims it. A
// decode of the last few frames, as a play does it, tells, so that the
// length, the seek index and a whole conversion agree to the sample.
// Where the decoder cannot be started, the scan's count stays.
void MpegFile::measure_decoded_length() {
    const std::uint64_t tail_frames = std::min(stream_frames_, kTailFrames);
    std::uint64_t tail_start = (stream_frames_ - tail_frames) * samples_per_frame_;
    if (tail_start >= facts_.length_samples) tail_start = 0;
    if (!start_at(tail_start)) return;
    std::uint64_t decoded = 0;
    for (auto pcm = next_frame(); !pcm.empty(); pcm = next_frame()) {
        decoded += pcm.size() / (facts_.channels * 2);
    }
    decoder_.reset();  // before its reader
    reader_.reset();
    facts_.length_samples = tail_start + decoded;
}

bool MpegFile::start_decoder() {
    decoder_.reset();  // before its reader
    reader_ = std::make_unique<BufferedReader>(fd_.get());
    Handle decoder = new_decoder(true);
    if (!decoder || !reader_->open_in(decoder.get()) || !has_own_rate(decoder.get())) {
        return false;
    }
    if (mpg123_set_index(decoder.get(), frame_offsets_.data(), frame_offset_step_,
                         frame_offsets_.size()) != MPG123_OK) {
        return false;
    }
    decoder_ = std::move(decoder);
    return true;
}

bool MpegFile::start_at(std::uint64_t sample) {
    skip_ = 0;
    if (!start_decoder()) return false;
    if (sample < first_seek_sample_) {
        skip_ = sample;
        return true;
    }
    if (mpg123_seek(decoder_.get(), static_cast<off_t>(sample), SEEK_SET) < 0) return false;
    // The preroll begins seek_preframes_ frames before the target's frame
    // (or at the start); where that is off the synthesis ring's period, seek
    // as many frames earlier, with a fresh decoder (a seek keeps a used one's
    // state), and drop them.
    const off_t target_frame = mpg123_tellframe(decoder_.get());
    if (target_frame < seek_preframes_) return true;
    const auto early_frames =
        static_cast<std::uint64_t>((target_frame - seek_preframes_) % synthesis_period_);
    if (early_frames == 0) return true;
    const std::uint64_t early = early_frames * samples_per_frame_;
    const std::uint64_t from = sample > early ? sample - early : 0;
    skip_ = sample - from;
    if (!start_decoder()) return false;
    return from == 0 || mpg123_seek(decoder_.get(), static_cast<off_t>(from), SEEK_SET) >= 0;
}

std::span<const std::byte> MpegFile::next_frame() {
    if (!decoder_) return {};
    const std::size_t frame_bytes = facts_.channels * 2;
    for (;;) {
        off_t number = 0;
        unsigned char* audio = nullptr;
        std::size_t bytes = 0;
        const int result = mpg123_decode_frame(decoder_.get(), &number, &audio, &bytes);
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) return {};  // the end, or a break
        if (result == MPG123_NEW_FORMAT && !has_own_rate(decoder_.get())) {
            decoder_.reset();  // the stream breaks where its rate changes
            return {};
        }
        if (static_cast<std::uint64_t>(number) >= stream_frames_) return {};  // the rate changed
        std::span<const std::byte> pcm(reinterpret_cast<const std::byte*>(audio), bytes);
        if (skip_ > 0) {
            const std::uint64_t dropped = std::min<std::uint64_t>(skip_, bytes / frame_bytes);
            skip_ -= dropped;
            pcm = pcm.subspan(dropped * frame_bytes);
        }
        // Frames that gapless decoding or the skip trims away entirely give
        // nothing; go on to the next.
        if (!pcm.empty()) return pcm;
    }
}

}  // namespace tunebrix::engine
