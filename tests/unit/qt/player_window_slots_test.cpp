// tunebrix-player's window when the control's calls fail: each slot ends in
// the window's one guard, which shows the failure in the status bar, and the
// window goes on (Qt's event loop carries no exceptions).
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "hosts/qt/player/file_names.h"
#include "hosts/qt/player/mpris_adaptors.h"
#include "hosts/qt/player/mpris_service.h"
#include "hosts/qt/player/play_queue.h"
#include "hosts/qt/player/player_window.h"
#include "platform/automation/code_page.h"
#include "qt_fixture.h"
#include "tests/unit/tags/tag_test_files.h"

namespace tunebrix::testing_support {
namespace {

using namespace Qt::StringLiterals;

class PlayerWindowSlots : public QtSiteTest {
  protected:
    // A file the control opens (the scripted engine takes any file).
    QString SomeFile() {
        const auto path = system_directory.path() / "some.mp3";
        std::ofstream(path) << std::string(4096, '\0');
        return QString::fromStdString(path.string());
    }
    QPushButton* Button(const char* name) { return window.findChild<QPushButton*>(name); }

    qt::PlayerWindow window{{}, PlayerServices{nullptr, &engine, nullptr, &multimedia}};
};

TEST_F(PlayerWindowSlots, AFailedCallShowsInTheStatusBarAndTheWindowGoesOn) {
    window.state().OpenFile(SomeFile());
    ASSERT_TRUE(window.findChild<QLabel*>("factsLabel")->text().contains("44100 Hz"));
    const struct {
        const char* call;
        std::function<void()> trigger;
        const char* action;
    } cases[] = {
        {"Stop", [&] { Button("stopButton")->click(); }, "Stop"},
        {"Seek", [&] { emit window.findChild<QSlider*>("positionSlider")->sliderReleased(); },
         "Seek"},
        {"Close", [&] { Button("closeButton")->click(); }, "Close"},
    };
    for (const auto& c : cases) {
        engine.unreachable = {c.call};
        window.statusBar()->clearMessage();
        c.trigger();
        EXPECT_TRUE(window.status_text().startsWith(QString(c.action) + ": "))
            << c.call << ": " << window.status_text().toStdString();
    }

    // With the engine back, the same buttons work again.
    engine.unreachable.clear();
    window.state().OpenFile(SomeFile());
    Button("playButton")->click();
    EXPECT_EQ(engine.mode, 3);
}

// The media keys and the sound menu call the window from the bus, outside its
// own slots: each call ends in the same guard, so a failing control shows in
// the status bar and no exception reaches QtDBus (which would end the player).
TEST_F(PlayerWindowSlots, AFailedCallFromTheMediaKeysShowsInTheStatusBar) {
    qt::MprisService service(window);
    auto* keys = service.findChild<qt::MprisPlayerAdaptor*>();
    ASSERT_NE(keys, nullptr);
    window.state().OpenFile(SomeFile());
    const struct {
        const char* call;
        std::function<void()> trigger;
        const char* action;
    } cases[] = {
        {"Stop", [&] { keys->Stop(); }, "Stop"},
        {"Seek", [&] { keys->Seek(1'000'000); }, "Seek"},
    };
    for (const auto& c : cases) {
        engine.unreachable = {c.call};
        window.statusBar()->clearMessage();
        EXPECT_NO_THROW(c.trigger()) << c.action;
        EXPECT_TRUE(window.status_text().startsWith(QString(c.action) + ": "))
            << c.action << ": " << window.status_text().toStdString();
    }
    // The properties read without an engine answer what a client can show.
    engine.unreachable.clear();
    keys->Play();
    EXPECT_EQ(engine.mode, 3);
    // The control's mode shows the play only at its next poll; the window
    // knows it has started one.
    EXPECT_EQ(keys->PlaybackStatus(), "Playing");
    keys->Pause();
    EXPECT_EQ(engine.mode, 4);
}

// Files named in any script, and one with bytes that are not UTF-8 (found by
// the control's search), queue with their ID3v1 title and artist at once,
// read with the tag layer before they play, and each opens and plays.
TEST_F(PlayerWindowSlots, NamesInEveryScriptQueueWithTheirTagsAndPlay) {
    struct Case {
        std::string name, title, artist;  // bytes, as the file system and the tag hold them
        QString shown_title, shown_artist;
    };
    const Case cases[] = {
        {"Caf\u00e9.mp3", "Caf\xe9", "M\xfcller", u"Caf\u00e9"_s, u"M\u00fcller"_s},
        {"\u041f\u0435\u0441\u043d\u044f.mp3", "\u041f\u0435\u0441\u043d\u044f",
         "\u0413\u0440\u0443\u043f\u043f\u0430", u"\u041f\u0435\u0441\u043d\u044f"_s,
         u"\u0413\u0440\u0443\u043f\u043f\u0430"_s},
        {"\u03a9\u03bc\u03ad\u03b3\u03b1.mp3", "\u03a9", "", u"\u03a9"_s, QString()},
        {"\u591c\u306e\u6b4c.mp3", "\u591c\u306e\u6b4c", "\u6b4c", u"\u591c\u306e\u6b4c"_s,
         u"\u6b4c"_s},
        {"\u0623\u063a\u0646\u064a\u0629.mp3", "\u0623\u063a\u0646\u064a\u0629", "",
         u"\u0623\u063a\u0646\u064a\u0629"_s, QString()},
        {"\U0001F3B5 tune.mp3", "\U0001F3B5", "Osc", u"\U0001F3B5"_s, u"Osc"_s},
        {"Cafe\u0301.mp3", "Cafe\u0301", "", u"Cafe\u0301"_s, QString()},
        {"old\xe9\xff.mp3", "Old disk", "", u"Old disk"_s, QString()},
    };
    QStringList files;
    for (const Case& c : cases) {
        const auto path = system_directory.path() / c.name;
        std::ofstream(path, std::ios::binary)
            << std::string(4096, '\0') + tags::testing::raw_tag(c.title, c.artist, "", "", "");
        files << qt::NameFromHost(path.string());
    }
    ASSERT_EQ(window.state().Enqueue(files, false), 0);
    ASSERT_EQ(window.queue().size(), static_cast<int>(std::size(cases)));
    for (int row = 0; row < window.queue().size(); ++row) {
        const Case& c = cases[row];
        EXPECT_EQ(window.queue().title(row), c.shown_title) << c.name;
        EXPECT_EQ(window.queue().artist(row), c.shown_artist) << c.name;
    }
    for (int row = 0; row < window.queue().size(); ++row) {
        const Case& c = cases[row];
        engine.calls.clear();
        window.state().PlayRow(row);
        EXPECT_FALSE(window.queue().broken(row))
            << c.name << ": " << window.status_text().toStdString();
        EXPECT_EQ(engine.mode, 3) << c.name;
        const std::string opened = "Open " + (system_directory.path() / c.name).string();
        EXPECT_NE(std::find(engine.calls.begin(), engine.calls.end(), opened), engine.calls.end())
            << c.name;
        window.state().Stop();
    }
}

// Under TUNEBRIX_CODEPAGE=1252 (the old code page of names; CTest runs this
// test once more with it), a file whose name that code page cannot carry is
// refused by the control; the queue marks it and says why and what to set.
TEST_F(PlayerWindowSlots, ANameTheCodePageCannotCarryIsMarkedWithTheReason) {
    if (CodePage::system().number() != 1252) GTEST_SKIP() << "names are not in 1252 here";
    const auto path = system_directory.path() / "\u65e5\u672c.mp3";
    std::ofstream(path) << std::string(4096, '\0');
    ASSERT_EQ(window.state().Enqueue({QString::fromStdString(path.string())}), 0);
    EXPECT_TRUE(window.queue().broken(0));
    EXPECT_TRUE(window.status_text().contains("22001")) << window.status_text().toStdString();
    EXPECT_TRUE(window.status_text().contains("ANSI code page 1252 cannot represent"))
        << window.status_text().toStdString();
}

// A playlist dropped or given on the command line queues the files it names.
TEST_F(PlayerWindowSlots, APlaylistQueuesTheFilesItNames) {
    const QString a = SomeFile();
    const auto list = system_directory.path() / "album.m3u";
    std::ofstream(list) << "#EXTM3U\n#EXTINF:1,Some\nsome.mp3\n" << a.toStdString() << "\n";
    ASSERT_EQ(window.state().Enqueue({QString::fromStdString(list.string())}, false), 0);
    ASSERT_EQ(window.queue().size(), 2);
    EXPECT_EQ(window.queue().path(0), a);
    EXPECT_EQ(window.queue().path(1), a);
}

// The control starts no play for a file of less than a millisecond, so no
// end would come to move the queue on: the row is marked and passed over.
TEST_F(PlayerWindowSlots, AFileOfLengthZeroIsPassedOverInTheQueue) {
    engine.length = 0;
    ASSERT_EQ(window.state().Enqueue({SomeFile()}), 0);
    EXPECT_TRUE(window.queue().broken(0));
    EXPECT_TRUE(window.status_text().contains("nothing to play"))
        << window.status_text().toStdString();
    EXPECT_NE(engine.mode, 3);
    Button("playButton")->click();
    EXPECT_NE(engine.mode, 3);
}

// Saving the tag writes only the field the user changed: the empty fields are
// shown empty (not as the control's "No information") and every other byte of
// the tag stays as it was.
TEST_F(PlayerWindowSlots, SavingOneFieldLeavesTheOtherFourAsTheyWere) {
    const auto path = system_directory.path() / "tagged.mp3";
    const std::string before =
        tags::testing::audio(5000) + tags::testing::raw_tag("Old title", "", "Album", "", "");
    tags::testing::write_file(path.string(), before);
    window.state().OpenFile(QString::fromStdString(path.string()));
    const auto field = [&](const char* name) { return window.findChild<QLineEdit*>(name); };
    EXPECT_EQ(field("tagTitle")->text(), "Old title");
    EXPECT_EQ(field("tagArtist")->text(), "");
    EXPECT_EQ(field("tagYear")->text(), "");

    field("tagYear")->setFocus();
    QTest::keyClicks(field("tagYear"), "2024");
    Button("saveTagButton")->click();
    EXPECT_EQ(tags::testing::read_file(path.string()),
              tags::testing::with_tag_bytes(before, 93, "2024"));
    // Saving again with nothing changed writes nothing.
    Button("saveTagButton")->click();
    EXPECT_EQ(tags::testing::read_file(path.string()),
              tags::testing::with_tag_bytes(before, 93, "2024"));
}

// The window hears the control before its creation: a creation that fails
// shows in the status bar instead of "Ready".
TEST_F(QtSiteTest, AFailedCreationShowsInThePlayerWindow) {
    engine.unreachable = {"init"};
    qt::PlayerWindow failed{{}, PlayerServices{nullptr, &engine, nullptr, &multimedia}};
    EXPECT_TRUE(failed.status_text().startsWith("Error ")) << failed.status_text().toStdString();
}

}  // namespace
}  // namespace tunebrix::testing_support
