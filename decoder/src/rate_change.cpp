#include "decoder/src/rate_change.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace tunebrix::engine {
namespace {

// The fields of a frame header (bytes 1 and 2) that size a frame.
struct Header {
    int version;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    int layer;    // 3: layer I, 2: layer II, 1: layer III (as coded)
    int rate_index;

    // The frames of one sample rate agree in version and rate index.
    bool same_rate(const Header& other) const {
        return version == other.version && rate_index == other.rate_index;
    }
};

std::optional<Header> header_at(int fd, off_t offset) {
    unsigned char bytes[4];
    if (::pread(fd, bytes, sizeof bytes, offset) != static_cast<ssize_t>(sizeof bytes)) {
        return std::nullopt;
    }
    if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return std::nullopt;
    return Header{(bytes[1] >> 3) & 3, (bytes[1] >> 1) & 3, (bytes[2] >> 2) & 3};
}

constexpr std::array<std::array<int, 3>, 4> kRates{{
    {11025, 12000, 8000},   // MPEG-2.5
    {0, 0, 0},              // reserved
    {22050, 24000, 16000},  // MPEG-2
    {44100, 48000, 32000},  // MPEG-1
}};

// Bit rates in kbit/s by bit-rate index 1 to 14: MPEG-1 layers I, II, III,
// then MPEG-2 and 2.5 layer I, layers II and III.
using BitRates = std::array<int, 14>;
constexpr BitRates kMpeg1Layer1{32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448};
constexpr BitRates kMpeg1Layer2{32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
constexpr BitRates kMpeg1Layer3{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr BitRates kMpeg2Layer1{32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256};
constexpr BitRates kMpeg2Layer23{8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

// Every size in bytes that a frame of this version, layer and rate can have:
// each bit rate, with and without the padding slot.
std::vector<off_t> frame_sizes(const Header& h) {
    const int rate = kRates[static_cast<std::size_t>(h.version)]
                           [static_cast<std::size_t>(std::min(h.rate_index, 2))];
    if (rate == 0 || h.rate_index == 3 || h.layer == 0) return {};
    const bool mpeg1 = h.version == 3;
    const BitRates& bit_rates = h.layer == 3   ? (mpeg1 ? kMpeg1Layer1 : kMpeg2Layer1)
                                : h.layer == 2 ? (mpeg1 ? kMpeg1Layer2 : kMpeg2Layer23)
                                               : (mpeg1 ? kMpeg1Layer3 : kMpeg2Layer23);
    std::vector<off_t> sizes;
    for (const int kbits : bit_rates) {
        const std::int64_t bits = std::int64_t{kbits} * 1000;
        if (h.layer == 3) {
            const off_t slots = static_cast<off_t>(12 * bits / rate);
            sizes.push_back(slots * 4);
            sizes.push_back((slots + 1) * 4);
        } else {
            // Layer III of MPEG-2 and 2.5 has half as many samples a frame.
            const std::int64_t factor = h.layer == 1 && !mpeg1 ? 72 : 144;
            const off_t bytes = static_cast<off_t>(factor * bits / rate);
            sizes.push_back(bytes);
            sizes.push_back(bytes + 1);
        }
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// Frames whose headers are read at even steps through the stream: where one
// of them has another rate, every header is read to find the first change.
constexpr std::size_t kSampledFrames = 64;
constexpr std::size_t kWalkBlock = 256 * 1024;

// The first frame whose rate differs from `first`, reading
// the headers a block at a time; the count of frames when there is none.
std::size_t first_change_by_walk(int fd, const std::vector<off_t>& frame_offsets,
                                 const Header& first) {
    std::vector<unsigned char> block(kWalkBlock);
    off_t block_start = 0;
    std::size_t block_fill = 0;
    for (std::size_t i = 0; i < frame_offsets.size(); ++i) {
        const off_t at = frame_offsets[i];
        if (at < block_start || at + 3 > block_start + static_cast<off_t>(block_fill)) {
            const ssize_t got = ::pread(fd, block.data(), block.size(), at);
            if (got < 3) return i;
            block_start = at;
            block_fill = static_cast<std::size_t>(got);
        }
        const unsigned char* bytes = block.data() + (at - block_start);
        const Header header{(bytes[1] >> 3) & 3, (bytes[1] >> 1) & 3, (bytes[2] >> 2) & 3};
        if (!header.same_rate(first)) return i;
    }
    return frame_offsets.size();
}

}  // namespace

std::size_t frames_at_first_rate(int fd, const std::vector<off_t>& frame_offsets) {
    const std::size_t count = frame_offsets.size();
    if (count == 0) return 0;
    const std::optional<Header> first = header_at(fd, frame_offsets.front());
    if (!first) return count;
    const auto changes_rate = [&](std::size_t frame) {
        const std::optional<Header> header = header_at(fd, frame_offsets[frame]);
        return header && !header->same_rate(*first);
    };
    // A frame whose size the first rate cannot give, or one of the sampled
    // frames, with another rate: then the walk finds the first change. (A
    // half rate of the next MPEG version gives the same sizes, so the sizes
    // alone do not tell.)
    const std::vector<off_t> sizes = frame_sizes(*first);
    bool changed = false;
    for (std::size_t i = 0; i + 1 < count && !changed; ++i) {
        const off_t size = frame_offsets[i + 1] - frame_offsets[i];
        changed = !std::binary_search(sizes.begin(), sizes.end(), size) && changes_rate(i);
    }
    for (std::size_t k = 1; k <= kSampledFrames && !changed; ++k) {
        changed = changes_rate((count - 1) * k / kSampledFrames);
    }
    return changed ? first_change_by_walk(fd, frame_offsets, *first) : count;
}

}  // namespace tunebrix::engine
