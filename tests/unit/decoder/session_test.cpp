// Sessions: players of their own beside the default one. Two sessions
// converting at once on two threads write the same WAVs as one player alone,
// and neither sees the other's file, mode or position, nor the default
// player's; a session that goes leaves the others working.
#include <memory>
#include <thread>

#include "tests/unit/decoder/engine_test_support.h"

namespace tunebrix::engine_test {
namespace {

struct SessionDeleter {
    void operator()(TunebrixSession* session) const { SessionDestroy(session); }
};
using Session = std::unique_ptr<TunebrixSession, SessionDeleter>;

// Converts `mp3` whole into `wav` on `session` and waits for the end; the
// samples, or nothing when a step failed.
std::optional<Wav> convert(TunebrixSession* session, const std::string& mp3,
                           const std::string& wav) {
    int16_t flag = -1;
    if (SessionOpen(session, mp3.c_str()) == 0) return std::nullopt;
    if (SessionSetOutputDevice(session, 2, wav.c_str()) == 0) return std::nullopt;
    if (SessionPlay(session, 0, 0, &flag) != 0) return std::nullopt;
    const int32_t mode =
        wait_while_mode_of([&] { return SessionGetPlayerMode(session); }, 3, 20s);
    if (mode != 2 || low_byte(flag) != 1) return std::nullopt;
    if (SessionClose(session) == 0) return std::nullopt;
    return read_wav(wav);
}

class Sessions : public EngineTest {};

TEST_F(Sessions, TwoConvertingAtOnceOnTwoThreadsWriteWhatOneAloneWrites) {
    const std::string files[] = {media("vbr.mp3"), media("noise_mpeg2.mp3")};
    Session alone(SessionCreate());
    ASSERT_NE(alone, nullptr);
    std::optional<Wav> expected[2];
    for (int i = 0; i < 2; ++i) {
        expected[i] = convert(alone.get(), files[i], out("alone" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(expected[i]) << files[i];
    }

    for (int round = 0; round < 3; ++round) {
        Session first(SessionCreate()), second(SessionCreate());
        std::optional<Wav> got[2];
        std::thread other([&] { got[1] = convert(second.get(), files[1], out("b.wav")); });
        got[0] = convert(first.get(), files[0], out("a.wav"));
        other.join();
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(got[i]) << "round " << round << ", session " << i;
            EXPECT_EQ(got[i]->samples, expected[i]->samples) << "round " << round << ", " << i;
            EXPECT_EQ(got[i]->rate, expected[i]->rate);
        }
    }
}

TEST_F(Sessions, SeeNothingOfEachOtherNorOfTheDefaultPlayer) {
    Session a(SessionCreate()), b(SessionCreate());
    ASSERT_NE(SessionOpen(a.get(), media("cbr128.mp3").c_str()), 0);
    EXPECT_EQ(SessionGetPlayerMode(a.get()), 1);
    EXPECT_EQ(SessionGetPlayerMode(b.get()), 0);
    EXPECT_EQ(SessionGetLength(b.get()), -1);
    EXPECT_EQ(GetPlayerMode(), 0) << "the default player, made by the fixture";

    ASSERT_NE(SessionOpen(b.get(), media("mpeg2.mp3").c_str()), 0);
    EXPECT_EQ(SessionGetFrequency(a.get()), 44100);
    EXPECT_EQ(SessionGetFrequency(b.get()), 22050);

    // One goes; the other plays on as before.
    b.reset();
    int16_t flag = -1;
    ASSERT_NE(SessionSetOutputDevice(a.get(), 2, out("a.wav").c_str()), 0);
    ASSERT_EQ(SessionPlay(a.get(), 0, 0, &flag), 0);
    EXPECT_NE(SessionStop(a.get()), 0);
    EXPECT_NE(SessionClose(a.get()), 0);
    EXPECT_EQ(SessionGetPlayerMode(a.get()), 0);
}

// A null session answers as a missing player does, so that a binding without
// a session yet needs no case of its own.
TEST_F(Sessions, ANullSessionAnswersNoPlayer) {
    int16_t flag = -1;
    EXPECT_EQ(SessionGetPlayerMode(nullptr), -1);
    EXPECT_EQ(SessionGetLength(nullptr), -1);
    EXPECT_EQ(SessionOpen(nullptr, media("cbr128.mp3").c_str()), 0);
    EXPECT_EQ(SessionPlay(nullptr, 0, 0, &flag), 0);
    EXPECT_EQ(SessionStop(nullptr), 0);
    SessionDestroy(nullptr);
}

}  // namespace
}  // namespace tunebrix::engine_test
