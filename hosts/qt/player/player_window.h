// tunebrix-player's window: a small MP3 player built on the control the way
// any host application would use it, through its C++ interface and its
// events only. The control sits on the window with its face; the window
// reads the polled properties to draw its own display.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>

#include "control/player_interface.h"
#include "hosts/qt/control_site.h"
#include "hosts/qt/player/slot_guard.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;

namespace tunebrix::qt {

class PlayerWindow final : public QMainWindow, private PlayerEvents {
  public:
    // `settings_file`: where the control's settings are saved with the
    // window (empty: not saved). `services`: left empty, the real engine,
    // files and sound server.
    explicit PlayerWindow(std::filesystem::path settings_file, PlayerServices services = {});
    ~PlayerWindow() override;

    // Opens a file in the control and shows its facts and tags. Failures of
    // these, as of every slot, show in the status bar.
    void OpenFile(const QString& path);
    void Play();

    // What the window has seen of the control's events.
    int finished_plays() const { return finished_plays_; }
    QString status_text() const;

  private:
    // ---- PlayerEvents
    void ReturnError(std::int32_t& errLong, WideString& errDescription) override;
    void PlaymodeChanged() override;
    void PlayFinished() override;

    QWidget* BuildFilePanel();
    QWidget* BuildTransportPanel();
    QWidget* BuildSettingsPanel();
    QWidget* BuildTagPanel();
    QWidget* BuildSearchPanel();
    void ChooseFile();
    void ShowFacts();
    void Refresh();
    void SeekToSlider();
    void ApplyRange();
    void ApplyOutput();
    void SaveTags();
    void Search();
    void Status(const QString& text);

    PlayerInterface& control() { return site_->player(); }

    SlotGuard guard_{[this](const QString& text) { Status(text); }};
    std::unique_ptr<ControlSite> site_;
    std::uint32_t cookie_ = 0;
    QString path_;
    QTimer refresh_;
    int finished_plays_ = 0;
    bool searching_ = false;

    QLabel* file_label_ = nullptr;
    QLabel* facts_label_ = nullptr;
    QLabel* time_label_ = nullptr;
    QLabel* mode_label_ = nullptr;
    QSlider* position_ = nullptr;
    QProgressBar* level_ = nullptr;
    QSpinBox* range_start_ = nullptr;
    QSpinBox* range_stop_ = nullptr;
    QComboBox* output_ = nullptr;
    QLineEdit* wav_path_ = nullptr;
    QSlider* wave_volume_ = nullptr;
    QSlider* speaker_volume_ = nullptr;
    QLineEdit* tag_fields_[5] = {};
    QLineEdit* search_dir_ = nullptr;
    QPushButton* search_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QListWidget* results_ = nullptr;
};

}  // namespace tunebrix::qt
