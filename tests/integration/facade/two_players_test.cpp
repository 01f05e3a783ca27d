// Several tunebrix::Player objects in one process: each has a player of its
// own in the engine, so that two converting at once write the WAVs mpg123
// decodes, one's position is not the other's, and either goes on working
// after the other is destroyed; also with one player per thread.
#include <gtest/gtest.h>
#include <tunebrix/player.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "scoped_system_directory.h"

namespace tunebrix {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The bytes of a WAV file after its 44-byte header (ours and mpg123's both
// write the plain form).
std::string Samples(const fs::path& wav) {
    std::ifstream in(wav, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.size() < 44 ? std::string() : bytes.substr(44);
}

// The same samples; a failure names the sizes, not the bytes.
::testing::AssertionResult SameSamples(const fs::path& wav, const fs::path& reference) {
    const std::string got = Samples(wav), expected = Samples(reference);
    if (!expected.empty() && got == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << wav.filename() << " holds " << got.size() << " bytes of samples, "
           << reference.filename() << " " << expected.size() << " (or they differ)";
}

class TwoPlayersTest : public ::testing::Test {
  protected:
    TwoPlayersTest() {
        // Two files of different rates and lengths, so that a mix-up shows.
        made_ = Make("a", "sox -n -r 44100 -c 2 {wav} synth 7 sine 440 sine 660 vol 0.5", "-V 2") &&
                Make("b", "sox -n -r 22050 -c 1 {wav} synth 5 sine 330 vol 0.5", "-b 64");
    }
    void SetUp() override { ASSERT_TRUE(made_) << "sox, lame or mpg123 could not make the files"; }

    // name.mp3 from a sox command, and mpg123's decode of it as name.ref.wav.
    bool Make(const std::string& name, std::string sox, const std::string& lame) {
        const std::string wav = (dir_ / (name + ".src.wav")).string();
        sox.replace(sox.find("{wav}"), 5, "'" + wav + "'");
        const std::string mp3 = (dir_ / (name + ".mp3")).string();
        const std::string command = sox + " && lame --quiet " + lame + " '" + wav + "' '" + mp3 +
                                    "' && mpg123 -q -w '" + (dir_ / (name + ".ref.wav")).string() +
                                    "' '" + mp3 + "'";
        return std::system(command.c_str()) == 0;
    }

    testing_support::ScopedSystemDirectory system_directory_;
    const fs::path& dir_ = system_directory_.path();
    bool made_ = false;
};

TEST_F(TwoPlayersTest, TwoConvertingAtOnceWriteWhatMpg123Decodes) {
    auto a = std::make_unique<Player>();
    Player b;
    a->open(dir_ / "a.mp3");
    b.open(dir_ / "b.mp3");
    EXPECT_EQ(a->frequency(), 44100);
    EXPECT_EQ(b.frequency(), 22050);
    a->output_to_wav(dir_ / "a.wav");
    b.output_to_wav(dir_ / "b.wav");
    a->play();
    b.play();
    ASSERT_TRUE(a->wait_until_ended(20s));
    ASSERT_TRUE(b.wait_until_ended(20s));
    EXPECT_TRUE(SameSamples(dir_ / "a.wav", dir_ / "a.ref.wav"));
    EXPECT_TRUE(SameSamples(dir_ / "b.wav", dir_ / "b.ref.wav"));

    // One goes; the other opens, plays and closes as before.
    a.reset();
    b.open(dir_ / "a.mp3");
    b.output_to_wav(dir_ / "again.wav");
    b.play();
    ASSERT_TRUE(b.wait_until_ended(20s));
    EXPECT_TRUE(SameSamples(dir_ / "again.wav", dir_ / "a.ref.wav"));
    b.close();
}

TEST_F(TwoPlayersTest, OnePlayerPerThread) {
    for (int round = 0; round < 3; ++round) {
        std::string failures[2];
        const auto convert = [&](int i, const std::string& name) {
            try {
                Player player;
                player.open(dir_ / (name + ".mp3"));
                player.output_to_wav(dir_ / (name + ".out.wav"));
                player.play();
                if (!player.wait_until_ended(20s)) failures[i] = name + ": no end";
            } catch (const Error& error) {
                failures[i] = name + ": " + std::to_string(error.code()) + " " + error.what();
            }
        };
        std::thread other(convert, 1, "b");
        convert(0, "a");
        other.join();
        EXPECT_EQ(failures[0], "") << "round " << round;
        EXPECT_EQ(failures[1], "") << "round " << round;
        EXPECT_TRUE(SameSamples(dir_ / "a.out.wav", dir_ / "a.ref.wav")) << "round " << round;
        EXPECT_TRUE(SameSamples(dir_ / "b.out.wav", dir_ / "b.ref.wav")) << "round " << round;
    }
}

}  // namespace
}  // namespace tunebrix
