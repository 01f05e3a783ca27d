// Which WAV file each MP3 of a batch becomes: name.mp3 -> DIR/name.wav.
#pragma once

#include <string>
#include <vector>

namespace tunebrix::cli {

struct BatchItem {
    std::string mp3;  // absolute host path
    std::string wav;  // absolute host path in the batch's directory
};

// The WAV of each file (absolute paths, in the order given): its name with
// the extension replaced by ".wav", in `dir`. UsageError when two files would
// give the same WAV (the same name in two folders, or a file given twice):
// one would overwrite the other, so nothing is converted.
std::vector<BatchItem> plan_batch(const std::vector<std::string>& files, const std::string& dir);

}  // namespace tunebrix::cli
