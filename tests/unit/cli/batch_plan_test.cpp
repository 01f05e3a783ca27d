// Which WAV each MP3 of a batch becomes, and the batches refused because two
// files would write one WAV.
#include "hosts/cli/batch/batch_plan.h"

#include <gtest/gtest.h>

#include "hosts/cli/batch/batch_progress.h"
#include "hosts/cli/failure.h"

namespace tunebrix::cli {
namespace {

// Only the last extension is swapped, whatever its case: "three.tar.mp3" keeps ".tar",
// ".hidden.mp3" keeps its leading dot, a name without an extension gains ".wav", and "/out/./wav/"
// becomes "/out/wav/".
TEST(BatchPlanTest, EachFileGoesToItsNameInTheFolder) {
    const std::vector<BatchItem> items =
        plan_batch({"/music/a/One.mp3", "/music/b/two.MP3", "/music/c/three.tar.mp3",
                    "/music/d/no-extension", "/music/e/.hidden.mp3"},
                   "/out/./wav/");
    std::vector<std::string> wavs;
    for (const BatchItem& item : items) wavs.push_back(item.wav);
    EXPECT_EQ(wavs, (std::vector<std::string>{"/out/wav/One.wav", "/out/wav/two.wav",
                                              "/out/wav/three.tar.wav", "/out/wav/no-extension.wav",
                                              "/out/wav/.hidden.wav"}));
    // The MP3 side keeps the path exactly as it was given, upper-case extension included.
    EXPECT_EQ(items[1].mp3, "/music/b/two.MP3");
}

struct ClashCase {
    std::vector<std::string> files;
    std::string message;
};

class BatchClashTest : public testing::TestWithParam<ClashCase> {};

TEST_P(BatchClashTest, IsRefusedNamingBoth) {
    try {
        plan_batch(GetParam().files, "/out");
        FAIL() << "no usage error";
    } catch (const UsageError& e) {
        EXPECT_EQ(e.what(), GetParam().message);
    }
}

// "x.MP3" clashes with "x.mp3" because the extension's case is dropped, while "/a/../a/x.mp3"
// resolves to the same file and is reported as given twice.
INSTANTIATE_TEST_SUITE_P(
    Files, BatchClashTest,
    testing::Values(
        ClashCase{{"/a/x.mp3", "/b/y.mp3", "/c/x.mp3"},
                  "/a/x.mp3 and /c/x.mp3 would both be written to /out/x.wav; convert them in "
                  "separate batches"},
        ClashCase{{"/a/x.mp3", "/a/x.MP3"},
                  "/a/x.mp3 and /a/x.MP3 would both be written to /out/x.wav; convert them in "
                  "separate batches"},
        ClashCase{{"/a/x.mp3", "/a/../a/x.mp3"}, "/a/x.mp3 is given twice"}));

// Seconds are cut, not rounded, so 59999 ms shows 0:59; from an hour on the hours lead, so 3723000
// ms (1 h 2 min 3 s) shows 1:02:03.
TEST(AudioTimeTest, MinutesThenHours) {
    EXPECT_EQ(audio_time(0), "0:00");
    EXPECT_EQ(audio_time(59'999), "0:59");
    EXPECT_EQ(audio_time(605'000), "10:05");
    EXPECT_EQ(audio_time(3'723'000), "1:02:03");
}

}  // namespace
}  // namespace tunebrix::cli
