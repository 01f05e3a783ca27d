// The player's side panel: the control's members besides the transport, in
// three tabs: the open file's ID3v1 tag, the range, output and volumes, and
// the control's search for MP3 files. Each tab shows the player's state and
// forwards its edits to it.
#pragma once

#include <QTabWidget>
#include <array>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;

namespace tunebrix::qt {

class PlayerState;

class SidePanel final : public QTabWidget {
  public:
    SidePanel(PlayerState& state, QWidget* parent);

    // Shows the tag of the file the control has open.
    void ShowTag();

  private:
    QWidget* BuildTagTab();
    QWidget* BuildSettingsTab();
    QWidget* BuildSearchTab();
    void ApplyRange();
    void ApplyOutput();
    void SaveTag();
    void Search();

    PlayerState& state_;
    std::array<QLineEdit*, 5> tag_fields_{};
    QSpinBox* range_start_ = nullptr;
    QSpinBox* range_stop_ = nullptr;
    QComboBox* output_ = nullptr;
    QLineEdit* wav_path_ = nullptr;
    QSlider* wave_volume_ = nullptr;
    QSlider* speaker_volume_ = nullptr;
    QLineEdit* search_dir_ = nullptr;
    QPushButton* search_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QListWidget* results_ = nullptr;
};

}  // namespace tunebrix::qt
