// tunebrix-player when its sound server dies in the middle of a play (a
// private PulseAudio the test kills): the window shows the failure with where
// the play was, and the queue stops instead of failing through every row.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "control/player_mode.h"
#include "hosts/qt/player/play_queue.h"
#include "hosts/qt/player/player_window.h"
#include "player_fixture.h"
#include "private_pulse_server.h"

namespace tunebrix {
namespace {

namespace fs = std::filesystem;

fs::path MakeMp3(const fs::path& file, double seconds) {
    const fs::path wav = file.string() + ".wav";
    const std::string make =
        "sox -n -r 44100 -c 2 '" + wav.string() + "' synth " + std::to_string(seconds) +
        " sine 440 vol 0.5 && lame --quiet -b 128 '" + wav.string() + "' '" + file.string() + "'";
    if (std::system(make.c_str()) != 0) return {};
    return file;
}

TEST(PlayerServerLossTest, ShowsTheFailureAndStopsTheQueue) {
    testing_support::ScopedSystemDirectory system_directory;
    const fs::path dir = system_directory.path();
    const fs::path first = MakeMp3(dir / "first.mp3", 20.0);
    const fs::path second = MakeMp3(dir / "second.mp3", 1.0);
    ASSERT_FALSE(first.empty() || second.empty()) << "sox and lame could not make the files";
    testing_support::PrivatePulseServer server(dir / "pulse");
    if (!server.Start()) GTEST_SKIP() << "no private PulseAudio server could be started";

    qt::PlayerWindow window(dir / "settings.json");
    window.state().Enqueue(
        {QString::fromStdString(first.string()), QString::fromStdString(second.string())});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.control().get_MP3GetPlayerMode() == kPlaying; },
                                10000));
    QTest::qWait(3000);
    server.Kill();

    const bool failed =
        QTest::qWaitFor([&] { return window.status_text().startsWith("Error 22003"); }, 20000);
    ASSERT_TRUE(failed) << window.status_text().toStdString();
    const std::string status = window.status_text().toStdString();
    EXPECT_EQ(status.rfind("Error 22003: Can not play MP3 file: " + first.string() +
                               "; the sound server went away at 0:",
                           0),
              0u)
        << status;
    EXPECT_EQ(window.state().finished_plays(), 0);

    // The events of the failed end have all run: the queue stays on the row
    // that failed, with nothing playing and the failure still shown.
    QTest::qWait(1500);
    EXPECT_EQ(window.queue().current(), 0);
    EXPECT_FALSE(window.queue().broken(1));
    EXPECT_NE(window.control().get_MP3GetPlayerMode(), kPlaying);
    EXPECT_EQ(window.status_text().toStdString(), status);
}

}  // namespace
}  // namespace tunebrix
