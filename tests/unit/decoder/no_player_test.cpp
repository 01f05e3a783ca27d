// Without a player every function answers "no player" and nothing breaks.
#include <functional>

#include "tests/unit/decoder/engine_test_support.h"

namespace tunebrix::engine_test {
namespace {

// One engine function to call with no player, and the answer it must give: 0 from the actions, -1
// from the queries.
struct Call {
    const char* name;
    std::function<int32_t()> call;
    int32_t answer;
};

std::vector<Call> all_calls() {
    // Static, so that the Play lambda can name it without a capture and the pointer outlives
    // all_calls.
    static int16_t flag = -1;
    const std::string file = media("cbr128.mp3");
    return {
        {"Open", [file] { return open_file(file); }, 0},
        {"Play", [] { return Play(0, 0, &flag); }, 0},
        {"Stop", [] { return Stop(); }, 0},
        {"Pause0", [] { return Pause(0); }, 0},
        {"Pause1", [] { return Pause(1); }, 0},
        {"Close", [] { return Close(); }, 0},
        {"Seek", [] { return Seek(0); }, 0},
        {"Seekable", [] { return Seekable(); }, -1},
        {"GetLength", [] { return GetLength(); }, -1},
        {"GetCurrentPos", [] { return GetCurrentPos(); }, -1},
        {"GetFrequency", [] { return GetFrequency(); }, -1},
        {"GetBitrate", [] { return GetBitrate(); }, -1},
        {"GetLayer", [] { return GetLayer(); }, -1},
        {"GetStereoMode", [] { return GetStereoMode(); }, -1},
        {"GetPlayerMode", [] { return GetPlayerMode(); }, -1},
        {"GetEndError", [] { return GetEndError(); }, -1},
        {"SetPriority", [] { return SetPriority(0); }, 0},
        {"SetOutputDevice", [] { return SetOutputDevice(2, "/tmp/never.wav"); }, 0},
        {"deinit", [] { return deinit(); }, 0},
    };
}

// Each call must give its answer and leave the mode at -1, so no function, Open included, creates
// a player.
void expect_no_player_answers() {
    for (const Call& c : all_calls()) {
        EXPECT_EQ(c.call(), c.answer) << c.name;
        EXPECT_EQ(GetPlayerMode(), -1) << "after " << c.name;
    }
}

TEST(NoPlayer, EveryFunctionAnswersNoPlayerBeforeInit) {
    expect_no_player_answers();
}

// deinit with a file still open must leave the same state as never having called init.
TEST(NoPlayer, EveryFunctionAnswersNoPlayerAfterDeinit) {
    ASSERT_NE(init(), 0);
    ASSERT_NE(open_file(media("cbr128.mp3")), 0);
    ASSERT_NE(deinit(), 0);
    expect_no_player_answers();
}

// A second init while a player exists answers 0, as does a second deinit; a fresh player reports
// mode 0.
TEST(NoPlayer, OnePlayerPerProcess) {
    EXPECT_NE(init(), 0);
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(GetPlayerMode(), 0);
    EXPECT_NE(deinit(), 0);
    EXPECT_EQ(deinit(), 0);
    EXPECT_NE(init(), 0) << "a player can be created again after deinit";
    EXPECT_NE(deinit(), 0);
}

}  // namespace
}  // namespace tunebrix::engine_test
