// tunebrix-player's window: an MP3 player with a play queue, built on the
// control the way any host application would use it, through its C++
// interface and its events only. The control sits on the window with its
// face; the window shows the player's state (PlayerState) and the polled
// properties, and forwards what the user does to the state. The queue is the
// main area; the control's other members sit in a side panel that folds away.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "hosts/qt/control_site.h"
#include "hosts/qt/player/player_state.h"

class QDockWidget;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QSlider;

namespace tunebrix::qt {

class PlayQueue;
class SidePanel;

class PlayerWindow final : public QMainWindow {
  public:
    // `settings_file`: where the control's settings are saved with the
    // window (empty: not saved); the queue is kept beside it in
    // player-queue.ini. `services`: left empty, the real engine, files and
    // sound server.
    explicit PlayerWindow(std::filesystem::path settings_file, PlayerServices services = {});
    ~PlayerWindow() override;

    PlayerState& state() { return *state_; }
    PlayQueue& queue() { return state_->queue(); }
    QListView& queue_view() { return *queue_view_; }
    PlayerInterface& control() { return site_->player(); }
    QString status_text() const;

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    QWidget* BuildFilePanel();
    QWidget* BuildTransportPanel();
    QWidget* BuildQueuePanel();
    QDockWidget* BuildSidePanel();
    void BuildShortcuts();
    void ChooseFiles();
    void ShowNow();
    void ShowOrder();
    void Refresh();
    void SeekToSlider();
    // The row selected in the queue's view; -1: none.
    int SelectedRow() const;
    void RemoveSelected();
    void MoveSelected(int delta);
    void KeepPanelShown();

    PlayerState* state_ = nullptr;
    const SlotGuard& guard_;
    std::unique_ptr<ControlSite> site_;
    QTimer refresh_;

    QListView* queue_view_ = nullptr;
    SidePanel* side_tabs_ = nullptr;
    QDockWidget* side_panel_ = nullptr;
    QPushButton* panel_button_ = nullptr;
    QPushButton* repeat_ = nullptr;
    QPushButton* shuffle_ = nullptr;
    QLabel* title_label_ = nullptr;
    QLabel* file_label_ = nullptr;
    QLabel* facts_label_ = nullptr;
    QLabel* time_label_ = nullptr;
    QLabel* mode_label_ = nullptr;
    QSlider* position_ = nullptr;
    QProgressBar* level_ = nullptr;
};

}  // namespace tunebrix::qt
