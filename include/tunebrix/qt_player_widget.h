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
    /// Creates the control on this widget; throws Error when creation fails.
    explicit QtPlayerWidget(QWidget* parent = nullptr);
    ~QtPlayerWidget() override;

    /// The control's player: files, transport, tags, volumes, search, events.
    Player& player() { return *player_; }

    /// The size the control keeps.
    QSize sizeHint() const override;

  private:
    QWidget* face_ = nullptr;
    std::unique_ptr<Player> player_;
};

}  // namespace tunebrix
