/*
 * Turns the batch's MP3 paths into pairs of absolute MP3 and WAV paths, then refuses the whole
 * batch when two pairs share a WAV path. Every pair is built first, in the order given, and
 * checked only after that. The map can then point into the finished vector, because nothing is
 * added to it during the check.
 */
#include "hosts/cli/batch/batch_plan.h"

#include <filesystem>
#include <map>

#include "hosts/cli/command_line.h"
#include "hosts/cli/failure.h"
#include "tunebrix/wide_string.h"

namespace tunebrix::cli {

std::vector<BatchItem> plan_batch(const std::vector<std::string>& files, const std::string& dir) {
    const std::filesystem::path into = absolute_path(dir);
    std::vector<BatchItem> items;
    // Keyed by WAV path; the value points at the mp3 of the first item that claimed that WAV.
    std::map<std::string, const std::string*> first_for_wav;
    items.reserve(files.size());
    for (const std::string& file : files) {
        BatchItem item{absolute_path(file), {}};
        const std::filesystem::path name = std::filesystem::path(item.mp3).filename();
        // replace_extension swaps only the last extension: "a.b.mp3" becomes DIR/a.b.wav, and a
        // name with no extension still gets ".wav".
        item.wav = (into / name).replace_extension(".wav").string();
        items.push_back(std::move(item));
    }
    for (const BatchItem& item : items) {
        const auto [at, added] = first_for_wav.emplace(item.wav, &item.mp3);
        if (added) continue;
        const std::string wav = printable_file_name(item.wav);
        // The same MP3 path twice: paths are absolute and lexically normal, so "x.mp3" and
        // "./x.mp3" both end here.
        if (*at->second == item.mp3) {
            throw UsageError(printable_file_name(item.mp3) + " is given twice");
        }
        throw UsageError(printable_file_name(*at->second) + " and " +
                         printable_file_name(item.mp3) + " would both be written to " + wav +
                         "; convert them in separate batches");
    }
    return items;
}

}  // namespace tunebrix::cli
