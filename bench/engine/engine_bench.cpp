// The engine benchmark's driver: drives the engine library, loaded by its full
// path as the control loads it, in one of three ways.
//
//   engine_bench convert IN.mp3 OUT.wav
//       Converts a whole file to WAV (device 2) and exits: the process that
//       run-engine-bench.sh times against `mpg123 -w`.
//   engine_bench open IN.mp3 OUT.wav [rounds]
//       The time of Open (median of the rounds) against the time of a whole
//       conversion of the same file, as a percentage (goal: under 5 %).
//   engine_bench seek IN.mp3 OUT.wav [rounds]
//       The mean time of Seek: the call itself, and the time until the play
//       thread has moved to the new place (goal: under 2 ms).
//
// The library is the one built with this program unless TUNEBRIX_ENGINE_LIBRARY
// names another.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_enums.h"
#include "engine/engine_library.h"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

using tunebrix::kEnded;
using tunebrix::kPcmFile;
using tunebrix::kPlaying;

struct Failure {
    std::string what;
};

void require(bool ok, const std::string& what) {
    if (!ok) throw Failure{what};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double value : values) sum += value;
    return sum / static_cast<double>(values.size());
}

// Waits, polling, until the player has left mode 3; answers that mode.
std::int32_t wait_for_end(tunebrix::EngineApi& engine) {
    std::int32_t mode = kPlaying;
    while ((mode = engine.GetPlayerMode()) == kPlaying) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return mode;
}

// One player for the whole run, released however the run ends.
class Session {
  public:
    explicit Session(tunebrix::EngineApi& engine) : engine_(engine) {
        require(engine_.init() != 0, "init failed");
    }
    ~Session() { engine_.deinit(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void open(const std::string& path) {
        require(engine_.Open(path.c_str()) != 0, "cannot open " + path);
    }

  private:
    tunebrix::EngineApi& engine_;
};

// Converts the open file from start to end into the WAV output.
void convert_open_file(tunebrix::EngineApi& engine) {
    std::int16_t end_flag = 0;
    require(engine.Play(0, 0, &end_flag) == 0, "cannot write the WAV file");
    require(wait_for_end(engine) == kEnded, "the conversion did not end by itself");
    require((end_flag & 0xFF) == 1, "the end flag was not set");
    engine.Stop();
}

int convert(tunebrix::EngineApi& engine, const std::string& in, const std::string& out) {
    Session session(engine);
    require(engine.SetOutputDevice(kPcmFile, out.c_str()) != 0, "no WAV output");
    session.open(in);
    convert_open_file(engine);
    engine.Close();
    return 0;
}

int time_open(tunebrix::EngineApi& engine, const std::string& in, const std::string& out,
              int rounds) {
    Session session(engine);
    require(engine.SetOutputDevice(kPcmFile, out.c_str()) != 0, "no WAV output");
    session.open(in);  // warms the page cache
    engine.Close();

    std::vector<double> opens;
    for (int i = 0; i < rounds; ++i) {
        const auto begin = Clock::now();
        session.open(in);
        opens.push_back(Seconds(Clock::now() - begin).count());
        engine.Close();
    }

    // The best of two whole conversions of the same file.
    session.open(in);
    const std::int32_t length_ms = engine.GetLength();
    std::vector<double> decodes;
    for (int i = 0; i < 2; ++i) {
        const auto begin = Clock::now();
        convert_open_file(engine);
        decodes.push_back(Seconds(Clock::now() - begin).count());
    }
    engine.Close();

    const double open_s = median(opens);
    const double decode_s = *std::min_element(decodes.begin(), decodes.end());
    std::printf(
        "open: %.1f min file, Open %.2f ms (median of %d), whole conversion %.0f ms, "
        "Open is %.2f %% of it (goal < 5 %%)\n",
        length_ms / 60000.0, open_s * 1e3, rounds, decode_s * 1e3, 100.0 * open_s / decode_s);
    return 0;
}

// A seek to a millisecond before the stop of the play range ends playback by
// itself once the play thread has moved there and delivered that millisecond,
// which the mode shows. Each round plays from the start to a random place well
// ahead (a minute or more in a long file), seeks to just before it and waits
// for the end.
int time_seek(tunebrix::EngineApi& engine, const std::string& in, const std::string& out,
              int rounds) {
    Session session(engine);
    require(engine.SetOutputDevice(kPcmFile, out.c_str()) != 0, "no WAV output");
    session.open(in);
    const std::int32_t length_ms = engine.GetLength();
    require(length_ms >= 1000, "the file must last a second or more");
    const bool long_file = length_ms > 120000;

    std::mt19937 random(20240601);
    std::uniform_int_distribution<std::int32_t> place(long_file ? 60000 : length_ms / 2,
                                                      length_ms - length_ms / 10);
    std::vector<double> calls, moves;
    int missed = 0;
    for (int i = 0; i < rounds; ++i) {
        const std::int32_t target = place(random);
        std::int16_t end_flag = 0;
        require(engine.Play(0, target + 1, &end_flag) == 0, "cannot write the WAV file");
        // Let the thread settle into converting, far from the target.
        if (long_file) std::this_thread::sleep_for(std::chrono::milliseconds(2));

        const auto begin = Clock::now();
        const std::int32_t sought = engine.Seek(target);
        const auto called = Clock::now();
        std::int32_t mode = kPlaying;
        // Short sleeps rather than a busy loop, which on a small machine
        // would take the core the play thread needs.
        while ((mode = engine.GetPlayerMode()) == kPlaying) {
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        const auto moved = Clock::now();
        require(mode == kEnded, "the conversion did not end by itself");
        engine.Stop();
        if (sought == 0) {
            // A short file's conversion can reach the target before the seek.
            require(!long_file && ++missed <= rounds / 2, "Seek refused");
            continue;
        }
        require(engine.GetCurrentPos() == target + 1, "the position is not the range's stop");
        calls.push_back(Seconds(called - begin).count());
        moves.push_back(Seconds(moved - begin).count());
    }
    engine.Close();
    rounds -= missed;

    std::printf(
        "seek: %d seeks in a %.1f min file, the call %.3f ms mean, until audio from "
        "the new place is out %.3f ms mean (median %.3f, worst %.3f; goal < 2 ms)\n",
        rounds, length_ms / 60000.0, mean(calls) * 1e3, mean(moves) * 1e3, median(moves) * 1e3,
        *std::max_element(moves.begin(), moves.end()) * 1e3);
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: engine_bench convert IN.mp3 OUT.wav\n"
                 "       engine_bench open IN.mp3 OUT.wav [rounds]\n"
                 "       engine_bench seek IN.mp3 OUT.wav [rounds]\n");
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return usage();
    const std::string command = argv[1], in = argv[2], out = argv[3];
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 0;
    const char* library = std::getenv("TUNEBRIX_ENGINE_LIBRARY");
    tunebrix::EngineLibrary engine(library != nullptr ? library : TUNEBRIX_ENGINE_LIBRARY_PATH);
    try {
        if (command == "convert") return convert(engine, in, out);
        if (command == "open") return time_open(engine, in, out, rounds > 0 ? rounds : 21);
        if (command == "seek") return time_seek(engine, in, out, rounds > 0 ? rounds : 200);
        return usage();
    } catch (const Failure& failure) {
        std::fprintf(stderr, "engine_bench %s: %s\n", command.c_str(), failure.what.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "engine_bench %s: the engine library: %s\n", command.c_str(),
                     error.what());
    }
    return 1;
}
