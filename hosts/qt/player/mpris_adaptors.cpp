/*
 * Thin D-Bus adaptors, each created as a child of the MprisService, that forward every property
 * read and method call to that service. Commands that change playback go through service_->Run
 * with a label, and property getters go to service methods that wrap their own reads. Quit and
 * Enqueue are pushed through the event loop so that the D-Bus reply is sent before their work
 * runs.
 */
#include "hosts/qt/player/mpris_adaptors.h"

#include <QApplication>
#include <QTimer>

#include "hosts/qt/player/mpris_service.h"
#include "hosts/qt/player/player_state.h"
#include "hosts/qt/player/player_window.h"

namespace tunebrix::qt {

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

void MprisRootAdaptor::Raise() {
    // showNormal undoes a minimize first; raise and activateWindow then bring the window forward
    // and give it focus.
    service_->Run("Raise", [this] {
        PlayerWindow& window = service_->window();
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
}

// Quits the whole application through qApp, not just the service.
void MprisRootAdaptor::Quit() {
    // After the reply has gone out.
    QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisPlayerAdaptor::PlaybackStatus() const {
    return service_->PlaybackStatus();
}

QString MprisPlayerAdaptor::LoopStatus() const {
    return service_->LoopStatus();
}

void MprisPlayerAdaptor::SetLoopStatus(const QString& status) {
    service_->SetLoopStatus(status);
}

bool MprisPlayerAdaptor::Shuffle() const {
    return service_->Shuffle();
}

void MprisPlayerAdaptor::SetShuffle(bool on) {
    service_->SetShuffle(on);
}

QVariantMap MprisPlayerAdaptor::Metadata() const {
    return service_->Metadata();
}

double MprisPlayerAdaptor::Volume() const {
    return service_->Volume();
}

void MprisPlayerAdaptor::SetVolume(double volume) {
    service_->SetVolume(volume);
}

// The service answers in microseconds, as MPRIS positions are.
qlonglong MprisPlayerAdaptor::Position() const {
    return service_->PositionUs();
}

bool MprisPlayerAdaptor::CanGoNext() const {
    return service_->CanGoNext();
}

bool MprisPlayerAdaptor::CanGoPrevious() const {
    return service_->CanGoPrevious();
}

bool MprisPlayerAdaptor::CanPlay() const {
    return service_->CanPlay();
}

bool MprisPlayerAdaptor::CanSeek() const {
    return service_->CanSeek();
}

// Play() is called only when no play is held; with one held, paused or not, only the pause is
// lifted.
void MprisPlayerAdaptor::Play() {
    service_->Run("Play", [this] {
        PlayerState& state = service_->state();
        if (!state.play_held())
            state.Play();
        else
            state.SetPaused(false);
    });
}

// Pause sets the pause whatever the current state, while PlayPause leaves the toggle to the state.
void MprisPlayerAdaptor::Pause() {
    service_->Run("Pause", [this] { service_->state().SetPaused(true); });
}

void MprisPlayerAdaptor::PlayPause() {
    service_->Run("Play/Pause", [this] { service_->state().PlayPause(); });
}

void MprisPlayerAdaptor::Stop() {
    service_->Run("Stop", [this] { service_->state().Stop(); });
}

void MprisPlayerAdaptor::Next() {
    service_->Run("Next", [this] { service_->state().Next(); });
}

void MprisPlayerAdaptor::Previous() {
    service_->Run("Previous", [this] { service_->state().Previous(); });
}

// Seek and SetPosition go to the service rather than straight to the state, because the service
// also opens its seek window for the poll.
void MprisPlayerAdaptor::Seek(qlonglong Offset) {
    service_->Seek(Offset);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    service_->SetPosition(TrackId, Position);
}

void MprisPlayerAdaptor::OpenUri(const QString& Uri) {
    service_->OpenUri(Uri);
}

HandOverAdaptor::HandOverAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

// The outer lambda copies the service pointer and the list instead of capturing this. Using the
// service as the timer's context drops the call if the service is destroyed first.
void HandOverAdaptor::Enqueue(const QStringList& paths) {
    // After the reply: a folder search runs the message loop.
    MprisService* service = service_;
    QTimer::singleShot(0, service, [service, paths] {
        service->Run("Add", [&] {
            service->state().Enqueue(paths);
            service->window().raise();
        });
    });
}

}  // namespace tunebrix::qt
