#include "tunebrix/qt_player_widget.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "facade/qt/qt_site.h"

namespace tunebrix {

// What the signals are emitted against: the last mode, position and length
// told, and how often the player tells the position while a file plays.
struct QtPlayerWidget::State {
    int position_interval = 0;
    PlayMode mode = PlayMode::no_file;
    qint64 position = -1;
    qint64 duration = -1;
};

namespace {
constexpr int kDefaultPositionInterval = 250;
}

QtPlayerWidget::QtPlayerWidget(QWidget* parent)
    : QWidget(parent), state_(std::make_unique<State>()) {
    auto site = std::make_unique<detail::QtSite>(this);
    face_ = site->face();
    player_.reset(new Player(std::move(site)));
    setPositionInterval(kDefaultPositionInterval);
    // The control may have shown a queued file's length to ModeIs() before
    // the player tells it: each length is told once.
    player_->on_length_changed([this](Player::milliseconds length) {
        if (length.count() == state_->duration) return;
        state_->duration = length.count();
        emit durationChanged(state_->duration);
    });
    player_->on_mode_changed([this](PlayMode mode) { ModeIs(mode); });
    player_->on_play_finished([this] { emit finished(); });
    player_->on_error([this](const Error& failure) {
        emit error(failure.code(), QString::fromUtf8(failure.what()));
    });
}

// The player goes first: it terminates the control while its face, a child
// of this widget, still exists.
QtPlayerWidget::~QtPlayerWidget() {
    player_.reset();
}

QSize QtPlayerWidget::sizeHint() const {
    return face_ != nullptr ? face_->size() : QSize();
}

int QtPlayerWidget::positionInterval() const {
    return state_->position_interval;
}

void QtPlayerWidget::setPositionInterval(int milliseconds) {
    state_->position_interval = std::max(milliseconds, 1);
    player_->on_position(std::chrono::milliseconds(state_->position_interval),
                         [this](Player::milliseconds position) {
                             if (position.count() == state_->position) return;
                             state_->position = position.count();
                             emit positionChanged(state_->position);
                         });
}

void QtPlayerWidget::open(const QString& path) {
    // A file opened here tells its length even when it is the length before.
    const qint64 told = std::exchange(state_->duration, -1);
    try {
        player_->open(path.toStdString());
    } catch (...) {
        state_->duration = told;
        throw;
    }
    emit trackChanged(path);
    ModeIs(player_->mode());
    LookAtPosition();
}

void QtPlayerWidget::play() {
    player_->play();
    ModeIs(player_->mode());
}

void QtPlayerWidget::pause() {
    player_->pause();
    ModeIs(player_->mode());
}

void QtPlayerWidget::stop() {
    player_->stop();
    ModeIs(player_->mode());
}

void QtPlayerWidget::ModeIs(PlayMode mode) {
    // A file opened through player() changes the length without open().
    if (const qint64 length = player_->length().count(); length != state_->duration) {
        state_->duration = length;
        emit durationChanged(length);
    }
    if (mode == state_->mode) return;
    state_->mode = mode;
    emit modeChanged(mode);
    LookAtPosition();
}

void QtPlayerWidget::LookAtPosition() {
    const qint64 position = player_->position().count();
    if (position == state_->position) return;
    state_->position = position;
    emit positionChanged(position);
}

}  // namespace tunebrix
