// The player on the session bus as org.mpris.MediaPlayer2.tunebrix: the
// desktop's media keys and sound menu reach it through the MPRIS 2 root and
// Player interfaces, and a second start of the program hands its files over
// through org.tunebrix.Player. The service reads the player's state every
// 200 ms and tells clients what changed (PropertiesChanged, Seeked).
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <utility>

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

  private:
    void Poll();
    QVariantMap CurrentMetadata();
    QString TrackId();
    QString CoverFile();

    PlayerWindow& window_;
    PlayerState& state_;
    SlotGuard guard_;
    QTimer poll_;
    QVariantMap last_;  // the properties as clients last heard them
    QString last_metadata_key_;
    qlonglong last_position_us_ = 0;
    bool track_changed_last_poll_ = false;
    int seek_polls_left_ = 0;  // a seek asked for over the bus, not yet seen
    qint64 last_poll_ms_ = 0;
    QString cover_for_;  // the file whose cover is in the cache
    QString cover_file_;
};

// org.mpris.MediaPlayer2
class MprisRootAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
  public:
    explicit MprisRootAdaptor(MprisService* service);
    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return "Tunebrix Player"; }
    QString DesktopEntry() const { return "tunebrix-player"; }
    QStringList SupportedUriSchemes() const { return {"file"}; }
    QStringList SupportedMimeTypes() const { return {"audio/mpeg"}; }

  public slots:
    void Raise();
    void Quit();

  private:
    MprisService* service_;
};

// org.mpris.MediaPlayer2.Player
class MprisPlayerAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(bool Shuffle READ Shuffle WRITE SetShuffle)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPlay)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
  public:
    explicit MprisPlayerAdaptor(MprisService* service);
    QString PlaybackStatus() const { return service_->PlaybackStatus(); }
    QString LoopStatus() const { return service_->LoopStatus(); }
    void SetLoopStatus(const QString& status) { service_->SetLoopStatus(status); }
    double Rate() const { return 1.0; }
    void SetRate(double) {}  // one rate only
    bool Shuffle() const { return service_->Shuffle(); }
    void SetShuffle(bool on) { service_->SetShuffle(on); }
    QVariantMap Metadata() const { return service_->Metadata(); }
    double Volume() const { return service_->Volume(); }
    void SetVolume(double volume) { service_->SetVolume(volume); }
    qlonglong Position() const { return service_->PositionUs(); }
    bool CanGoNext() const { return service_->CanGoNext(); }
    bool CanGoPrevious() const { return service_->CanGoPrevious(); }
    bool CanPlay() const { return service_->CanPlay(); }
    bool CanSeek() const { return service_->CanSeek(); }
    bool CanControl() const { return true; }

  public slots:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri);

  signals:
    void Seeked(qlonglong Position);

  private:
    MprisService* service_;
};

// org.tunebrix.Player: what a second start of the program hands over.
class HandOverAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tunebrix.Player")
  public:
    explicit HandOverAdaptor(MprisService* service);

  public slots:
    // Files and folders, as on the command line (absolute paths).
    void Enqueue(const QStringList& paths);

  private:
    MprisService* service_;
};

// Hands `paths` to the player that holds the name; false when none does.
bool HandOverToRunningPlayer(const QStringList& paths);

}  // namespace tunebrix::qt
