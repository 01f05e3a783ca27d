// tunebrix::Player against the real control, engine and private sound
// server, through the exported library only.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <tunebrix/player.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "scoped_system_directory.h"

namespace tunebrix {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A private system directory (where the control deploys its engine) and a
// 1.5-second stereo tone made by sox and lame in it.
class FacadePlayerTest : public ::testing::Test {
  protected:
    FacadePlayerTest() {
        mp3_ = dir_ / "tone.mp3";
        const std::string make = "sox -n -r 44100 -c 2 '" + (dir_ / "tone.wav").string() +
                                 "' synth 1.5 sine 440 vol 0.5 && lame --quiet -b 128 '" +
                                 (dir_ / "tone.wav").string() + "' '" + mp3_.string() + "'";
        made_ = std::system(make.c_str()) == 0;
    }
    void SetUp() override { ASSERT_TRUE(made_) << "sox and lame could not make the file"; }

    testing_support::ScopedSystemDirectory system_directory_;
    const fs::path& dir_ = system_directory_.path();
    fs::path mp3_;
    bool made_ = false;
};

// The bytes of the WAV's data after its 44-byte header.
std::uintmax_t DataBytes(const fs::path& wav) {
    return fs::file_size(wav) - 44;
}

TEST_F(FacadePlayerTest, ConvertsAWholeFileAndTellsItsEndOnce) {
    Player player;
    player.open(mp3_);
    EXPECT_EQ(player.frequency(), 44100);
    EXPECT_EQ(player.layer(), 3);
    EXPECT_NEAR(player.length().count(), 1500, 30);
    int finished = 0;
    player.on_play_finished([&] { ++finished; });
    player.output_to_wav(dir_ / "out.wav");
    player.play();
    ASSERT_TRUE(player.wait_until_ended(10s));
    EXPECT_EQ(finished, 1);
    // 16-bit stereo at 44.1 kHz: 176.4 bytes a millisecond.
    EXPECT_NEAR(static_cast<double>(DataBytes(dir_ / "out.wav")),
                176.4 * static_cast<double>(player.length().count()), 176.4 * 30);
    player.run_for(800ms);
    EXPECT_EQ(finished, 1);
}

// A range shorter than the control's poll ends before any poll sees it play:
// the player still tells its end, and the next file opens.
TEST_F(FacadePlayerTest, APlayThatEndsBetweenTwoPollsEndsToo) {
    Player player;
    player.open(mp3_);
    int finished = 0;
    player.on_play_finished([&] { ++finished; });
    player.output_to_wav(dir_ / "short.wav");
    player.set_range(100ms, 140ms);
    EXPECT_EQ(player.range_start(), 100ms);
    EXPECT_EQ(player.range_stop(), 140ms);
    player.play();
    ASSERT_TRUE(player.wait_until_ended(5s));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(DataBytes(dir_ / "short.wav"), 40u * 176u + 16u);
    player.open(mp3_);
    player.output_to_wav(dir_ / "again.wav");
    player.play();
    EXPECT_TRUE(player.wait_until_ended(5s));
    EXPECT_EQ(finished, 2);
}

TEST_F(FacadePlayerTest, PlaysToTheSoundServer) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "needs the private sound server";
    Player player;
    player.open(mp3_);
    std::vector<PlayMode> modes;
    player.on_mode_changed([&](PlayMode mode) { modes.push_back(mode); });
    player.set_range(1ms, 600ms);
    player.play();
    player.run_for(400ms);
    EXPECT_EQ(player.mode(), PlayMode::playing);
    EXPECT_EQ(modes, std::vector<PlayMode>{PlayMode::playing});
    // The position moves once the server takes the stream, which a loaded
    // machine (or a sanitizer) can hold back for a while.
    for (int i = 0; i < 60 && player.position() == 0ms && player.mode() == PlayMode::playing; ++i)
        player.run_for(50ms);
    EXPECT_GT(player.position(), 0ms);
    ASSERT_TRUE(player.wait_until_ended(10s));
    EXPECT_GE(player.position(), 0ms);
}

// A queue of three copies of the tone into one WAV: each queued file is told
// as it starts, the wait lasts to the end of the last one, and the WAV holds
// the three joined.
TEST_F(FacadePlayerTest, QueuedFilesFollowInOneWavAndAreToldAsTheyStart) {
    for (const char* copy : {"two.mp3", "three.mp3"}) fs::copy_file(mp3_, dir_ / copy);
    fs::current_path(dir_);
    Player player;
    EXPECT_FALSE(player.queue("two.mp3")) << "no file open";
    player.open(mp3_);
    std::vector<fs::path> started;
    int finished = 0;
    player.on_track_changed([&](const fs::path& file) { started.push_back(file); });
    player.on_play_finished([&] { ++finished; });
    player.output_to_wav(dir_ / "out.wav");
    EXPECT_FALSE(player.queue("missing.mp3"));
    ASSERT_TRUE(player.queue("two.mp3"));
    ASSERT_TRUE(player.queue(dir_ / "three.mp3"));
    player.play();
    ASSERT_TRUE(player.wait_until_ended(20s));
    EXPECT_EQ(finished, 1) << "one end, after the last file";
    EXPECT_EQ(started, (std::vector<fs::path>{dir_ / "two.mp3", dir_ / "three.mp3"}));
    // 16-bit stereo at 44.1 kHz: 176.4 bytes a millisecond.
    EXPECT_NEAR(static_cast<double>(DataBytes(dir_ / "out.wav")),
                3 * 176.4 * static_cast<double>(player.length().count()), 176.4 * 30);
}

TEST_F(FacadePlayerTest, WaitingWithNothingPlayingReturnsAtOnce) {
    Player player;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(player.wait_until_ended(10s));
    player.open(mp3_);
    EXPECT_FALSE(player.wait_until_ended(10s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(FacadePlayerTest, FailuresThrowTheControlsCodeAndText) {
    Player player;
    struct Case {
        const char* what;
        std::function<void()> call;
        std::int32_t code;
    };
    std::ofstream(dir_ / "noise.mp3") << std::string(4000, 'x');
    const std::vector<Case> cases = {
        {"a file that is not there", [&] { player.open(dir_ / "missing.mp3"); }, 22001},
        {"a file that is no MP3", [&] { player.open(dir_ / "noise.mp3"); }, 22001},
        {"an unknown member", [&] { player.member_id("NoSuchMember"); }, 438},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), c.code) << c.what;
            EXPECT_STRNE(error.what(), "") << c.what;
        }
    }
    // The player goes on after a failure.
    player.open(mp3_);
    EXPECT_EQ(player.frequency(), 44100);
}

// A play whose WAV file cannot be written: refused at once when the file is
// the MP3 itself; failing on the way (the file may not grow past 64 KiB here)
// ends it with the control's 22003 from wait_until_ended, never as a success.
TEST_F(FacadePlayerTest, AFailedConversionThrowsInsteadOfEnding) {
    Player player;
    player.open(mp3_);
    player.output_to_wav(mp3_);
    try {
        player.play();
        ADD_FAILURE() << "the MP3 was taken as its own WAV file";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), 22003);
        EXPECT_STREQ(error.what(), "Can not play MP3 file");
    }
    EXPECT_GT(fs::file_size(mp3_), 20000u) << "the MP3 is untouched";

    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    const sighandler_t previous_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous;
    limit.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    player.output_to_wav(dir_ / "cut.wav");
    player.play();
    try {
        player.wait_until_ended(10s);
        ADD_FAILURE() << "a conversion that could not be written ended as a success";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), 22003);
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previous_handler);
    EXPECT_LE(fs::file_size(dir_ / "cut.wav"), 64u * 1024);
}

TEST_F(FacadePlayerTest, WritesReadsAndDeletesTags) {
    Player player;
    player.write_tag(mp3_, Tag{"Evening", "Quartet", "Pieces", "2024", "née à Zürich"});
    player.open(mp3_);
    EXPECT_TRUE(player.has_tag());
    const Tag tag = player.tag();
    EXPECT_EQ(tag.title, "Evening");
    EXPECT_EQ(tag.artist, "Quartet");
    EXPECT_EQ(tag.album, "Pieces");
    EXPECT_EQ(tag.year, "2024");
    EXPECT_EQ(tag.comment, "née à Zürich");
    player.close();
    // The tag stays, blanked.
    player.delete_tag(mp3_);
    player.open(mp3_);
    EXPECT_EQ(player.tag().title.find("Evening"), std::string::npos);
    EXPECT_EQ(player.tag().comment.find("Zürich"), std::string::npos);
}

TEST_F(FacadePlayerTest, FindsFilesAndTakesRelativePathsFromWhereItWasMade) {
    fs::create_directories(dir_ / "music" / "inner");
    fs::copy_file(mp3_, dir_ / "music" / "inner" / "b.mp3");
    fs::copy_file(mp3_, dir_ / "music" / "a.mp3");
    fs::current_path(dir_);
    Player player;
    std::vector<fs::path> found = player.find_files("music");
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], dir_ / "music" / "a.mp3");
    EXPECT_EQ(found[1], dir_ / "music" / "inner" / "b.mp3");
    player.open("tone.mp3");
    EXPECT_EQ(player.frequency(), 44100);
}

TEST_F(FacadePlayerTest, ReachesTheFullInterfaceEarlyAndLateBound) {
    Player player;
    player.open(mp3_);
    EXPECT_EQ(player.control().get_MP3GetFrequency(), 44100);
    std::vector<Variant> none;
    EXPECT_EQ(player.invoke("MP3GetLength", CallKind::property_get, none).to_i4(),
              player.length().count());
    std::vector<Variant> start{Variant(std::int32_t{250})};
    player.invoke(player.member_id("MP3PlayStartPosition"), CallKind::property_put, start);
    EXPECT_EQ(player.range_start(), 250ms);
    // By-reference arguments come back changed: the control clamps volumes.
    std::vector<Variant> volumes{Variant(std::int16_t{150}), Variant(std::int16_t{-5})};
    player.invoke("MP3SetWaveVolume", CallKind::method, volumes);
    EXPECT_EQ(volumes[0].to_i2(), 100);
    EXPECT_EQ(volumes[1].to_i2(), 0);
}

// Each sentence of the header about the facts and the tag, as it stands.
TEST_F(FacadePlayerTest, FactsAndTagAreWhatTheHeaderSays) {
    Player player;
    player.open(mp3_);
    EXPECT_EQ(player.bitrate(), 128);  // kilobits, not bits
    const std::string mode = player.stereo_mode();
    EXPECT_TRUE(mode == "Stereo" || mode == "Joint Stereo" || mode == "Dual Channel" ||
                mode == "Mono")
        << mode;
    // No tag: every field empty, not the control's placeholder.
    EXPECT_FALSE(player.has_tag());
    const Tag none = player.tag();
    for (const std::string* field :
         {&none.title, &none.artist, &none.album, &none.year, &none.comment}) {
        EXPECT_EQ(*field, "");
    }
    player.close();

    // A tag padded with NUL bytes, as most taggers write it, and one field
    // left empty: trimmed text, and an empty field.
    std::string tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, 4, "Sine");
    tag.replace(33, 6, "Studio");
    tag.replace(93, 4, "1999");
    tag[127] = static_cast<char>(255);
    std::ofstream(mp3_, std::ios::binary | std::ios::app) << tag;
    player.open(mp3_);
    ASSERT_TRUE(player.has_tag());
    const Tag read = player.tag();
    EXPECT_EQ(read.title, "Sine");
    EXPECT_EQ(read.artist, "Studio");
    EXPECT_EQ(read.album, "");
    EXPECT_EQ(read.year, "1999");
    EXPECT_EQ(read.comment, "");
}

// The wave volume reads back on the scale it was set in.
TEST_F(FacadePlayerTest, WaveVolumeReadsBackWhatWasSet) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "needs the private sound server";
    Player player;
    const std::pair<std::int32_t, std::int32_t> settings[] = {
        {30, 70}, {100, 100}, {0, 1}, {55, 54}, {150, -5}};
    for (const auto& [left, right] : settings) {
        player.set_wave_volume(left, right);
        EXPECT_EQ(player.wave_volume_left(), std::clamp(left, 0, 100)) << left << "/" << right;
        EXPECT_EQ(player.wave_volume_right(), std::clamp(right, 0, 100)) << left << "/" << right;
    }
    // The server gives this volume to the program's next stream: full again,
    // for the tests that listen to what plays.
    player.set_wave_volume(100, 100);
}

// The transport as the header documents it: the mode follows each call at
// once, pause() only pauses and play() resumes, a file opens while another
// plays, and the calls that find nothing to act on.
TEST_F(FacadePlayerTest, TransportKeepsItsDocumentedPromises) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "needs the private sound server";
    // Long enough that no play ends by itself before the test is through
    // with it, however slowly the machine runs it.
    const fs::path song = dir_ / "song.mp3";
    const std::string make = "sox -n -r 44100 -c 2 '" + (dir_ / "song.wav").string() +
                             "' synth 8 sine 440 vol 0.5 && lame --quiet -b 128 '" +
                             (dir_ / "song.wav").string() + "' '" + song.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    Player player;
    player.close();  // nothing open: nothing to do, no failure
    player.open(song);
    try {
        player.seek(500ms);
        ADD_FAILURE() << "a seek with nothing playing went through";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), 22005);
    }
    player.set_range(200ms, 0ms);
    player.play();
    EXPECT_EQ(player.mode(), PlayMode::playing);
    EXPECT_EQ(player.position(), 200ms);
    player.run_for(400ms);
    player.pause();
    EXPECT_EQ(player.mode(), PlayMode::paused);
    player.pause();  // paused already: stays paused
    player.run_for(400ms);
    EXPECT_EQ(player.mode(), PlayMode::paused);
    const auto paused_at = player.position();
    player.run_for(300ms);
    EXPECT_EQ(player.position(), paused_at);
    player.play();  // goes on from there
    EXPECT_EQ(player.mode(), PlayMode::playing);
    player.run_for(400ms);
    EXPECT_EQ(player.mode(), PlayMode::playing);
    EXPECT_GE(player.position(), paused_at);

    // Another file opens while this one plays.
    player.open(song);
    EXPECT_EQ(player.mode(), PlayMode::stopped);
    player.play();
    player.pause();
    player.stop();
    EXPECT_EQ(player.mode(), PlayMode::stopped);
    // After a stop in a pause, a new play runs to its end and tells it.
    player.set_range(1ms, 300ms);
    int finished = 0;
    player.on_play_finished([&] { ++finished; });
    player.play();
    EXPECT_TRUE(player.wait_until_ended(10s));
    EXPECT_EQ(finished, 1);
    player.stop();  // the play has ended: nothing to stop
    player.close();
    player.close();
    player.play();  // nothing open: nothing plays
    EXPECT_EQ(player.mode(), PlayMode::no_file);
}

TEST_F(FacadePlayerTest, FindingInAMissingDirectoryIsAnError) {
    Player player;
    try {
        player.find_files(dir_ / "no such folder");
        ADD_FAILURE() << "no exception";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), 76);
        EXPECT_NE(std::string(error.what()).find("no such folder"), std::string::npos);
    }
}

}  // namespace
}  // namespace tunebrix
