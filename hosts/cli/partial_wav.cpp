/*
 * Reads the canonical 44-byte WAV header a conversion left and turns its counts into the seconds
 * of audio held, then words that as a note on what stayed on disk.
 */
#include "hosts/cli/partial_wav.h"

#include <cstdint>
#include <cstdio>
#include <fstream>

namespace tunebrix::cli {

std::optional<double> wav_seconds(const std::string& wav) {
    std::ifstream in(wav, std::ios::binary);
    unsigned char header[44] = {};
    if (!in || !in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    const auto u32 = [&](int at) {
        return std::uint32_t{header[at]} | std::uint32_t{header[at + 1]} << 8 |
               std::uint32_t{header[at + 2]} << 16 | std::uint32_t{header[at + 3]} << 24;
    };
    // Offset 28 holds the byte rate and offset 40 the data size, both little-endian: 352800 data
    // bytes at 176400 bytes per second give 2.0 s. A zero rate answers 0.0 instead of dividing by
    // zero.
    const std::uint32_t byte_rate = u32(28);
    return byte_rate == 0 ? 0.0 : static_cast<double>(u32(40)) / byte_rate;
}

std::string what_was_left(const std::string& wav) {
    const std::optional<double> seconds = wav_seconds(wav);
    // No readable header is taken to mean the file is gone.
    if (!seconds) return "the partial file was removed";
    char kept[96];
    std::snprintf(kept, sizeof kept, "the partial file was kept (%.2f s of audio)", *seconds);
    return kept;
}

}  // namespace tunebrix::cli
