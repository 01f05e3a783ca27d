// tunebrix::QtPlayerWidget through the shared library as a program links it:
// its signals, from a real play heard by the private sound server and from a
// conversion into a WAV file.
#include <gtest/gtest.h>
#include <tunebrix/qt_player_widget.h>
#include <unistd.h>

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "scoped_system_directory.h"

namespace tunebrix {
namespace {

namespace fs = std::filesystem;

// A private system directory (where the control deploys its engine) and a
// 1.5-second stereo tone made by sox and lame in it.
class QtPlayerWidgetTest : public ::testing::Test {
  protected:
    QtPlayerWidgetTest() {
        mp3_ = QString::fromStdString((dir_ / "tone.mp3").string());
        const std::string make = "sox -n -r 44100 -c 2 '" + (dir_ / "tone.wav").string() +
                                 "' synth 1.5 sine 440 vol 0.5 && lame --quiet -b 128 '" +
                                 (dir_ / "tone.wav").string() + "' '" + mp3_.toStdString() + "'";
        made_ = std::system(make.c_str()) == 0;
    }
    void SetUp() override { ASSERT_TRUE(made_) << "sox and lame could not make the file"; }

    // Runs the Qt event loop until `spy` has a signal or 10 s have passed.
    static bool WaitFor(QSignalSpy& spy) { return !spy.isEmpty() || spy.wait(10000); }

    testing_support::ScopedSystemDirectory system_directory_;
    const fs::path& dir_ = system_directory_.path();
    QString mp3_;
    bool made_ = false;
};

std::vector<PlayMode> Modes(const QSignalSpy& spy) {
    std::vector<PlayMode> modes;
    for (const QList<QVariant>& arguments : spy) modes.push_back(arguments[0].value<PlayMode>());
    return modes;
}

TEST_F(QtPlayerWidgetTest, APlayHeardTellsTrackLengthModesPositionsAndItsEnd) {
    QtPlayerWidget widget;
    EXPECT_EQ(widget.positionInterval(), 250);
    widget.setPositionInterval(50);
    EXPECT_EQ(widget.positionInterval(), 50);
    QSignalSpy track(&widget, &QtPlayerWidget::trackChanged);
    QSignalSpy duration(&widget, &QtPlayerWidget::durationChanged);
    QSignalSpy modes(&widget, &QtPlayerWidget::modeChanged);
    QSignalSpy positions(&widget, &QtPlayerWidget::positionChanged);
    QSignalSpy finished(&widget, &QtPlayerWidget::finished);
    QSignalSpy errors(&widget, &QtPlayerWidget::error);

    widget.open(mp3_);
    ASSERT_EQ(track.size(), 1);
    EXPECT_EQ(track[0][0].toString(), mp3_);
    ASSERT_EQ(duration.size(), 1);
    EXPECT_NEAR(duration[0][0].toLongLong(), 1500, 30);
    widget.play();
    ASSERT_TRUE(WaitFor(finished));

    EXPECT_EQ(finished.size(), 1);
    const std::vector<PlayMode> told = Modes(modes);
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told[0], PlayMode::stopped);
    EXPECT_EQ(told[1], PlayMode::playing);
    // The position timer follows the play: rising positions inside the file.
    qint64 previous = -1, highest = 0;
    int rises = 0;
    for (const QList<QVariant>& arguments : positions) {
        const qint64 position = arguments[0].toLongLong();
        EXPECT_GE(position, 0);
        EXPECT_LE(position, 1500);
        if (previous >= 0 && position > previous) ++rises;
        previous = position;
        highest = std::max(highest, position);
    }
    EXPECT_GE(rises, 2);
    EXPECT_GT(highest, 500);
    // Told at the widget's interval, far more often than the control looks
    // (every 350 ms: 4 or 5 looks in the 1.5-second play).
    EXPECT_GE(positions.size(), 8);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(QtPlayerWidgetTest, AConversionEndsAndStopsTheMode) {
    QtPlayerWidget widget;
    QSignalSpy modes(&widget, &QtPlayerWidget::modeChanged);
    QSignalSpy finished(&widget, &QtPlayerWidget::finished);
    widget.open(mp3_);
    widget.player().output_to_wav(dir_ / "out.wav");
    widget.play();
    ASSERT_TRUE(WaitFor(finished));
    EXPECT_GT(fs::file_size(dir_ / "out.wav"), 250000u);
    widget.player().run_for(std::chrono::milliseconds(800));
    const std::vector<PlayMode> told = Modes(modes);
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told.back(), PlayMode::playing);
}

// A report the control raises outside any of the player's calls (here a
// seek through the full interface, from the event loop, with no play) comes
// as the error signal with the control's code and text.
TEST_F(QtPlayerWidgetTest, AReportWhileEventsRunIsTheErrorSignal) {
    QtPlayerWidget widget;
    QSignalSpy errors(&widget, &QtPlayerWidget::error);
    widget.open(mp3_);
    QTimer::singleShot(0, &widget, [&widget] {
        std::int32_t position = 500;
        widget.player().control().MP3Seek(position);
    });
    ASSERT_TRUE(WaitFor(errors));
    EXPECT_EQ(errors[0][0].toInt(), 22005);
    EXPECT_EQ(errors[0][1].toString(), "Method Seek failed");
}

// A queued file that starts to be heard is the player's file: its length is
// told as the duration.
TEST_F(QtPlayerWidgetTest, AQueuedFileThatStartsTellsItsDuration) {
    const fs::path short_tone = dir_ / "short.mp3";
    const std::string make = "sox -n -r 44100 -c 2 '" + (dir_ / "short.wav").string() +
                             "' synth 0.5 sine 660 vol 0.5 && lame --quiet -b 128 '" +
                             (dir_ / "short.wav").string() + "' '" + short_tone.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    QtPlayerWidget widget;
    QSignalSpy duration(&widget, &QtPlayerWidget::durationChanged);
    widget.open(mp3_);
    widget.player().output_to_wav(dir_ / "out.wav");
    ASSERT_TRUE(widget.player().queue(short_tone));
    widget.play();
    ASSERT_TRUE(widget.player().wait_until_ended(std::chrono::seconds(10)));
    ASSERT_EQ(duration.size(), 2);
    EXPECT_NEAR(duration[0][0].toLongLong(), 1500, 30);
    EXPECT_NEAR(duration[1][0].toLongLong(), 500, 30);
}

TEST_F(QtPlayerWidgetTest, AFileOpenedThroughThePlayerTellsItsLength) {
    QtPlayerWidget widget;
    QSignalSpy duration(&widget, &QtPlayerWidget::durationChanged);
    QSignalSpy track(&widget, &QtPlayerWidget::trackChanged);
    widget.player().open(mp3_.toStdString());
    ASSERT_EQ(duration.size(), 1) << "not told from open()";
    EXPECT_NEAR(duration.back()[0].toLongLong(), 1500, 30);
    EXPECT_TRUE(track.isEmpty());  // only open() knows the path
}

}  // namespace
}  // namespace tunebrix
