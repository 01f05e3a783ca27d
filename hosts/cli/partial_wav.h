// What a conversion left in its WAV file, read back from the header the
// engine keeps counting the whole frames that reached the disk.
#pragma once

#include <optional>
#include <string>

namespace tunebrix::cli {

// The seconds of audio the header of `wav` counts; nullopt when there is no
// file or no whole header.
std::optional<double> wav_seconds(const std::string& wav);

// What a failed or stopped conversion left: "the partial file was kept (N s
// of audio)", or "the partial file was removed" when the engine removed a file
// that held no audio.
std::string what_was_left(const std::string& wav);

}  // namespace tunebrix::cli
