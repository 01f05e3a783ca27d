// Helpers shared by the engine's tests: the media made by
// make-engine-media.sh, a fixture with a fresh player, and a WAV reader.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "decoder/include/tunebrix/engine.h"

namespace tunebrix::engine_test {

using namespace std::chrono_literals;

// The media of make-engine-media.sh, made on first use in the build tree.
inline std::string media(const std::string& name) {
    static const bool made = [] {
        const std::string command =
            std::string(TUNEBRIX_ENGINE_MEDIA_SCRIPT) + " '" + TUNEBRIX_ENGINE_MEDIA_DIR + "'";
        return std::system(command.c_str()) == 0;
    }();
    EXPECT_TRUE(made) << "the test media could not be made";
    return (std::filesystem::path(TUNEBRIX_ENGINE_MEDIA_DIR) / name).string();
}

inline int32_t open_file(const std::string& path) {
    return Open(path.c_str(), 0, 0, 0, 0, 0, 0, 0, 0);
}

// Waits while a player is in `mode`, as `read_mode` answers it; answers the
// mode it found last.
template <class ReadMode>
int32_t wait_while_mode_of(ReadMode read_mode, int32_t mode,
                           std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (read_mode() == mode && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
    }
    return read_mode();
}

// The same for the default player of the flat functions.
inline int32_t wait_while_mode(int32_t mode, std::chrono::milliseconds timeout = 10s) {
    return wait_while_mode_of([] { return GetPlayerMode(); }, mode, timeout);
}

// The low byte of a 16-bit flag, as the engine writes it.
inline unsigned low_byte(const int16_t& flag) {
    return *reinterpret_cast<const unsigned char*>(&flag);
}
inline unsigned high_byte(const int16_t& flag) {
    return reinterpret_cast<const unsigned char*>(&flag)[1];
}

// A fresh player per test, and a private directory for output files.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(init(), 0);
        std::string pattern = (std::filesystem::temp_directory_path() / "engine-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        deinit();
        std::filesystem::remove_all(dir_);
    }
    std::string out(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

struct Wav {
    uint16_t format = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    uint32_t riff_size = 0;
    uint32_t data_size = 0;
    std::vector<int16_t> samples;  // interleaved

    std::size_t frames() const { return channels == 0 ? 0 : samples.size() / channels; }
};

// Reads a RIFF WAVE file chunk by chunk; nothing when it is not one.
inline std::optional<Wav> read_wav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto u32 = [&](std::size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    const auto u16 = [&](std::size_t at) {
        uint16_t v;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    Wav wav;
    wav.riff_size = u32(4);
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = u32(at + 4);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && at + 24 <= bytes.size()) {
            wav.format = u16(at + 8);
            wav.channels = u16(at + 10);
            wav.rate = u32(at + 12);
            wav.bits = u16(at + 22);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            wav.data_size = size;
            const std::size_t available = std::min<std::size_t>(size, bytes.size() - at - 8);
            wav.samples.resize(available / 2);
            if (!wav.samples.empty()) {
                std::memcpy(wav.samples.data(), bytes.data() + at + 8, wav.samples.size() * 2);
            }
            return wav;
        }
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace tunebrix::engine_test
