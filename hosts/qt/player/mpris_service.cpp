/*
 * Publishes the player window's state on the session bus as MPRIS 2, plus the hand-over interface.
 * The service is a child of the window. Register puts the object and then the name on the bus and
 * starts a 200 ms poll. Each poll reads every announced adaptor property through Qt's meta-object
 * system, compares a text form of it with the previous poll, and sends PropertiesChanged for what
 * differs. It also checks the position against the elapsed time to emit Seeked on jumps. Reads go
 * through Answer with a fallback value and writes through Run with a label.
 * HandOverToRunningPlayer is the client side of the hand-over.
 */
#include "hosts/qt/player/mpris_service.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaProperty>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "hosts/file_tags/file_tags.h"
#include "hosts/qt/player/file_names.h"
#include "hosts/qt/player/mpris_adaptors.h"
#include "hosts/qt/player/play_queue.h"
#include "hosts/qt/player/player_state.h"
#include "hosts/qt/player/player_window.h"

namespace tunebrix::qt {

namespace {

// Poll interval in milliseconds.
constexpr int kPollMs = 200;
// A position further than this from where playing would have taken it is a
// seek that clients are told of.
constexpr qlonglong kSeekSlackUs = 1'000'000;
// How many polls a seek asked for over the bus may take to show in the
// control's position (it moves at the control's own poll).
constexpr int kSeekPolls = 3;
// The MPRIS track id meaning no current track, used whenever nothing has a title.
constexpr char kNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// The empty third argument is the invalidated list: clients receive every new value inline and
// never have to ask again.
void SendPropertiesChanged(const QString& interface, const QVariantMap& changed) {
    QDBusMessage signal = QDBusMessage::createSignal(kMprisPath, "org.freedesktop.DBus.Properties",
                                                     "PropertiesChanged");
    signal << interface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

}  // namespace

MprisService::MprisService(PlayerWindow& window)
    : QObject(&window), window_(window), state_(window.state()), guard_(state_.guard()) {
    // The adaptors are children of this object: Qt deletes them with it, and findChild and
    // findChildren find them for polling and for Seeked.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    new HandOverAdaptor(this);
    connect(&poll_, &QTimer::timeout, this, guard_("MPRIS", [this] { Poll(); }));
    // At the join of two files in one play, clients hear the new metadata at
    // once, and that the position went back to the start.
    connect(&state_, &PlayerState::trackJoined, this, guard_("MPRIS", [this] {
        // Polling here sends the new Metadata at once instead of up to 200 ms later.
        Poll();
        if (auto* player = findChild<MprisPlayerAdaptor*>()) emit player->Seeked(0);
    }));
}

// The object is registered before the name, so a client that sees the name finds the object. When
// the name cannot be taken, the object is removed again. The first Poll records a baseline, so
// nothing is announced before clients could have read the values.
bool MprisService::Register() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    if (!bus.registerObject(kMprisPath, this)) return false;
    if (!bus.registerService(kMprisService)) {
        bus.unregisterObject(kMprisPath);
        return false;
    }
    Poll();
    poll_.start(kPollMs);
    return true;
}

// Falls back to "Stopped" when the read cannot be answered.
QString MprisService::PlaybackStatus() {
    return Answer("PlaybackStatus", QString("Stopped"), [this]() -> QString {
        // The player's own account: the control's mode shows a play, a pause
        // or a stop asked for only from its next poll.
        if (!state_.play_held()) return "Stopped";
        return state_.paused() ? "Paused" : "Playing";
    });
}

// Hashes the UTF-8 path with SHA-1 and keeps the first 16 hex digits. Hex digits are valid in an
// object path element, so the id is always "/org/tunebrix/track/t" followed by 16 characters.
QString MprisService::TrackId() {
    if (state_.now_title().isEmpty()) return kNoTrack;
    // The same file keeps its id wherever it moves in the queue.
    const QByteArray hash =
        QCryptographicHash::hash(state_.now_path().toUtf8(), QCryptographicHash::Sha1);
    return "/org/tunebrix/track/t" + QString::fromLatin1(hash.toHex().left(16));
}

// The result is cached per path: cover_for_ is set before the tags are read, so a missing or
// failed cover is not retried for the same file. Every cover goes to one cover.png or cover.jpg in
// the cache folder and is overwritten on each new track. Any MIME type other than image/png gets
// .jpg, and a short write leaves the result empty, so no artUrl is sent.
QString MprisService::CoverFile() {
    const QString path = state_.now_path();
    if (path == cover_for_) return cover_file_;
    cover_for_ = path;
    cover_file_.clear();
    const file_tags::FileTags tags = file_tags::ReadFileTags(HostName(path));
    if (!tags.id3v2 || !tags.id3v2->cover) return cover_file_;
    const file_tags::CoverArt& cover = *tags.id3v2->cover;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!QDir().mkpath(dir)) return cover_file_;
    const QString extension = cover.mime_type == "image/png" ? "png" : "jpg";
    QFile file(dir + "/cover." + extension);
    const auto* bytes = reinterpret_cast<const char*>(cover.data.data());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        file.write(bytes, static_cast<qint64>(cover.data.size())) ==
            static_cast<qint64>(cover.data.size()))
        cover_file_ = file.fileName();
    return cover_file_;
}

QVariantMap MprisService::Metadata() {
    return Answer("Metadata", QVariantMap{}, [this] { return CurrentMetadata(); });
}

// Without a title, only the trackid (NoTrack) is sent.
QVariantMap MprisService::CurrentMetadata() {
    QVariantMap metadata;
    metadata["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath(TrackId()));
    if (state_.now_title().isEmpty()) return metadata;
    // The control reports milliseconds and MPRIS wants microseconds: 215000 ms becomes 215000000
    // µs.
    metadata["mpris:length"] = static_cast<qlonglong>(state_.control().get_MP3GetLength()) * 1000;
    metadata["xesam:title"] = state_.now_title();
    // The artist is sent as a one-element list.
    if (!state_.now_artist().isEmpty()) metadata["xesam:artist"] = QStringList{state_.now_artist()};
    if (!state_.now_album().isEmpty()) metadata["xesam:album"] = state_.now_album();
    metadata["xesam:url"] = QUrl::fromLocalFile(state_.now_path()).toString();
    const QString cover = CoverFile();
    if (!cover.isEmpty()) metadata["mpris:artUrl"] = QUrl::fromLocalFile(cover).toString();
    return metadata;
}

qlonglong MprisService::PositionUs() {
    return Answer("Position", qlonglong{0}, [this] {
        return static_cast<qlonglong>(state_.control().get_MP3GetCurrentPos()) * 1000;
    });
}

double MprisService::Volume() {
    // A wave volume of 0..100 maps to 0..1, for example 75 to 0.75, and a negative value reads as
    // 0.
    return Answer("Volume", 1.0, [this] { return std::max(state_.wave_volume(), 0) / 100.0; });
}

void MprisService::SetVolume(double volume) {
    Run("Volume", [&] {
        // Clamps before scaling: 0.333 becomes 33, and 1.7 becomes 100.
        state_.SetWaveVolume(static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100)));
    });
}

bool MprisService::CanGoNext() {
    return Answer("CanGoNext", false, [this] { return state_.CanGoNext(); });
}

bool MprisService::CanGoPrevious() {
    return Answer("CanGoPrevious", false, [this] { return state_.CanGoPrevious(); });
}

bool MprisService::CanPlay() {
    return Answer("CanPlay", false, [this] { return state_.CanPlay(); });
}

bool MprisService::CanSeek() {
    return Answer("CanSeek", false, [this] { return state_.CanSeek(); });
}

QString MprisService::LoopStatus() {
    // Loop and shuffle are read from the order directly, without Answer's fallback.
    return LoopName(state_.order().loop);
}

void MprisService::SetLoopStatus(const QString& status) {
    Run("Repeat", [&] {
        // A name the player does not know leaves the order as it is.
        if (const std::optional<Loop> loop = LoopFromName(status)) state_.SetLoop(*loop);
    });
}

bool MprisService::Shuffle() {
    return state_.order().shuffle;
}

void MprisService::SetShuffle(bool on) {
    Run("Shuffle", [&] { state_.SetShuffle(on); });
}

void MprisService::Seek(qlonglong offset_us) {
    Run("Seek", [&] {
        // Microseconds become milliseconds truncated toward zero: -2,500,500 µs gives -2500 ms.
        // The next three polls treat a jump as a seek even across a track change.
        state_.SeekBy(static_cast<int>(offset_us / 1000));
        seek_polls_left_ = kSeekPolls;
    });
}

void MprisService::SetPosition(const QDBusObjectPath& track, qlonglong position_us) {
    Run("Seek", [&] {
        // A request for another track (one that has since ended) is ignored.
        if (track.path() != TrackId() || position_us < 0) return;
        state_.SeekTo(static_cast<int>(position_us / 1000));
        seek_polls_left_ = kSeekPolls;
    });
}

void MprisService::OpenUri(const QString& uri) {
    Run("Open", [&] {
        const QUrl url(uri);
        // Only file URLs are accepted. A negative row means nothing was queued, and then nothing
        // is played.
        if (!url.isLocalFile()) return;
        const int row = state_.Enqueue({url.toLocalFile()}, false);
        if (row >= 0) state_.PlayRow(row);
    });
}

// Only children carrying a "D-Bus Interface" class info count. Starting at propertyOffset skips
// the properties inherited from QObject. Constant properties are left out, as are names in the
// comma-separated "tunebrix.unannounced" info, which must contain no spaces. The root adaptor's
// properties are all constant, so only Player properties are polled.
std::vector<MprisService::Announced> MprisService::AnnouncedProperties() {
    std::vector<Announced> table;
    for (QDBusAbstractAdaptor* adaptor : findChildren<QDBusAbstractAdaptor*>()) {
        const QMetaObject* meta = adaptor->metaObject();
        const int info = meta->indexOfClassInfo("D-Bus Interface");
        if (info < 0) continue;
        const QString interface = meta->classInfo(info).value();
        const int quiet_info = meta->indexOfClassInfo("tunebrix.unannounced");
        const QStringList unannounced =
            quiet_info < 0 ? QStringList()
                           : QString(meta->classInfo(quiet_info).value()).split(',');
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.isConstant() || unannounced.contains(property.name())) continue;
            table.push_back({adaptor, interface, property});
        }
    }
    return table;
}

// A QVariantMap is a QMap, iterated in key order, so equal maps always give equal text: {"a": 1}
// gives "a=1;".
QString MprisService::ComparableText(const QVariant& value) {
    // An object path (the track id) is compared by its text; a map by its
    // entries'.
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = value.toMap();
        QString text;
        for (auto it = map.begin(); it != map.end(); ++it)
            text += it.key() + "=" + ComparableText(it.value()) + ";";
        return text;
    }
    if (value.metaType() == QMetaType::fromType<QStringList>())
        return value.toStringList().join(",");
    return value.toString();
}

void MprisService::Poll() {
    // The table is built lazily, on the first poll, once the adaptors exist.
    if (announced_.empty()) announced_ = AnnouncedProperties();
    // Each interface's changed properties, as clients will hear them.
    std::map<QString, QVariantMap> changed;
    QHash<QString, QString> now;
    for (const Announced& entry : announced_) {
        const QString key = entry.interface + "." + entry.property.name();
        const QVariant value = entry.property.read(entry.adaptor);
        now[key] = ComparableText(value);
        // A key seen for the first time is only recorded; a value is reported only when it differs
        // from the previous poll.
        if (last_.contains(key) && last_.value(key) != now[key])
            changed[entry.interface][entry.property.name()] = value;
    }
    const bool first = last_.isEmpty();
    last_ = now;
    // operator[] inserts an empty map when the Player interface has no changes, which is why empty
    // maps are skipped when sending.
    const QVariantMap& player_changes = changed["org.mpris.MediaPlayer2.Player"];

    const qint64 now_ms = QDateTime::currentMSecsSinceEpoch();
    const qlonglong position = PositionUs();
    // The distance playing should have moved the position: 200 ms between polls gives 200,000 µs,
    // and 0 when not playing.
    const qlonglong played_us = PlaybackStatus() == "Playing" ? (now_ms - last_poll_ms_) * 1000 : 0;
    // The position the control gives for a new file settles one poll later;
    // a seek asked for over the bus counts all the same, however early.
    const bool new_track = player_changes.contains("Metadata") || track_changed_last_poll_;
    track_changed_last_poll_ = player_changes.contains("Metadata");
    const bool seek_asked = seek_polls_left_ > 0;
    if (seek_asked) --seek_polls_left_;
    // With a last position of 10,000,000 µs, 200,000 µs played and a new position of 30,000,000
    // µs, the gap is 19,800,000 µs, over the 1,000,000 µs slack, so it is a jump. During a track
    // change, this poll or the one before, a jump counts only when a seek was asked for.
    const bool jumped = !first && (seek_asked || !new_track) &&
                        std::llabs(position - (last_position_us_ + played_us)) > kSeekSlackUs;
    // A detected jump closes the seek window so that later moves are judged anew.
    if (jumped) seek_polls_left_ = 0;
    last_poll_ms_ = now_ms;
    last_position_us_ = position;
    // Each non-empty interface's changes go out on the bus and are also emitted as
    // PropertiesAnnounced for in-process listeners.
    for (const auto& [interface, properties] : changed)
        if (!properties.isEmpty()) {
            SendPropertiesChanged(interface, properties);
            emit PropertiesAnnounced(interface, properties);
        }
    // A play that ended jumps back to the start without a seek.
    if (jumped && position != 0) AnnounceSeek();
}

void MprisService::AnnounceSeek() {
    // Seeked carries the current position in microseconds.
    if (auto* player = findChild<MprisPlayerAdaptor*>()) emit player->Seeked(PositionUs());
}

// Returns false when there is no session bus or no player holds the name. Paths are made absolute
// against this process's current folder, since the running player has its own. The call waits for
// the answer, and only a method reply counts as success; an error reply or a timeout gives false.
bool HandOverToRunningPlayer(const QStringList& paths) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kMprisService)) return false;
    QStringList absolute;
    for (const QString& path : paths) absolute << QFileInfo(path).absoluteFilePath();
    QDBusInterface running(kMprisService, kMprisPath, kHandOverInterface, bus);
    const QDBusMessage reply = running.call("Enqueue", absolute);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace tunebrix::qt
