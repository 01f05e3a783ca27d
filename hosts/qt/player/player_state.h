// What the desktop player is doing, apart from any widget: the file open in
// the control and what its tags say, the play the player holds (paused or
// not), the end-of-play rule, the queue with its order (repeat, shuffle) and
// the wave volume. The window shows it and forwards the user's actions to it;
// the media keys (MPRIS) read and drive the same state. It hears the control's
// events and tells of each change by a signal.
#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QSettings>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "control/tunebrix_player.h"
#include "engine/engine_enums.h"
#include "facade/end_of_play_rule.h"
#include "hosts/playlist/expand_arguments.h"
#include "hosts/qt/player/pause_state.h"
#include "hosts/qt/player/play_order.h"
#include "hosts/qt/player/slot_guard.h"

namespace tunebrix::qt {

class PlayQueue;

// Where plays go and what part of a file they play, applied at each play.
struct PlaySettings {
    std::int32_t range_start_ms = 0;
    std::int32_t range_stop_ms = 0;  // 0: to the end of the file
    std::int32_t output_device = kWaveMapper;
    QString wav_path;
};

class PlayerState final : public QObject, public PlayerEvents {
    Q_OBJECT
  public:
    // `queue_file`: where the queue and its order are kept (empty: not kept).
    PlayerState(QObject* parent, const QString& queue_file);
    ~PlayerState() override;

    // Takes the control once it exists (its events reach this state from its
    // creation on) and reads the kept queue, the volume and the play settings.
    void Attach(TunebrixPlayer& control);
    TunebrixPlayer& control() { return *control_; }
    PlayQueue& queue() { return *queue_; }
    // Where the queue is kept; null when it is not.
    QSettings* kept() { return kept_.get(); }

    // The player's one error boundary: a failure ends in statusChanged as
    // "<action>: <reason>".
    const SlotGuard& guard() const { return guard_; }
    void Status(const QString& text);
    const QString& status() const { return status_; }

    // ---- the queue
    // Adds files, the MP3 files the control finds below folders (in track
    // order) and the files playlists name, to the queue; starts the first of
    // them when nothing plays and `start`. Returns the first new row, -1 when
    // none was added.
    int Enqueue(const QStringList& paths, bool start = true);
    // The MP3 files below `folder`, in track order, found by the control's
    // search (which runs the message loop: CancelSearch works meanwhile).
    QStringList SearchFolder(const QString& folder);
    void CancelSearch();
    bool searching() const { return searching_; }
    // Opens the row's file in the control and plays it; a file the control
    // cannot open is marked with its error and the next one is tried.
    void PlayRow(int row);
    // Opens the row's file as PlayRow does, without playing it; false when
    // no file from that row on could be opened.
    bool CueRow(int row);
    // Opens a file in the control (outside the queue); false when the
    // control reported an error.
    bool OpenFile(const QString& path);
    void Close();

    // ---- transport
    void Play();
    void PlayPause();
    // Pauses or resumes the held play; nothing when none is held.
    void SetPaused(bool pause);
    void Next();
    void Previous();
    void SeekBy(int milliseconds);
    void SeekTo(int milliseconds);
    void Stop();
    bool CanGoNext() const;
    bool CanGoPrevious() const;
    bool CanPlay() const;
    bool CanSeek();

    // ---- order, volume, settings
    const PlayOrder& order() const { return order_; }
    void SetLoop(Loop loop);
    void SetShuffle(bool on);
    // The wave volume as set, 0 to 100; -1 when the control cannot say.
    int wave_volume() const { return wave_volume_; }
    void SetWaveVolume(int volume);
    const PlaySettings& play_settings() const { return play_settings_; }
    void SetRange(std::int32_t start_ms, std::int32_t stop_ms);
    void SetOutput(std::int32_t device, const QString& wav_path);

    // ---- what plays
    // The file the control has open, and what its tags say (the ID3v2 tag
    // first); the title is empty when no file is open.
    const QString& now_path() const { return path_; }
    const QString& now_title() const { return now_title_; }
    const QString& now_artist() const { return now_artist_; }
    const QString& now_album() const { return now_album_; }
    // Files played to their end: plays that ended, and files the next one
    // followed in the same play.
    int finished_plays() const { return finished_plays_; }
    // A play this state started is still held (the control's mode may show
    // it only at its next poll).
    bool play_held() const { return play_held_; }
    // The held play is paused (the mode may show it only at the next poll).
    bool paused() const { return pause_.paused(); }

  signals:
    void statusChanged(const QString& text);
    // Another file is open, or the open one's facts or tags changed.
    void nowChanged();
    // A play started, paused, resumed or ended.
    void transportChanged();
    void orderChanged();
    void volumeChanged(int volume);
    void searchingChanged(bool searching);
    // The control's mode may have changed (its poll saw a change).
    void modeChanged();
    // The next row's file, queued in the control, has started to be heard in
    // the same play, from its start: it is the current row and the open file.
    void trackJoined();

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

    // The MP3 files the control's search finds below `folder` (a host path),
    // in the order found.
    hosts::FolderSearch SearchBelow(const std::string& folder);
    bool OpenPath(const QString& path);
    void ReadNowTags();
    void ApplyPlaySettings();
    void SaveQueue();
    void LoadQueue();
    void SetHeld(bool held);
    // Queues the file of the row to play next in the control, so that it
    // follows the play without a gap: while a play from the queue runs to the
    // sound server over whole files, and no file repeats on its own.
    void QueueNext();
    // The queued files that have started to be heard become the current row.
    void TakeJoinedTracks();
    void Joined(const QPersistentModelIndex& row, const QString& file);

    SlotGuard guard_{[this](const QString& text) { Status(text); }};
    TunebrixPlayer* control_ = nullptr;
    PlayQueue* queue_ = nullptr;
    std::unique_ptr<QSettings> kept_;
    QString status_;
    QString path_;
    QString now_title_;
    QString now_artist_;
    QString now_album_;
    bool queue_entry_open_ = false;   // the open file is the queue's current row
    bool advance_on_finish_ = false;  // the end of the play moves on to the next row
    EndOfPlayRule end_rule_;
    // A play this state started that nothing has stopped yet. The control's
    // mode shows a play only from its next poll (up to 350 ms on), and the
    // engine opens no other file until the play is stopped.
    bool play_held_ = false;
    PauseState pause_;
    PlayOrder order_;
    int wave_volume_ = -1;
    PlaySettings play_settings_;
    int errors_reported_ = 0;
    QString* open_error_ = nullptr;  // while MP3Open runs: where its error goes
    int finished_plays_ = 0;
    bool searching_ = false;
    // The rows whose files are queued in the control, in the order they
    // will be heard; a row removed from the queue meanwhile is invalid.
    std::vector<QPersistentModelIndex> queued_rows_;
    // Nothing more is queued in this play (a file the control would not
    // queue: the end of the play opens it, and tells what is wrong).
    bool queue_refused_ = false;
};

}  // namespace tunebrix::qt
