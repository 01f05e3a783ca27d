// Times the recursive MP3 search against `find DIR -iname '*.mp3'` on the same
// generated tree, warm cache, and prints the ratio (goal: 1.2 or less).
//
// Usage: search_bench [rounds]
// The tree (5,000 directories, 50,000 files, a fifth of them MP3 in mixed
// case) is built in a temporary directory and removed at the end.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "search/get_all_files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each top directory gets 99 subdirectories, and every directory gets ten files, so the tree holds
// 5,000 × 10 = 50,000 files.
constexpr int kTopDirectories = 50;
constexpr int kSubdirectories = 99;  // 50 + 50 * 99 = 5,000 directories
constexpr int kFilesPerDirectory = 10;

void build_tree(const fs::path& root) {
    // Three of these names end in .mp3 in some letter case: track.mp3, Track.MP3 and b.Mp3. A full
    // match over 5,000 directories is therefore 15,000 files. a.mp3.bak does not match.
    const char* names[kFilesPerDirectory] = {"track.mp3", "Track.MP3", "cover.jpg",    "notes.txt",
                                             "a.mp3.bak", "b.Mp3",     "playlist.m3u", "c.wav",
                                             "d.flac",    "e.ogg"};
    // Creates the directory and any missing parents. Each std::ofstream temporary creates an empty
    // file and closes it at once. The running number n keeps names unique, for example
    // "7-track.mp3".
    auto fill = [&](const fs::path& dir, int n) {
        fs::create_directories(dir);
        for (int f = 0; f < kFilesPerDirectory; ++f) {
            std::ofstream(dir / (std::to_string(n) + "-" + names[f]));
        }
    };
    // n numbers directories in creation order: artist0 is 0, its albums are 1 to 99, and artist1
    // is 100.
    int n = 0;
    for (int top = 0; top < kTopDirectories; ++top) {
        const fs::path top_dir = root / ("artist" + std::to_string(top));
        fill(top_dir, n++);
        for (int sub = 0; sub < kSubdirectories; ++sub) {
            fill(top_dir / ("album" + std::to_string(sub)), n++);
        }
    }
}

struct Run {
    double seconds;
    std::size_t found;
};

Run run_search(const fs::path& root) {
    using namespace tunebrix;
    // Overwrites TUNEBRIX_DRIVES on every run (third argument 1) before the search starts from
    // M:\.
    setenv("TUNEBRIX_DRIVES", ("M=" + root.string()).c_str(), 1);
    search::SearchState state;
    VariantBool cancel = VariantBool::False;
    std::vector<WideString> roots;
    int passes = 0;
    search::SearchContext context{state, cancel, roots, [&passes] { ++passes; }};
    WideString start = u"M:\\";
    const auto begin = Clock::now();
    // Only the GetAllFiles call is timed, and the count comes from the returned collection.
    const CollectionRef found = search::GetAllFiles(context, start);
    const std::chrono::duration<double> took = Clock::now() - begin;
    return {took.count(), static_cast<std::size_t>(found->Count())};
}

Run run_find(const fs::path& root) {
    const std::string command = "find '" + root.string() + "' -iname '*.mp3'";
    // The clock starts before popen, so starting the shell and find, and reading every line, all
    // count.
    const auto begin = Clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    // A failed popen reports zero seconds and zero files.
    if (pipe == nullptr) return {0, 0};
    std::vector<std::string> lines;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) lines.emplace_back(line);
    pclose(pipe);
    const std::chrono::duration<double> took = Clock::now() - begin;
    return {took.count(), lines.size()};
}

// Takes a copy because it sorts. With 11 rounds it returns sorted element 5; with an even count it
// returns the upper middle.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument makes atoi return 0, which is raised to 1.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    std::string pattern = (fs::temp_directory_path() / "tunebrix-search-bench-XXXXXX").string();
    // mkdtemp replaces XXXXXX in the string's own buffer, so pattern then holds the created path.
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path root = pattern;
    build_tree(root);

    // Warm the cache with one run of each, then alternate.
    const Run ours_warm = run_search(root);
    // The found counts are taken from these warm-up runs only.
    const Run find_warm = run_find(root);
    std::vector<double> ours, reference;
    // Alternating the two searches keeps them under the same cache conditions.
    for (int i = 0; i < rounds; ++i) {
        ours.push_back(run_search(root).seconds);
        reference.push_back(run_find(root).seconds);
    }
    fs::remove_all(root);

    const double ours_median = median(ours), find_median = median(reference);
    std::printf("tree: %d directories, %d files; found: ours %zu, find %zu\n",
                kTopDirectories * (1 + kSubdirectories),
                kTopDirectories * (1 + kSubdirectories) * kFilesPerDirectory, ours_warm.found,
                find_warm.found);
    const double ours_best = *std::min_element(ours.begin(), ours.end());
    const double find_best = *std::min_element(reference.begin(), reference.end());
    // For example, 60 ms against 50 ms gives a ratio of 1.20, which is just within the goal.
    std::printf("median of %d: ours %.1f ms, find %.1f ms, ratio %.2f (goal <= 1.20)\n", rounds,
                ours_median * 1e3, find_median * 1e3, ours_median / find_median);
    std::printf("best of %d:   ours %.1f ms, find %.1f ms, ratio %.2f\n", rounds, ours_best * 1e3,
                find_best * 1e3, ours_best / find_best);
    // The exit status depends only on whether the counts agree, not on the ratio.
    return ours_warm.found == find_warm.found ? 0 : 2;
}
