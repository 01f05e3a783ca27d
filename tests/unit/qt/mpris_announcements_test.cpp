// The media keys' properties: every one the Player interface declares that
// can change is announced to clients when it changes, from the same
// declarations QtDBus answers reads with.
#include <QMetaProperty>
#include <fstream>
#include <functional>
#include <set>

#include "hosts/qt/player/mpris_adaptors.h"
#include "hosts/qt/player/mpris_service.h"
#include "hosts/qt/player/player_state.h"
#include "hosts/qt/player/player_window.h"
#include "qt_fixture.h"

namespace tunebrix::testing_support {
namespace {

class MprisAnnouncements : public QtSiteTest {};

TEST_F(MprisAnnouncements, EveryPlayerPropertyThatChangesIsAnnounced) {
    mixer.add_wave_device(0x80008000);
    qt::PlayerWindow window{{}, PlayerServices{nullptr, &engine, nullptr, &multimedia}};
    qt::PlayerState& state = window.state();
    qt::MprisService service(window);
    std::set<QString> heard_in_poll;
    QObject::connect(&service, &qt::MprisService::PropertiesAnnounced,
                     [&](const QString& interface, const QVariantMap& changed) {
                         for (const QString& name : changed.keys())
                             heard_in_poll.insert(interface + "." + name);
                     });
    service.Poll();  // what clients see first: nothing is announced
    EXPECT_TRUE(heard_in_poll.empty());

    QStringList files;
    for (const char* name : {"a.mp3", "b.mp3"}) {
        const auto path = system_directory.path() / name;
        std::ofstream(path) << std::string(4096, '\0');
        files << QString::fromStdString(path.string());
    }
    const QString player = "org.mpris.MediaPlayer2.Player.";
    const struct {
        const char* what;
        std::function<void()> change;
        std::set<QString> announced;  // among what the poll announces
    } cases[] = {
        {"the volume", [&] { state.SetWaveVolume(30); }, {player + "Volume"}},
        {"repeat", [&] { state.SetLoop(qt::Loop::kPlaylist); }, {player + "LoopStatus"}},
        {"shuffle", [&] { state.SetShuffle(true); }, {player + "Shuffle"}},
        {"files queued",
         [&] { state.Enqueue(files, false); },
         {player + "CanPlay", player + "CanPause", player + "CanGoNext", player + "CanGoPrevious"}},
        {"a play",
         [&] { state.PlayRow(0); },
         {player + "PlaybackStatus", player + "Metadata", player + "CanSeek"}},
    };
    std::set<QString> heard;
    for (const auto& c : cases) {
        heard_in_poll.clear();
        c.change();
        service.Poll();
        for (const QString& name : c.announced)
            EXPECT_TRUE(heard_in_poll.contains(name)) << c.what << ": " << name.toStdString();
        heard.insert(heard_in_poll.begin(), heard_in_poll.end());
        heard_in_poll.clear();
        service.Poll();  // told once: nothing more while nothing changes
        EXPECT_TRUE(heard_in_poll.empty()) << c.what;
    }

    // Each declared property that can change was heard; the position is
    // read, never announced, and the one rate never changes.
    std::set<QString> declared;
    const QMetaObject& meta = qt::MprisPlayerAdaptor::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        const QString name = property.name();
        if (!property.isConstant() && name != "Position" && name != "Rate")
            declared.insert(player + name);
    }
    EXPECT_EQ(heard, declared);
}

}  // namespace
}  // namespace tunebrix::testing_support
