// What tunebrix::Error tells beyond the control's code and text: the kind a
// program branches on, the file concerned and the reason in words, for each
// failure the player can explain; and a sound server that dies mid-play, a
// private PulseAudio the test kills, ends the play with 22003.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <tunebrix/player.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "private_pulse_server.h"
#include "scoped_system_directory.h"

namespace tunebrix {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A private system directory (where the control deploys its engine) and MP3
// files made in it by sox and lame.
class ErrorKindsTest : public ::testing::Test {
  protected:
    fs::path MakeMp3(const std::string& name, double seconds) {
        const fs::path mp3 = dir_ / name, wav = dir_ / (name + ".wav");
        const std::string make = "sox -n -r 44100 -c 2 '" + wav.string() + "' synth " +
                                 std::to_string(seconds) + " sine 440 vol 0.5 && lame --quiet " +
                                 "-b 128 '" + wav.string() + "' '" + mp3.string() + "'";
        if (std::system(make.c_str()) != 0) return {};
        return mp3;
    }

    testing_support::ScopedSystemDirectory system_directory_;
    const fs::path& dir_ = system_directory_.path();
};

// Restores an environment variable when it goes.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(ErrorKindsTest, EachFailureTellsItsKindFileAndReason) {
    const fs::path mp3 = MakeMp3("tone.mp3", 1.0);
    ASSERT_FALSE(mp3.empty()) << "sox and lame could not make the file";
    std::ofstream(dir_ / "noise.mp3") << std::string(4000, 'x');
    std::ofstream(dir_ / "empty.mp3").flush();
    fs::create_directories(dir_ / "folder.mp3");
    const std::string missing_wav = (dir_ / "no-such-dir" / "out.wav").string();

    Player player;
    struct Case {
        const char* what;
        std::function<void()> call;
        std::int32_t code;
        ErrorKind kind;
        std::string file;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a file that is not there", [&] { player.open(dir_ / "missing.mp3"); }, 22001,
         ErrorKind::not_found, (dir_ / "missing.mp3").string(), "the file does not exist"},
        {"a file that is no MP3", [&] { player.open(dir_ / "noise.mp3"); }, 22001,
         ErrorKind::not_an_mp3, (dir_ / "noise.mp3").string(),
         "the file holds no MPEG audio that can be played"},
        {"an empty file", [&] { player.open(dir_ / "empty.mp3"); }, 22001, ErrorKind::not_an_mp3,
         (dir_ / "empty.mp3").string(), "the file is empty"},
        {"a directory", [&] { player.open(dir_ / "folder.mp3"); }, 22001, ErrorKind::cannot_read,
         (dir_ / "folder.mp3").string(), "it is a directory, not a file"},
        {"a WAV file that is the MP3 itself",
         [&] {
             player.open(mp3);
             player.output_to_wav(mp3);
             player.play();
         },
         22003, ErrorKind::cannot_write_output, mp3.string(),
         "the WAV file would overwrite the MP3 it decodes"},
        {"a WAV file in a missing folder",
         [&] {
             player.open(mp3);
             player.output_to_wav(missing_wav);
             player.play();
         },
         22003, ErrorKind::cannot_write_output, missing_wav, "No such file or directory"},
        {"no sound server",
         [&] {
             ScopedEnv no_server("PULSE_SERVER", "unix:" + (dir_ / "no-server").string());
             player.open(mp3);
             player.output_to_sound();
             player.play();
         },
         22003, ErrorKind::no_sound_server, mp3.string(), "no sound server answers"},
        {"an unknown member", [&] { player.member_id("NoSuchMember"); }, 438, ErrorKind::other, "",
         ""},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), c.code) << c.what;
            EXPECT_EQ(error.kind(), c.kind) << c.what;
            EXPECT_EQ(error.file(), c.file) << c.what;
            EXPECT_EQ(error.reason(), c.reason) << c.what;
            EXPECT_STRNE(error.what(), "") << c.what;
        }
    }
}

// The WAV file stops growing (the process may not write past 64 KiB): the
// end of the play throws the system's reason, naming the WAV file.
TEST_F(ErrorKindsTest, AWavFileThatCannotGrowEndsThePlayWithTheSystemsReason) {
    const fs::path mp3 = MakeMp3("tone.mp3", 1.5);
    ASSERT_FALSE(mp3.empty()) << "sox and lame could not make the file";
    Player player;
    player.open(mp3);
    player.output_to_wav(dir_ / "cut.wav");
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    const sighandler_t previous_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous;
    limit.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::optional<Error> failure;
    player.play();
    try {
        player.wait_until_ended(10s);
    } catch (const Error& error) {
        failure = error;
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previous_handler);
    ASSERT_TRUE(failure) << "a conversion that could not be written ended as a success";
    EXPECT_EQ(failure->code(), 22003);
    EXPECT_EQ(failure->kind(), ErrorKind::cannot_write_output);
    EXPECT_EQ(failure->file(), (dir_ / "cut.wav").string());
    EXPECT_EQ(failure->reason(), "File too large");
}

// A system directory anyone may write to: no engine is loaded from it, and
// the player that cannot be made says which library and why.
TEST_F(ErrorKindsTest, AnEngineThatCannotLoadIsNamedWithTheReason) {
    const fs::path open_dir = dir_ / "open";
    fs::create_directories(open_dir);
    fs::permissions(open_dir, fs::perms::all);
    ::setenv("TUNEBRIX_SYSTEM_DIR", open_dir.c_str(), 1);
    try {
        Player player;
        ADD_FAILURE() << "a player was made with its engine in a world-writable directory";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), 22007);
        EXPECT_STREQ(error.what(), "Error extracting/loading Tunebrix.dll");
        EXPECT_EQ(error.kind(), ErrorKind::engine_unavailable);
        EXPECT_EQ(error.file(), (open_dir / "Tunebrix.dll").string());
        EXPECT_EQ(error.reason(), "the directory " + open_dir.string() +
                                      " is writable by every user, so no library in it is "
                                      "loaded");
    }
}

// The control's code and text stay as they were: what() is its text alone.
TEST_F(ErrorKindsTest, CopiesKeepEverything) {
    const Error error(22001, "Invalid MP3 file", ErrorKind::not_found, "/music/a.mp3",
                      "the file does not exist");
    const Error copy = error;
    Error assigned(0, "");  // replaced whole by the assignment
    assigned = copy;
    for (const Error* e : {&copy, const_cast<const Error*>(&assigned)}) {
        EXPECT_EQ(e->code(), 22001);
        EXPECT_STREQ(e->what(), "Invalid MP3 file");
        EXPECT_EQ(e->kind(), ErrorKind::not_found);
        EXPECT_EQ(e->file(), "/music/a.mp3");
        EXPECT_EQ(e->reason(), "the file does not exist");
    }
    const Error plain(438, "Object doesn't support this property or method");
    EXPECT_EQ(plain.kind(), ErrorKind::other);
    EXPECT_EQ(plain.file(), "");
    EXPECT_EQ(plain.reason(), "");
}

// Killed 3 s into a 20 s play, the server takes the play with it: the end is
// a failure (22003 from wait_until_ended), never a finished play.
TEST_F(ErrorKindsTest, AKilledSoundServerEndsThePlayWithAFailure) {
    const fs::path mp3 = MakeMp3("long.mp3", 20.0);
    ASSERT_FALSE(mp3.empty()) << "sox and lame could not make the file";
    ScopedEnv keep_server("PULSE_SERVER",
                          std::getenv("PULSE_SERVER") ? std::getenv("PULSE_SERVER") : "");
    testing_support::PrivatePulseServer server(dir_ / "pulse");
    if (!server.Start()) GTEST_SKIP() << "no private PulseAudio server could be started";

    Player player;
    bool finished = false;
    player.on_play_finished([&] { finished = true; });
    player.open(mp3);
    player.play();
    player.run_for(3s);
    ASSERT_EQ(player.mode(), PlayMode::playing);
    server.Kill();
    try {
        player.wait_until_ended(20s);
        ADD_FAILURE() << "the play ended as a success without its sound server";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), 22003);
        EXPECT_STREQ(error.what(), "Can not play MP3 file");
        EXPECT_EQ(error.kind(), ErrorKind::sound_server_lost);
        EXPECT_EQ(error.file(), mp3.string());
        EXPECT_EQ(error.reason().rfind("the sound server went away at 0:", 0), 0u)
            << error.reason();
    }
    EXPECT_TRUE(finished) << "the play still ends";
}

}  // namespace
}  // namespace tunebrix
