/*
 * Helpers that drive and watch a PulseAudio server from outside the mixer code. run_command runs a
 * shell command such as pactl or parec and returns its standard output, and the pactl helpers
 * parse that text into raw channel volumes and sink input indexes. own_sink_input finds this
 * process's stream by its process id property, and sink_input_volumes reads one stream's volume
 * line. TonePlayer plays a 440 Hz stereo sine from a background thread on its own playback stream,
 * and record_monitor measures each channel's RMS level on the null sink's monitor.
 */
#include "tests/integration/mixer/sound_check.h"

#include <pulse/simple.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <stdexcept>
#include <utility>

namespace tunebrix::testing {
namespace {

constexpr std::uint32_t kRate = 44100;
constexpr double kTwoPi = 6.283185307179586;

}  // namespace

std::string run_command(const std::string& command) {
    // Only standard output is captured, and pclose's exit status is dropped, so a command that
    // fails shows up only as empty or partial text; it throws only when popen itself fails.
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    pclose(pipe);
    return output;
}

namespace {

// The raw values of a "Volume:" line: "front-left: 32768 /  50% / ...".
std::vector<std::uint32_t> raw_volumes(const std::string& line) {
    std::vector<std::uint32_t> volumes;
    // Takes each number lying between a colon and a slash: "front-left: 32768 /  50% / -18.06 dB,
    // front-right: 32768 / ..." gives {32768, 32768}. The percent and dB fields follow a slash,
    // not a colon, so they are skipped.
    static const std::regex value(R"(:\s*(\d+)\s*/)");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), value);
         it != std::sregex_iterator(); ++it) {
        volumes.push_back(static_cast<std::uint32_t>(std::stoul((*it)[1])));
    }
    return volumes;
}

// `pactl list sink-inputs` cut into one block of text per sink input.
std::vector<std::pair<std::uint32_t, std::string>> sink_inputs() {
    const std::string output = run_command("pactl list sink-inputs");
    static const std::regex header(R"(Sink Input #(\d+))");
    std::vector<std::pair<std::uint32_t, std::string>> blocks;
    auto it = std::sregex_iterator(output.begin(), output.end(), header);
    for (; it != std::sregex_iterator(); ++it) {
        // A block runs from the end of its header to the next "Sink Input #", or to the end of the
        // output when to is npos, since substr then takes the rest.
        const std::size_t from = static_cast<std::size_t>(it->position()) + it->length();
        std::size_t to = output.find("Sink Input #", from);
        blocks.emplace_back(static_cast<std::uint32_t>(std::stoul((*it)[1])),
                            output.substr(from, to == std::string::npos ? to : to - from));
    }
    return blocks;
}

}  // namespace

std::vector<std::uint32_t> sink_volumes(const std::string& sink) {
    return raw_volumes(run_command("pactl get-sink-volume " + sink));
}

std::optional<std::uint32_t> own_sink_input() {
    // The closing quote is part of the match, so pid 123 does not match a block holding "1234".
    const std::string process = "application.process.id = \"" + std::to_string(getpid()) + "\"";
    for (const auto& [index, block] : sink_inputs()) {
        if (block.find(process) != std::string::npos) return index;
    }
    return std::nullopt;
}

std::vector<std::uint32_t> sink_input_volumes(std::uint32_t index) {
    for (const auto& [found, block] : sink_inputs()) {
        if (found != index) continue;
        // Only the first "\tVolume:" line is parsed, up to its newline, or to the end of the block
        // if it has none; a block without such a line gives an empty vector.
        const std::size_t line = block.find("\tVolume:");
        if (line == std::string::npos) break;
        return raw_volumes(block.substr(line, block.find('\n', line) - line));
    }
    return {};
}

TonePlayer::TonePlayer(float amplitude) : amplitude_(amplitude) {
    pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 2};
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    // 4410 frames of 4 bytes each (16-bit stereo) make 17640 bytes; the fields set to -1 leave
    // their sizes to the server.
    attributes.tlength = kRate / 10 * 4;  // 100 ms, so that changes are heard soon
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    int error = 0;
    stream_ = pa_simple_new(nullptr, "tunebrix mixer test", PA_STREAM_PLAYBACK, nullptr, "tone",
                            &format, nullptr, &attributes, &error);
    // Throwing here keeps the thread from ever starting on a null stream; the thread starts last
    // because play uses stream_.
    if (!stream_) throw std::runtime_error("cannot open a playback stream");
    thread_ = std::thread([this] { play(); });
}

TonePlayer::~TonePlayer() {
    // stop_ is checked only between writes, so join waits for at most one blocking write, and the
    // stream is freed only after the thread is done with it.
    stop_ = true;
    thread_.join();
    pa_simple_free(stream_);
}

void TonePlayer::play() {
    // 2 * 44100 / 50 = 1764 samples, or 882 stereo frames: 20 ms per write. n counts frames across
    // writes, so the sine's phase carries on from one buffer to the next.
    std::vector<std::int16_t> frames(2 * kRate / 50);
    std::uint64_t n = 0;
    while (!stop_) {
        // Read once per buffer, so set_amplitude takes effect with the next 20 ms buffer, behind
        // what the stream already holds.
        float amplitude = amplitude_;
        for (std::size_t i = 0; i < frames.size(); i += 2, ++n) {
            double sample = amplitude * 32767.0 * std::sin(kTwoPi * 440.0 * n / kRate);
            frames[i] = frames[i + 1] = static_cast<std::int16_t>(std::lround(sample));
        }
        if (pa_simple_write(stream_, frames.data(), frames.size() * sizeof frames[0], nullptr) <
            0) {
            // A failed write ends the thread without a word; the destructor's join still returns.
            return;
        }
    }
}

ChannelLevels record_monitor() {
    // A fixed amount, read to its end: parec loses what it holds when killed.
    constexpr std::size_t kBytes = kRate * 4 * 6 / 10;
    std::string raw =
        run_command(std::string("timeout 5 parec --latency-msec=20 -d ") + kNullSink +
                    ".monitor --format=s16le --channels=2 --rate=44100 --raw 2>/dev/null"
                    " | head -c " +
                    std::to_string(kBytes));
    std::size_t frames = raw.size() / 4;
    // 4410 frames (100 ms) are skipped; a capture of that many frames or fewer returns the levels
    // as constructed.
    const std::size_t skip = kRate / 10;  // what the server had buffered before
    ChannelLevels levels;
    if (frames <= skip) return levels;
    double left = 0, right = 0;
    for (std::size_t i = skip; i < frames; ++i) {
        std::int16_t l, r;
        // The bytes are copied out, not cast, so no unaligned 16-bit read is made.
        std::memcpy(&l, raw.data() + 4 * i, 2);
        std::memcpy(&r, raw.data() + 4 * i + 2, 2);
        left += static_cast<double>(l) * l;
        right += static_cast<double>(r) * r;
    }
    // Each RMS covers only the frames after the skipped ones.
    levels.left_rms = std::sqrt(left / (frames - skip));
    levels.right_rms = std::sqrt(right / (frames - skip));
    return levels;
}

}  // namespace tunebrix::testing
