// tunebrix-player's window: an MP3 player with a play queue, built on the
// control the way any host application would use it, through its C++
// interface and its events only. The control sits on the window with its
// face; the window reads the polled properties to draw its own display. The
// queue is the main area; the control's other members (tag, range, output,
// volumes, search) sit in a side panel that folds away.
#pragma once

#include <QMainWindow>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "facade/end_of_play_rule.h"
#include "hosts/qt/control_site.h"
#include "hosts/qt/player/pause_state.h"
#include "hosts/qt/player/play_order.h"
#include "hosts/qt/player/slot_guard.h"
#include "tunebrix/player_interface.h"

class QCheckBox;
class QComboBox;
class QDockWidget;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;

namespace tunebrix::qt {

class PlayQueue;

class PlayerWindow final : public QMainWindow, private PlayerEvents {
  public:
    // `settings_file`: where the control's settings are saved with the
    // window (empty: not saved); the queue is kept beside it in
    // player-queue.ini. `services`: left empty, the real engine, files and
    // sound server.
    explicit PlayerWindow(std::filesystem::path settings_file, PlayerServices services = {});
    ~PlayerWindow() override;

    // Adds files, the MP3 files the control finds below folders (in name
    // order) and the files playlists name, to the queue; starts the first of
    // them when nothing
    // plays. Returns the first new row, -1 when none was added.
    int Enqueue(const QStringList& paths, bool start = true);
    // Opens the row's file in the control and plays it; a file the control
    // cannot open is marked with its error and the next one is tried.
    void PlayRow(int row);
    // Opens the row's file as PlayRow does, without playing it; false when
    // no file from that row on could be opened.
    bool CueRow(int row);
    // Opens a file in the control (outside the queue) and shows its facts
    // and tags; false when the control reported an error.
    bool OpenFile(const QString& path);
    // The window's one error boundary, for callers from outside its own
    // slots (the media keys over D-Bus).
    const SlotGuard& guard() const { return guard_; }
    void Play();
    void PlayPause();
    // Pauses or resumes the window's play; nothing when none is held.
    void SetPaused(bool pause);
    void Next();
    void Previous();
    void SeekBy(int milliseconds);
    void SeekTo(int milliseconds);
    void Stop();
    void SetWaveVolume(int volume);
    // The wave volume as set, 0 to 100.
    int wave_volume() const;
    const PlayOrder& order() const { return order_; }
    void SetLoop(Loop loop);
    void SetShuffle(bool on);
    bool CanGoNext() const;
    bool CanGoPrevious() const;

    PlayQueue& queue() { return *queue_; }
    PlayerInterface& control() { return site_->player(); }
    // The file the control has open, and what its tags say (the ID3v2 tag
    // first); the title is empty when no file is open.
    const QString& now_path() const { return path_; }
    const QString& now_title() const { return now_title_; }
    const QString& now_artist() const { return now_artist_; }
    const QString& now_album() const { return now_album_; }

    // What the window has seen of the control's events: plays that ended.
    int finished_plays() const { return finished_plays_; }
    // A play the window started is still held (the mode may show it only at
    // the control's next poll).
    bool play_held() const { return play_held_; }
    // The held play is paused (the mode may show it only at the next poll).
    bool paused() const { return pause_.paused(); }
    QString status_text() const;

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // ---- PlayerEvents
    void ReturnError(std::int32_t& errLong, WideString& errDescription) override;
    void PlaymodeChanged() override;
    void PlayFinished() override;
    // Once per play, by the rule every host follows (EndOfPlayRule).
    void PlayEnded();
    // After a play from the queue ended: the same row again when the file
    // repeats, else the next one.
    void Advance();
    void ShowOrder();

    QWidget* BuildFilePanel();
    QWidget* BuildTransportPanel();
    QWidget* BuildQueuePanel();
    QDockWidget* BuildSidePanel();
    void BuildShortcuts();
    QWidget* BuildSettingsPanel();
    QWidget* BuildTagPanel();
    QWidget* BuildSearchPanel();
    void ChooseFiles();
    bool OpenPath(const QString& path);
    void ShowFacts();
    void ShowTitleLine();
    QStringList SearchFolder(const QString& folder);
    void SaveQueue();
    void LoadQueue();
    void Refresh();
    void SeekToSlider();
    void ApplyRange();
    void ApplyOutput();
    void SaveTags();
    void Search();
    void Status(const QString& text);

    // Every slot's boundary: a failed control call shows in the status bar.
    SlotGuard guard_{[this](const QString& text) { Status(text); }};
    std::unique_ptr<ControlSite> site_;
    std::unique_ptr<QSettings> queue_settings_;  // null: the queue is not kept
    QString path_;
    bool queue_entry_open_ = false;   // the open file is the queue's current row
    bool advance_on_finish_ = false;  // the end of the play moves on to the next row
    EndOfPlayRule end_rule_;
    // A play this window started that nothing has stopped yet. The control's
    // mode shows a play only from its next poll (up to 350 ms on), and the
    // engine opens no other file until the play is stopped.
    bool play_held_ = false;
    PauseState pause_;
    PlayOrder order_;
    int errors_reported_ = 0;
    QString* open_error_ = nullptr;  // while MP3Open runs: where its error goes
    QString now_title_;
    QString now_artist_;
    QString now_album_;
    QTimer refresh_;
    int finished_plays_ = 0;
    bool searching_ = false;

    PlayQueue* queue_ = nullptr;
    QDockWidget* side_panel_ = nullptr;
    QPushButton* repeat_ = nullptr;
    QPushButton* shuffle_ = nullptr;
    QLabel* title_label_ = nullptr;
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
    std::array<QLineEdit*, 5> tag_fields_{};
    QLineEdit* search_dir_ = nullptr;
    QPushButton* search_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QListWidget* results_ = nullptr;
};

}  // namespace tunebrix::qt
