// tunebrix::QtPlayerWidget: the control on a Qt form (component Tunebrix::qt).
#pragma once

#include <QMetaType>
#include <QString>
#include <QWidget>
#include <memory>

#include "tunebrix/export.h"
#include "tunebrix/player.h"

namespace tunebrix {

/// The control sited on a Qt form: its 48 x 48 face on white, its poll as a
/// timer on the Qt event loop. The player's callbacks arrive on that loop;
/// wait_until_ended() and run_for() run it too.
///
/// The widget tells what the player does through Qt signals, emitted on the
/// QApplication's thread from the player's callbacks. It sets the player's
/// on_mode_changed, on_play_finished, on_error, on_position and
/// on_length_changed callbacks for that: a callback set through player()
/// replaces the widget's, and its signal falls silent.
///
/// Needs a QApplication; every member is called on its thread. Several
/// widgets play side by side (see Player). Link Tunebrix::qt (pkg-config:
/// tunebrix-qt).
class TUNEBRIX_API QtPlayerWidget : public QWidget {
    Q_OBJECT

  public:
    /// Creates the control on this widget, on the thread of the QApplication.
    /// @param parent the parent widget, or none
    /// @throws Error 22007 when the engine cannot be deployed or loaded
    explicit QtPlayerWidget(QWidget* parent = nullptr);
    /// Stops what plays and destroys the control (the engine shuts down for
    /// every player of the process).
    ~QtPlayerWidget() override;

    /// The control's player: files, transport, tags, volumes, search, events.
    /// @return the player; it lives as long as the widget
    Player& player() { return *player_; }

    /// The size the control keeps, 48 x 48 pixels at 96 dots per inch.
    /// @return the control's size
    QSize sizeHint() const override;

    /// How often positionChanged() may be emitted while a file plays.
    /// @return the interval of the player's on_position() callback, in
    ///         milliseconds (250 unless set)
    int positionInterval() const;
    /// Sets how often the position is told while a file plays: the interval
    /// of the player's on_position() callback, which the widget sets again
    /// (replacing one set through player()).
    /// @param milliseconds the interval; at least 1
    void setPositionInterval(int milliseconds);

  public slots:
    /// Opens a file through the player and tells of it: trackChanged() with
    /// its path and durationChanged() with its length.
    /// @param path the MP3 file; relative to the directory the widget was made in
    /// @throws Error 22001 when the file is missing or holds no MPEG audio
    ///         (no signal is emitted then)
    void open(const QString& path);
    /// Plays, as Player::play(); modeChanged() follows.
    /// @throws Error 22003 when the output cannot be opened
    void play();
    /// Pauses, as Player::pause(); modeChanged() follows.
    /// @throws Error 22002 when the engine refuses to pause
    void pause();
    /// Stops, as Player::stop(); modeChanged() follows.
    /// @throws Error 22004 when the engine refuses to stop
    void stop();

  signals:
    /// The play's position changed; emitted from the player's on_position()
    /// while a file plays, and once more when it stops playing.
    /// @param milliseconds the position from the start of the file
    void positionChanged(qint64 milliseconds);
    /// The length of the player's file: told by open() for the file it
    /// opened, and when another file changes the length (one opened through
    /// player(), a queued file that started to be heard: the player's
    /// on_length_changed()).
    /// @param milliseconds the length
    void durationChanged(qint64 milliseconds);
    /// The player's mode changed: at once for open(), play(), pause() and
    /// stop() of the widget, and at the control's look (every 350 ms) for
    /// every change the control sees.
    /// @param mode the new mode
    void modeChanged(tunebrix::PlayMode mode);
    /// A play ended (Player::on_play_finished()).
    void finished();
    /// A failure raised while events ran (Player::on_error()).
    /// @param code the control's code
    /// @param text its text
    void error(int code, const QString& text);
    /// open() opened a file.
    /// @param path the path as it was given to open()
    void trackChanged(const QString& path);

  private:
    void ModeIs(PlayMode mode);
    void LookAtPosition();

    struct State;

    QWidget* face_ = nullptr;
    std::unique_ptr<Player> player_;
    std::unique_ptr<State> state_;  // what the signals follow; grows without changing the layout
};

}  // namespace tunebrix

Q_DECLARE_METATYPE(tunebrix::PlayMode)
