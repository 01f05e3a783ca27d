// tunebrix-player's window with the real control: a generated MP3 opened,
// played into the private sound server, the position slider moving and the
// end of the file reached.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "hosts/qt/player/player_window.h"
#include "player_fixture.h"

namespace tunebrix {
namespace {

// A two-second stereo tone: sox makes it, lame encodes it with a tag.
std::filesystem::path MakeMp3(const std::filesystem::path& dir) {
    const std::filesystem::path wav = dir / "tone.wav";
    const std::filesystem::path mp3 = dir / "tone.mp3";
    const std::string make = "sox -n -r 44100 -c 2 '" + wav.string() +
                             "' synth 2 sine 440 sine 660 vol 0.5 && lame --quiet -b 128 "
                             "--id3v1-only --tt 'Smoke tone' '" +
                             wav.string() + "' '" + mp3.string() + "'";
    if (std::system(make.c_str()) != 0) return {};
    return mp3;
}

TEST(PlayerSmokeTest, PlaysAGeneratedFileToItsEndWithTheSliderMoving) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "needs the private sound server";
    testing_support::ScopedSystemDirectory system_directory;
    const std::filesystem::path mp3 = MakeMp3(system_directory.path());
    ASSERT_FALSE(mp3.empty()) << "sox and lame could not make the file";

    qt::PlayerWindow window(system_directory.path() / "settings.json");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.state().OpenFile(QString::fromStdString(mp3.string()));
    EXPECT_TRUE(window.findChild<QLabel*>("factsLabel")->text().contains("44100 Hz"));
    EXPECT_EQ(window.findChild<QLabel*>("timeLabel")->text(), "0:00 / 0:02");

    auto* slider = window.findChild<QSlider*>("positionSlider");
    int highest = 0;
    QObject::connect(slider, &QSlider::valueChanged,
                     [&](int value) { highest = std::max(highest, value); });
    window.findChild<QPushButton*>("playButton")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return slider->value() > 0; }, 10000))
        << window.status_text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.state().finished_plays() == 1; }, 20000))
        << window.status_text().toStdString();
    EXPECT_GE(highest, 50);  // it went most of the way before the end
    // The next poll finds the file open and stopped, at the start.
    auto* mode = window.findChild<QLabel*>("modeLabel");
    EXPECT_TRUE(QTest::qWaitFor([&] { return mode->text() == "stopped"; }, 5000))
        << mode->text().toStdString();
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(window.status_text(), "Finished");
}

}  // namespace
}  // namespace tunebrix
