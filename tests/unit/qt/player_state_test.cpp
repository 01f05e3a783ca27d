// The desktop player's state apart from its window: it drives the control
// through a queue's order and moves on at each end, and the window and the
// media keys (MPRIS) show and drive the one state.
#include "hosts/qt/player/player_state.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <fstream>

#include "hosts/qt/player/mpris_adaptors.h"
#include "hosts/qt/player/mpris_service.h"
#include "hosts/qt/player/play_queue.h"
#include "hosts/qt/player/player_window.h"
#include "qt_fixture.h"

namespace tunebrix::testing_support {
namespace {

class PlayerStateTest : public QtSiteTest {
  protected:
    QStringList SomeFiles(int count) {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const auto path = system_directory.path() / ("track" + std::to_string(i) + ".mp3");
            std::ofstream(path) << std::string(4096, '\0');
            files << QString::fromStdString(path.string());
        }
        return files;
    }
    // The engine starts to play the file queued first; the notice reaches
    // the state through the event loop.
    [[nodiscard]] bool JoinTheQueuedFile(const qt::PlayerState& state) {
        const int before = state.finished_plays();
        engine.StartQueued();
        return QTest::qWaitFor([&] { return state.finished_plays() != before; }, 5000);
    }
    // The engine ends the play by itself; the control's next poll sees it
    // and the state moves on from the event loop.
    void EndThePlay(qt::ControlSite& site) {
        engine.FinishPlaying();
        site.player().Poll();
        QCoreApplication::processEvents();
    }
};

TEST_F(PlayerStateTest, WithoutAWindowTheStatePlaysTheQueueInItsOrder) {
    struct Case {
        const char* what;
        qt::Loop loop;
        std::vector<int> rows;  // current after the first play and each end
    };
    const Case cases[] = {
        {"in order, stopping at the end", qt::Loop::kNone, {0, 1, 2, 2}},
        {"the queue again", qt::Loop::kPlaylist, {0, 1, 2, 0}},
        {"the same file again", qt::Loop::kTrack, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        qt::PlayerState state(nullptr, {});
        qt::ControlSite site(&form, {}, PlayerServices{nullptr, &engine, nullptr, &multimedia},
                             &state);
        state.Attach(site.player());
        state.SetLoop(c.loop);
        ASSERT_EQ(state.Enqueue(SomeFiles(3), false), 0) << c.what;
        state.PlayRow(0);
        std::vector<int> rows{state.queue().current()};
        for (std::size_t end = 1; end < c.rows.size(); ++end) {
            EXPECT_EQ(engine.mode, 3) << c.what << ", play " << end;
            EndThePlay(site);
            rows.push_back(state.queue().current());
        }
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(state.finished_plays(), 3) << c.what;
        EXPECT_EQ(state.now_path(), state.queue().path(rows.back())) << c.what;
        site.DisconnectEvents();
    }
}

// While a play from the queue runs, the file of the row to play next is
// queued in the control, so that it follows in the same play; when it is
// heard it becomes the current row and the open file, and the one after it
// is queued. A file that repeats, or a play over a range, queues nothing.
TEST_F(PlayerStateTest, TheNextRowIsQueuedAndBecomesCurrentWhenHeard) {
    struct Case {
        const char* what;
        qt::Loop loop;
        bool shuffle;
        int range_stop_ms;
        bool queues;
    };
    const Case cases[] = {
        {"in order", qt::Loop::kNone, false, 0, true},
        {"the queue repeating", qt::Loop::kPlaylist, false, 0, true},
        {"shuffled", qt::Loop::kNone, true, 0, true},
        {"one file repeating", qt::Loop::kTrack, false, 0, false},
        {"a range", qt::Loop::kNone, false, 1000, false},
    };
    for (const Case& c : cases) {
        qt::PlayerState state(nullptr, {});
        qt::ControlSite site(&form, {}, PlayerServices{nullptr, &engine, nullptr, &multimedia},
                             &state);
        state.Attach(site.player());
        state.SetLoop(c.loop);
        state.SetShuffle(c.shuffle);
        state.SetRange(0, c.range_stop_ms);
        int joins = 0;
        QObject::connect(&state, &qt::PlayerState::trackJoined, [&] { ++joins; });
        engine.queued.clear();
        state.Enqueue(SomeFiles(3), false);
        state.PlayRow(0);
        ASSERT_EQ(engine.mode, 3) << c.what;
        if (!c.queues) {
            EXPECT_TRUE(engine.queued.empty()) << c.what;
            site.DisconnectEvents();
            continue;
        }
        ASSERT_EQ(engine.queued.size(), 1u) << c.what;
        const QString next = QString::fromStdString(engine.queued.front());
        EXPECT_NE(next, state.queue().path(0)) << c.what;

        ASSERT_TRUE(JoinTheQueuedFile(state)) << c.what;
        EXPECT_EQ(joins, 1) << c.what;
        EXPECT_EQ(state.now_path(), next) << c.what;
        EXPECT_EQ(state.queue().path(state.queue().current()), next) << c.what;
        EXPECT_EQ(state.now_title(), QFileInfo(next).completeBaseName()) << c.what;
        EXPECT_TRUE(state.play_held()) << c.what;
        EXPECT_EQ(state.finished_plays(), 1) << c.what;
        // The third file is queued behind it, the one not played yet.
        ASSERT_EQ(engine.queued.size(), 1u) << c.what;
        const QString third = QString::fromStdString(engine.queued.front());
        EXPECT_NE(third, next) << c.what;
        EXPECT_NE(third, state.queue().path(0)) << c.what;
        // A stop ends the queue with the play: nothing joins after it.
        state.Stop();
        EXPECT_EQ(state.queue().path(state.queue().current()), next) << c.what;
        site.DisconnectEvents();
    }
}

TEST_F(PlayerStateTest, TheWindowAndTheMediaKeysShowAndDriveOneState) {
    mixer.add_wave_device(0x80008000);
    qt::PlayerWindow window{{}, PlayerServices{nullptr, &engine, nullptr, &multimedia}};
    qt::MprisService service(window);
    auto* keys = service.findChild<qt::MprisPlayerAdaptor*>();
    ASSERT_NE(keys, nullptr);
    auto* volume = window.findChild<QSlider*>("waveVolume");
    auto* repeat = window.findChild<QPushButton*>("repeatButton");
    auto* shuffle = window.findChild<QPushButton*>("shuffleButton");

    // The media keys' volume moves the window's slider and reaches the mixer.
    keys->SetVolume(0.25);
    EXPECT_EQ(window.state().wave_volume(), 25);
    EXPECT_EQ(volume->value(), 25);
    ASSERT_FALSE(mixer.wave_writes().empty());
    const std::uint32_t word = mixer.wave_writes().back();
    EXPECT_EQ(word & 0xffff, word >> 16);  // both channels alike
    EXPECT_GT(word & 0xffff, 0u);
    EXPECT_LT(word & 0xffff, 0x8000u);
    volume->setValue(60);
    EXPECT_DOUBLE_EQ(keys->Volume(), 0.6);

    // Repeat and shuffle: a click is seen over the bus, and the bus's choice
    // shows on the buttons.
    repeat->click();
    EXPECT_EQ(keys->LoopStatus(), "Playlist");
    keys->SetLoopStatus("Track");
    EXPECT_TRUE(repeat->isChecked());
    EXPECT_EQ(repeat->text(), "&Repeat one");
    keys->SetShuffle(true);
    EXPECT_TRUE(shuffle->isChecked());
    shuffle->click();
    EXPECT_FALSE(keys->Shuffle());

    // A play started by the window is the one the bus sees and pauses.
    window.state().Enqueue(SomeFiles(2), false);
    window.findChild<QPushButton*>("playButton")->click();
    EXPECT_EQ(keys->PlaybackStatus(), "Playing");
    EXPECT_EQ(keys->Metadata().value("xesam:title").toString(), "track0");
    keys->Next();
    EXPECT_EQ(window.queue().current(), 1);
    EXPECT_EQ(keys->Metadata().value("xesam:title").toString(), "track1");
    keys->Pause();
    EXPECT_TRUE(window.state().paused());
    EXPECT_EQ(engine.mode, 4);

    // At the join of two files in one play, the window and the media keys
    // show the new one, and clients hear that the position is at its start.
    keys->SetLoopStatus("None");
    window.state().Enqueue(SomeFiles(1), false);  // row 2, after the paused row 1
    keys->Play();
    ASSERT_EQ(engine.queued.size(), 1u);
    QSignalSpy seeked(keys, &qt::MprisPlayerAdaptor::Seeked);
    ASSERT_TRUE(JoinTheQueuedFile(window.state()));
    EXPECT_EQ(window.queue().current(), 2);
    EXPECT_EQ(keys->Metadata().value("xesam:title").toString(), "track0");
    EXPECT_TRUE(window.findChild<QLabel*>("titleLabel")->text().startsWith("track0"));
    ASSERT_EQ(seeked.count(), 1);
    EXPECT_EQ(seeked.front().front().toLongLong(), 0);
}

}  // namespace
}  // namespace tunebrix::testing_support
