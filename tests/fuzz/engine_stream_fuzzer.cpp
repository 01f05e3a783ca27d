// The engine's Open, decode (into a WAV file, as fast as it decodes) and Seek
// on arbitrary streams, through its flat functions.
//
// Input: bytes 0 and 1 pick the seek position, byte 2 the stop of the play
// range; the rest is the file.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "engine/engine_enums.h"
#include "tests/fuzz/fuzz_support.h"
#include "tunebrix/engine.h"

namespace tunebrix::fuzz {
namespace {

constexpr std::size_t kHeader = 3;
// Far beyond what decoding the longest input takes: a player still playing
// then has hung.
constexpr auto kHangLimit = std::chrono::seconds(20);

std::uint32_t little_endian_32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

void check_stream_facts() {
    FUZZ_CHECK(GetPlayerMode() == kFileOpen);
    FUZZ_CHECK(GetLength() >= 0);
    FUZZ_CHECK(GetCurrentPos() == 0);
    FUZZ_CHECK(GetFrequency() > 0);
    FUZZ_CHECK(GetBitrate() >= 0);
    FUZZ_CHECK(GetLayer() >= 1 && GetLayer() <= 3);
    FUZZ_CHECK(GetStereoMode() >= 0 && GetStereoMode() <= 3);
    FUZZ_CHECK(Seekable() != 0);
}

void wait_until_not_playing() {
    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    while (GetPlayerMode() == kPlaying) {
        FUZZ_CHECK(std::chrono::steady_clock::now() < deadline);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Whatever the stream, the WAV file's sizes agree with its length.
void check_wave_file(const std::string& path) {
    const std::string wave = read_file(path);
    FUZZ_CHECK(wave.size() >= 44);
    FUZZ_CHECK(wave.compare(0, 4, "RIFF") == 0);
    FUZZ_CHECK(little_endian_32(wave, 4) == wave.size() - 8);
    FUZZ_CHECK(wave.compare(36, 4, "data") == 0);
    FUZZ_CHECK(little_endian_32(wave, 40) == wave.size() - 44);
}

}  // namespace
}  // namespace tunebrix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tunebrix::fuzz;
    if (size < kHeader) return 0;
    static const std::string stream_path = scratch_file("stream.mp3");
    static const std::string wave_path = scratch_file("stream.wav");
    write_file(stream_path,
               std::string_view(reinterpret_cast<const char*>(data) + kHeader, size - kHeader));
    const std::int32_t seek_ms = (data[0] | (data[1] << 8)) * 2;
    const std::int32_t stop_ms = data[2] * 20;

    FUZZ_CHECK(init() != 0);
    FUZZ_CHECK(SetOutputDevice(tunebrix::kPcmFile, wave_path.c_str()) != 0);
    if (Open(stream_path.c_str(), 0, 0, 0, 0, 0, 0, 0, 0) == 0) {
        FUZZ_CHECK(GetPlayerMode() == tunebrix::kNoFile);
        FUZZ_CHECK(GetLength() == -1);
        FUZZ_CHECK(Play(0, 0, nullptr) != 0);
    } else {
        check_stream_facts();
        std::int16_t end_flag = 7;
        FUZZ_CHECK(Play(0, stop_ms, &end_flag) == 0);
        const std::int32_t mode = GetPlayerMode();
        FUZZ_CHECK(mode == tunebrix::kEnded || mode == tunebrix::kPlaying);
        Seek(seek_ms);
        wait_until_not_playing();
        FUZZ_CHECK(GetPlayerMode() == tunebrix::kEnded);
        FUZZ_CHECK((end_flag & 0xFF) == 1);
        const std::int32_t position = GetCurrentPos();
        FUZZ_CHECK(position >= 0 && position <= GetLength());
        // A second play from the middle, stopped by the caller.
        FUZZ_CHECK(Play(GetLength() / 2, 0, &end_flag) == 0);
        FUZZ_CHECK(Stop() != 0);
        FUZZ_CHECK(GetPlayerMode() == tunebrix::kFileOpen);
        FUZZ_CHECK((end_flag & 0xFF) <= 1);
        FUZZ_CHECK(Close() != 0);
        check_wave_file(wave_path);
    }
    FUZZ_CHECK(deinit() != 0);
    return 0;
}
