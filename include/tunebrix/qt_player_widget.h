// tunebrix::QtPlayerWidget: the control on a Qt form (component Tunebrix::qt).
#pragma once

#include <QWidget>
#include <memory>

#include "tunebrix/export.h"
#include "tunebrix/player.h"

namespace tunebrix {

/// The control sited on a Qt form: its 48 x 48 face on white, its poll as a
/// timer on the Qt event loop. The player's callbacks arrive on that loop;
/// wait_until_ended() and run_for() run it too.
///
/// Needs a QApplication; link Tunebrix::qt.
class TUNEBRIX_API QtPlayerWidget : public QWidget {
  public:
    /// Creates the control on this widget, on the thread of the QApplication.
    /// @param parent the parent widget, or none
    /// @throws Error 22007 when the engine cannot be deployed or loaded
    explicit QtPlayerWidget(QWidget* parent = nullptr);
    /// Stops what plays and destroys the control (the engine shuts down for
    /// every player of the process).
    ~QtPlayerWidget() override;

    /// The control's player: files, transport, tags, volumes, search, events.
    /// Call it on the QApplication's thread; one player per process (see
    /// Player).
    /// @return the player; it lives as long as the widget
    Player& player() { return *player_; }

    /// The size the control keeps, 48 x 48 pixels at 96 dots per inch.
    /// @return the control's size
    QSize sizeHint() const override;

  private:
    QWidget* face_ = nullptr;
    std::unique_ptr<Player> player_;
};

}  // namespace tunebrix
