// The player on the session bus as org.mpris.MediaPlayer2.tunebrix: the
// desktop's media keys and sound menu reach it through the MPRIS 2 root and
// Player interfaces, and a second start of the program hands its files over
// through org.tunebrix.Player. The service reads the player's state every
// 200 ms and tells clients what changed (PropertiesChanged, Seeked).
#pragma once

#include <QDBusObjectPath>
#include <QHash>
#include <QMetaProperty>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <utility>
#include <vector>

#include "hosts/qt/player/slot_guard.h"

namespace tunebrix::qt {

class PlayerState;
class PlayerWindow;

inline constexpr char kMprisService[] = "org.mpris.MediaPlayer2.tunebrix";
inline constexpr char kMprisPath[] = "/org/mpris/MediaPlayer2";
inline constexpr char kHandOverInterface[] = "org.tunebrix.Player";

class MprisService final : public QObject {
    Q_OBJECT
  public:
    explicit MprisService(PlayerWindow& window);

    // Exports the object and takes the name; false when the bus is not
    // there or another player holds the name.
    bool Register();

    PlayerWindow& window() { return window_; }
    PlayerState& state() { return state_; }

    // Every call from the bus runs inside the window's error boundary (QtDBus
    // carries no exceptions): a failure shows in the window, and a property
    // read answers `fallback`.
    template <typename Body>
    void Run(const QString& action, Body&& body) {
        guard_.run(action, std::forward<Body>(body));
    }
    template <typename T, typename Body>
    T Answer(const QString& property, T fallback, Body&& body) {
        guard_.run(property, [&] { fallback = body(); });
        return fallback;
    }

    // Player properties as clients read them.
    QString PlaybackStatus();
    QVariantMap Metadata();
    qlonglong PositionUs();
    double Volume();
    void SetVolume(double volume);
    bool CanGoNext();
    bool CanGoPrevious();
    bool CanPlay();
    bool CanSeek();
    QString LoopStatus();
    void SetLoopStatus(const QString& status);
    bool Shuffle();
    void SetShuffle(bool on);

    void Seek(qlonglong offset_us);
    void SetPosition(const QDBusObjectPath& track, qlonglong position_us);
    void OpenUri(const QString& uri);
    void AnnounceSeek();

    // Reads every announced property now and tells clients of those that
    // changed since the last poll (the timer polls every 200 ms).
    void Poll();

  signals:
    // What a poll told clients, one interface at a time.
    void PropertiesAnnounced(const QString& interface, const QVariantMap& changed);

  private:
    // A property whose changes clients are told of, as its adaptor
    // declares it (mpris_adaptors.h).
    struct Announced {
        QObject* adaptor;
        QString interface;
        QMetaProperty property;
    };
    static QString ComparableText(const QVariant& value);
    std::vector<Announced> AnnouncedProperties();
    QVariantMap CurrentMetadata();
    QString TrackId();
    QString CoverFile();

    PlayerWindow& window_;
    PlayerState& state_;
    SlotGuard guard_;
    QTimer poll_;
    std::vector<Announced> announced_;
    // The announced properties as clients last heard them, as text
    // ("interface.name").
    QHash<QString, QString> last_;
    qlonglong last_position_us_ = 0;
    bool track_changed_last_poll_ = false;
    int seek_polls_left_ = 0;  // a seek asked for over the bus, not yet seen
    qint64 last_poll_ms_ = 0;
    QString cover_for_;  // the file whose cover is in the cache
    QString cover_file_;
};

// Hands `paths` to the player that holds the name; false when none does.
bool HandOverToRunningPlayer(const QStringList& paths);

}  // namespace tunebrix::qt
