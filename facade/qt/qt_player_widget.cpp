#include "tunebrix/qt_player_widget.h"

#include <QTimer>
#include <algorithm>

#include "facade/qt/qt_site.h"

namespace tunebrix {

// What the signals are emitted against: the last mode, position and length
// told, and the timer that looks at the position while a file plays.
struct QtPlayerWidget::State {
    QTimer position_timer;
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
    state_->position_timer.setInterval(kDefaultPositionInterval);
    connect(&state_->position_timer, &QTimer::timeout, this, [this] { LookAtPosition(); });
    player_->on_mode_changed([this](PlayMode mode) { ModeIs(mode); });
    player_->on_play_finished([this] { emit finished(); });
    player_->on_error([this](const Error& failure) {
        emit error(failure.code(), QString::fromUtf8(failure.what()));
    });
}

// The player goes first: it terminates the control while its face, a child
// of this widget, still exists.
QtPlayerWidget::~QtPlayerWidget() {
    state_->position_timer.stop();
    player_.reset();
}

QSize QtPlayerWidget::sizeHint() const {
    return face_ != nullptr ? face_->size() : QSize();
}

int QtPlayerWidget::positionInterval() const {
    return state_->position_timer.interval();
}

void QtPlayerWidget::setPositionInterval(int milliseconds) {
    state_->position_timer.setInterval(std::max(milliseconds, 1));
}

void QtPlayerWidget::open(const QString& path) {
    player_->open(path.toStdString());
    emit trackChanged(path);
    state_->duration = player_->length().count();
    emit durationChanged(state_->duration);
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
    if (mode == PlayMode::playing) {
        state_->position_timer.start();
    } else {
        state_->position_timer.stop();
    }
    LookAtPosition();
}

void QtPlayerWidget::LookAtPosition() {
    const qint64 position = player_->position().count();
    if (position == state_->position) return;
    state_->position = position;
    emit positionChanged(position);
}

}  // namespace tunebrix
