// tunebrix-player's queue with the real control: a dropped folder found by the
// control's search and played in name order into the private sound server, a
// broken file marked with the control's error and passed over; the keys; the
// queue kept across runs; the order rules of next, previous, repeat and
// shuffle.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "hosts/qt/player/mpris_adaptors.h"
#include "hosts/qt/player/mpris_service.h"
#include "hosts/qt/player/play_queue.h"
#include "hosts/qt/player/player_window.h"
#include "player_fixture.h"

namespace tunebrix {
namespace {

namespace fs = std::filesystem;

// A short stereo tone encoded by lame; `tag` is passed to lame as it is.
fs::path MakeMp3(const fs::path& file, double seconds, const std::string& tag) {
    const fs::path wav = file.string() + ".wav";
    const std::string make = "sox -n -r 44100 -c 2 '" + wav.string() + "' synth " +
                             std::to_string(seconds) + " sine 440 vol 0.5 && lame --quiet -b 128 " +
                             tag + " '" + wav.string() + "' '" + file.string() + "' && rm '" +
                             wav.string() + "'";
    if (std::system(make.c_str()) != 0) return {};
    return file;
}

QString q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Drops local files or folders on the window, as a file manager would.
void DropOn(QWidget& window, const std::vector<fs::path>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const fs::path& path : paths) urls << QUrl::fromLocalFile(q(path));
    data.setUrls(urls);
    const QPoint centre = window.rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    ASSERT_TRUE(drop.isAccepted());
}

TEST(PlayerQueueTest, DroppedFolderPlaysInOrderAndPassesOverABrokenFile) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "needs the private sound server";
    testing_support::ScopedSystemDirectory system_directory;
    const fs::path album = system_directory.path() / "album";
    fs::create_directories(album);
    ASSERT_FALSE(
        MakeMp3(album / "01 first.mp3", 0.6, "--id3v1-only --tt 'One' --ta 'Band'").empty());
    std::ofstream(album / "02 broken.mp3") << std::string(4096, 'x');
    // Only an ID3v2 tag: the queue shows its title all the same.
    ASSERT_FALSE(
        MakeMp3(album / "03 second.mp3", 0.6, "--id3v2-only --tt 'Two' --ta 'Band'").empty());
    ASSERT_FALSE(MakeMp3(album / "10 third.mp3", 0.6, "").empty());

    qt::PlayerWindow window(system_directory.path() / "settings.json");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    DropOn(window, {album});

    qt::PlayQueue& queue = window.queue();
    std::vector<int> played;
    const bool ended = QTest::qWaitFor(
        [&] {
            if (queue.current() >= 0 && (played.empty() || played.back() != queue.current()))
                played.push_back(queue.current());
            return window.status_text() == "End of the queue";
        },
        20000);
    ASSERT_TRUE(ended) << window.status_text().toStdString();
    ASSERT_EQ(queue.size(), 4);
    EXPECT_EQ(played, (std::vector<int>{0, 2, 3}));  // "10" after "03": numbers in names
    EXPECT_EQ(window.state().finished_plays(), 3);
    EXPECT_TRUE(queue.broken(1));
    EXPECT_TRUE(queue.data(queue.index(1), qt::PlayQueue::kErrorRole).toString().contains("22001"));
    EXPECT_TRUE(queue.data(queue.index(1), Qt::DisplayRole).toString().contains("22001"));
    EXPECT_EQ(queue.title(0), "One");  // from the control's ID3v1 tag, once played
    EXPECT_EQ(queue.title(2), "Two");
    EXPECT_EQ(queue.artist(2), "Band");
    EXPECT_EQ(queue.title(3), "10 third");
    EXPECT_EQ(queue.data(queue.index(3), qt::PlayQueue::kLengthRole).toLongLong() / 1000, 0);
    EXPECT_TRUE(queue.data(queue.index(3), Qt::DisplayRole).toString().endsWith("0:00"));
    EXPECT_EQ(window.findChild<QLabel*>("titleLabel")->text(), "10 third");
}

// The streams the private sound server is playing now, by their ids.
std::vector<std::string> SinkInputs() {
    std::vector<std::string> ids;
    FILE* pactl = ::popen("pactl list short sink-inputs", "r");
    if (pactl == nullptr) return ids;
    char line[512];
    while (std::fgets(line, sizeof line, pactl) != nullptr) {
        const std::string text(line);
        ids.push_back(text.substr(0, text.find_first_of(" \t")));
    }
    ::pclose(pactl);
    return ids;
}

// Two files of one format play as one album: the second follows the first in
// the same stream of the sound server, and at the join the window and the
// media keys show it and tell clients the position is at its start.
TEST(PlayerQueueTest, AnAlbumPlaysInOneStreamAndTheMediaKeysFollowTheJoin) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "needs the private sound server";
    testing_support::ScopedSystemDirectory system_directory;
    const fs::path dir = system_directory.path();
    const fs::path first = MakeMp3(dir / "1 first.mp3", 2, "--tt 'First'");
    // Longer than the sound server's two-second buffer: the engine tells a
    // start as it writes, and a last file that fits in the buffer whole is
    // written before the join is heard, so its start is told only at the end.
    const fs::path second = MakeMp3(dir / "2 second.mp3", 4, "--tt 'Second'");
    ASSERT_FALSE(first.empty() || second.empty());

    qt::PlayerWindow window(dir / "settings.json");
    qt::MprisService service(window);
    auto* keys = service.findChild<qt::MprisPlayerAdaptor*>();
    ASSERT_NE(keys, nullptr);
    QSignalSpy seeked(keys, &qt::MprisPlayerAdaptor::Seeked);
    qt::PlayQueue& queue = window.queue();
    window.state().Enqueue({q(first), q(second)});

    std::vector<std::string> streams;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            streams = SinkInputs();
            return !streams.empty();
        },
        10000))
        << window.status_text().toStdString();
    EXPECT_EQ(streams.size(), 1u);
    EXPECT_EQ(queue.current(), 0);
    EXPECT_EQ(keys->Metadata().value("xesam:title").toString(), "First");

    ASSERT_TRUE(QTest::qWaitFor([&] { return queue.current() == 1; }, 10000))
        << window.status_text().toStdString();
    EXPECT_EQ(SinkInputs(), streams);  // the same stream plays on
    EXPECT_EQ(keys->Metadata().value("xesam:title").toString(), "Second");
    EXPECT_EQ(window.findChild<QLabel*>("titleLabel")->text(), "Second");
    ASSERT_EQ(seeked.count(), 1);
    EXPECT_EQ(seeked.front().front().toLongLong(), 0);
    EXPECT_TRUE(window.state().play_held());

    ASSERT_TRUE(QTest::qWaitFor([&] { return window.status_text() == "End of the queue"; }, 10000))
        << window.status_text().toStdString();
    EXPECT_EQ(window.state().finished_plays(), 2);
    EXPECT_EQ(queue.current(), 1);
}

// Sounds shorter than the control's poll interval mostly play and end
// between two polls, one after another: no poll sees them playing, and the
// poll before each end read "ended" already.
TEST(PlayerQueueTest, SoundsShorterThanAPollPlayOneAfterAnother) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "needs the private sound server";
    testing_support::ScopedSystemDirectory system_directory;
    const fs::path dir = system_directory.path();
    QStringList blips;
    for (const char* name : {"1.mp3", "2.mp3", "3.mp3", "4.mp3"}) {
        ASSERT_FALSE(MakeMp3(dir / name, 0.1, "").empty());
        blips << q(dir / name);
    }

    qt::PlayerWindow window(dir / "settings.json");
    window.state().Enqueue(blips);
    std::vector<int> played;
    const bool ended = QTest::qWaitFor(
        [&] {
            const int row = window.queue().current();
            if (row >= 0 && (played.empty() || played.back() != row)) played.push_back(row);
            return window.status_text() == "End of the queue";
        },
        10000);
    ASSERT_TRUE(ended) << window.status_text().toStdString();
    EXPECT_EQ(played, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(window.state().finished_plays(), 4);
    for (int row = 0; row < 4; ++row) EXPECT_FALSE(window.queue().broken(row)) << row;
}

TEST(PlayerQueueTest, KeysPlayPauseSeekRemoveAndReorder) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "needs the private sound server";
    testing_support::ScopedSystemDirectory system_directory;
    const fs::path dir = system_directory.path();
    const fs::path long_file = MakeMp3(dir / "long.mp3", 12, "--tt 'Long'");
    const fs::path a = MakeMp3(dir / "a.mp3", 0.3, "--tt 'A'");
    ASSERT_FALSE(long_file.empty() || a.empty());

    qt::PlayerWindow window(dir / "settings.json");
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.state().Enqueue({q(long_file), q(a), q(a)}, false);
    qt::PlayQueue& queue = window.queue();
    ASSERT_EQ(queue.size(), 3);
    window.queue_view().setFocus();

    auto* mode = window.findChild<QLabel*>("modeLabel");
    QTest::keyClick(&window, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mode->text() == "playing"; }, 5000))
        << window.status_text().toStdString();
    EXPECT_EQ(queue.current(), 0);
    auto* time = window.findChild<QLabel*>("timeLabel");
    QTest::keyClick(&window, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return time->text() >= "0:05"; }, 3000))
        << time->text().toStdString();
    QTest::keyClick(&window, Qt::Key_Right);
    EXPECT_TRUE(QTest::qWaitFor([&] { return time->text().startsWith("0:1"); }, 3000))
        << time->text().toStdString();
    QTest::keyClick(&window, Qt::Key_Left);
    EXPECT_TRUE(QTest::qWaitFor([&] { return time->text().startsWith("0:0"); }, 3000))
        << time->text().toStdString();
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mode->text() == "paused"; }, 3000))
        << mode->text().toStdString();

    // The playing row moves with Ctrl+Up/Down and stays the current one.
    window.queue_view().setCurrentIndex(queue.index(0));
    QTest::keyClick(&window, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(queue.path(1), q(long_file));
    EXPECT_EQ(queue.current(), 1);
    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_EQ(queue.size(), 2);
    EXPECT_EQ(queue.current(), -1);
    EXPECT_EQ(queue.path(0), q(a));
}

TEST(PlayerQueueTest, NextAndPreviousWhilePlayingPlayThatRow) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "needs the private sound server";
    testing_support::ScopedSystemDirectory system_directory;
    const fs::path a = MakeMp3(system_directory.path() / "a.mp3", 4, "--tt 'A'");
    ASSERT_FALSE(a.empty());
    fs::copy_file(a, system_directory.path() / "b.mp3");
    const QString b = q(system_directory.path() / "b.mp3");

    qt::PlayerWindow window(system_directory.path() / "settings.json");
    window.state().Enqueue({q(a), b});
    auto* mode = window.findChild<QLabel*>("modeLabel");
    auto* time = window.findChild<QLabel*>("timeLabel");
    const auto playing_after_a_second = [&] {
        return mode->text() == "playing" && time->text().startsWith("0:01");
    };
    ASSERT_TRUE(QTest::qWaitFor(playing_after_a_second, 5000))
        << window.status_text().toStdString();
    for (const int row : {1, 0}) {
        if (row == 1)
            window.state().Next();
        else
            window.state().Previous();
        EXPECT_EQ(window.queue().current(), row);
        EXPECT_EQ(window.state().now_path(), window.queue().path(row));
        EXPECT_TRUE(QTest::qWaitFor([&] { return time->text().startsWith("0:00"); }, 2000));
        EXPECT_TRUE(QTest::qWaitFor(playing_after_a_second, 5000))
            << window.status_text().toStdString() << " " << mode->text().toStdString();
    }
    EXPECT_EQ(window.state().finished_plays(), 0);
}

// Presses that come before the control's next poll has seen the play start
// (a double press of Next, play then pause at once) act on that play: no good
// file is passed over as broken, and the pause pauses.
TEST(PlayerQueueTest, PressesRightAfterAPlayStartsActOnIt) {
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "needs the private sound server";
    testing_support::ScopedSystemDirectory system_directory;
    const fs::path a = MakeMp3(system_directory.path() / "a.mp3", 4, "--tt 'A'");
    ASSERT_FALSE(a.empty());
    fs::copy_file(a, system_directory.path() / "b.mp3");
    fs::copy_file(a, system_directory.path() / "c.mp3");

    qt::PlayerWindow window(system_directory.path() / "settings.json");
    window.state().Enqueue(
        {q(a), q(system_directory.path() / "b.mp3"), q(system_directory.path() / "c.mp3")});
    window.state().Next();
    window.state().Next();
    window.state().PlayPause();
    EXPECT_EQ(window.queue().current(), 2);
    for (int row = 0; row < 3; ++row) EXPECT_FALSE(window.queue().broken(row)) << row;
    auto* mode = window.findChild<QLabel*>("modeLabel");
    EXPECT_TRUE(QTest::qWaitFor([&] { return mode->text() == "paused"; }, 3000))
        << mode->text().toStdString() << " " << window.status_text().toStdString();
    window.state().PlayPause();
    EXPECT_TRUE(QTest::qWaitFor([&] { return mode->text() == "playing"; }, 3000))
        << mode->text().toStdString() << " " << window.status_text().toStdString();
    EXPECT_EQ(window.state().now_path(), window.queue().path(2));
}

TEST(PlayerQueueTest, QueueRepeatAndShuffleAreKeptAcrossRuns) {
    testing_support::ScopedSystemDirectory system_directory;
    const fs::path dir = system_directory.path();
    const fs::path a = MakeMp3(dir / "a.mp3", 0.2, "--tt 'A'");
    ASSERT_FALSE(a.empty());
    const QString b = q(dir / "b.mp3");
    const QString c = q(dir / "c.mp3");
    fs::copy_file(a, dir / "b.mp3");
    fs::copy_file(a, dir / "c.mp3");
    {
        qt::PlayerWindow window(dir / "settings.json");
        window.state().Enqueue({q(a), b, c}, false);
        window.queue().Move(2, 1);
        window.queue().SetCurrent(1);
        window.findChild<QPushButton*>("repeatButton")->click();
    }
    qt::PlayerWindow again(dir / "settings.json");
    ASSERT_EQ(again.queue().size(), 3);
    EXPECT_EQ(again.queue().path(0), q(a));
    EXPECT_EQ(again.queue().path(1), c);
    EXPECT_EQ(again.queue().path(2), b);
    EXPECT_EQ(again.queue().current(), 1);
    EXPECT_TRUE(again.findChild<QPushButton*>("repeatButton")->isChecked());
    EXPECT_FALSE(again.findChild<QPushButton*>("shuffleButton")->isChecked());
}

// The order rules, on a queue of five rows where row 2 is broken.
class QueueOrderTest : public ::testing::Test {
  protected:
    QueueOrderTest() : queue(nullptr) {
        queue.Append({"/none/0.mp3", "/none/1.mp3", "/none/2.mp3", "/none/3.mp3", "/none/4.mp3"});
        queue.MarkBroken(2, "Error 22001: Invalid MP3 file");
    }
    qt::PlayQueue queue;
};

TEST_F(QueueOrderTest, NextAndPreviousPassOverBrokenRowsAndWrapOnlyWithRepeat) {
    struct Case {
        int current;
        bool repeat;
        int following;
        int preceding;
    };
    const Case cases[] = {
        {-1, false, 0, 4}, {0, false, 1, -1}, {1, false, 3, 0}, {3, false, 4, 1},
        {4, false, -1, 3}, {4, true, 0, 3},   {0, true, 1, 4},
    };
    for (const Case& c : cases) {
        queue.SetCurrent(c.current);
        EXPECT_EQ(queue.Following(c.repeat, false), c.following)
            << "from " << c.current << " repeat " << c.repeat;
        EXPECT_EQ(queue.Preceding(c.repeat), c.preceding)
            << "from " << c.current << " repeat " << c.repeat;
    }
}

TEST_F(QueueOrderTest, ShufflePlaysEveryGoodRowOnceARound) {
    for (const bool repeat : {false, true}) {
        queue.SetCurrent(0);
        std::multiset<int> seen{0};
        while (seen.size() < 4) {
            const int row = queue.Following(repeat, true);
            ASSERT_GE(row, 0) << "after " << seen.size() << " rows";
            seen.insert(row);
            queue.SetCurrent(row);
        }
        EXPECT_EQ(seen, (std::multiset<int>{0, 1, 3, 4}));
        const int next_round = queue.Following(repeat, true);
        if (repeat) {
            EXPECT_TRUE(next_round >= 0 && next_round != queue.current() && next_round != 2)
                << next_round;
        } else {
            EXPECT_EQ(next_round, -1);
        }
    }
}

}  // namespace
}  // namespace tunebrix
