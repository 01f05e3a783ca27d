#include "hosts/qt/player/player_state.h"

#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "control/player_mode.h"
#include "facade/reasons/end_problem.h"
#include "hosts/code_page_hint.h"
#include "hosts/file_tags/file_tags.h"
#include "hosts/playlist/expand_arguments.h"
#include "hosts/qt/player/file_names.h"
#include "hosts/qt/player/play_queue.h"
#include "hosts/track_order.h"
#include "mixer/wave_volume.h"
#include "platform/kernel/host_path.h"
#include "tunebrix/wide_string.h"

namespace tunebrix::qt {

namespace {

QString to_qstring(const WideString& text) {
    return QString::fromStdString(narrow_utf8(text));
}

// A tag field as the control holds it (padded with NULs or spaces to the
// field's width), as a person reads it.
QString field_text(const WideString& field) {
    return to_qstring(field.substr(0, field.find(u'\0'))).trimmed();
}

// Exact: a name's stray-byte escapes stay as they are (file_names.h).
WideString to_wide(const QString& text) {
    return text.toStdU16String();
}

}  // namespace

PlayerState::PlayerState(QObject* parent, const QString& queue_file)
    : QObject(parent), queue_(new PlayQueue(this)) {
    if (!queue_file.isEmpty())
        kept_ = std::make_unique<QSettings>(queue_file, QSettings::IniFormat);
    connect(queue_, &PlayQueue::changed, this, [this] { SaveQueue(); });
}

PlayerState::~PlayerState() = default;

void PlayerState::Attach(TunebrixPlayer& control) {
    control_ = &control;
    play_settings_.range_start_ms = control.get_MP3PlayStartPosition();
    play_settings_.range_stop_ms = control.get_MP3PlayStopPosition();
    play_settings_.output_device =
        control.get_MP3SetOutputDevice() == kPcmFile ? kPcmFile : kWaveMapper;
    try {
        // The control reads a volume back at about half its setting.
        wave_volume_ = mixer::WaveVolumeSetting(control.get_MP3GetWaveVolumeLeft());
    } catch (const std::exception&) {
        wave_volume_ = -1;
    }
    LoadQueue();
    // The engine tells at once when a queued file starts to be heard (and
    // when a play ends); the control's poll would see the end only.
    if (const int notice = control.EndNotice(); notice >= 0) {
        auto* notifier = new QSocketNotifier(notice, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, guard_("Play", [this] {
                    this->control().PollOnNotice();
                    TakeJoinedTracks();
                }));
    }
    connect(queue_, &PlayQueue::changed, this, guard_("Queue", [this] { QueueNext(); }));
}

void PlayerState::Status(const QString& text) {
    status_ = text;
    emit statusChanged(text);
}

int PlayerState::Enqueue(const QStringList& paths, bool start) {
    std::vector<std::string> arguments;
    for (const QString& path : paths) arguments.push_back(HostName(path));
    const hosts::Expansion expansion = hosts::ExpandArguments(
        arguments, [this](const std::string& folder) { return SearchBelow(folder); });
    QStringList files;
    for (const std::string& file : expansion.files) files << NameFromHost(file);
    if (files.isEmpty()) return -1;
    const int first = queue_->size();
    queue_->Append(files);
    Status(QString("%1 added to the queue").arg(files.size()));
    if (start && !play_held_) PlayRow(first);
    return first;
}

QStringList PlayerState::SearchFolder(const QString& folder) {
    std::vector<std::string> found = SearchBelow(HostName(folder)).files;
    // An album's tracks in the order of their numbered names, as the command
    // line plays them.
    std::sort(found.begin(), found.end(),
              [](const std::string& a, const std::string& b) { return hosts::InTrackOrder(a, b); });
    QStringList files;
    for (const std::string& file : found) files << NameFromHost(file);
    return files;
}

hosts::FolderSearch PlayerState::SearchBelow(const std::string& folder) {
    hosts::FolderSearch search;
    if (searching_) {
        Status("A search is running; drop the folder again when it is done");
        return search;
    }
    searching_ = true;
    emit searchingChanged(true);
    Status(QString("Searching %1…").arg(Shown(NameFromHost(folder))));
    WideString start = widen_file_name(folder);
    try {
        // Runs the message loop between folders: Cancel works meanwhile, and
        // what was found until then is kept.
        const CollectionRef found = control().MP3GetAllFiles(start);
        // The control names them Windows-style ("\" between folders).
        for (std::int32_t i = 1; i <= found->Count(); ++i) {
            const WideString name = found->Item(i).to_bstr();
            search.files.push_back(
                kernel::host_path_from_wide(name).value_or(narrow_file_name(name)));
        }
    } catch (const std::exception& error) {
        Status(QString("Search: %1").arg(error.what()));
    }
    searching_ = false;
    emit searchingChanged(false);
    return search;
}

void PlayerState::CancelSearch() {
    control().MP3CancelSearch();
}

void PlayerState::PlayRow(int row) {
    if (CueRow(row)) Play();
}

bool PlayerState::CueRow(int row) {
    advance_on_finish_ = false;
    // The control opens no file while one plays.
    if (play_held_) Stop();
    // Each file that fails is marked, and Following passes over marked rows:
    // the loop ends.
    for (int attempt = row; attempt >= 0;
         attempt = queue_->Following(order_.wraps(), order_.shuffle)) {
        queue_->SetCurrent(attempt);
        QString error;
        open_error_ = &error;
        bool opened = OpenPath(queue_->path(attempt));
        open_error_ = nullptr;
        // The control starts no play for a file of less than a millisecond:
        // no end would come to move the queue on.
        if (opened && control().get_MP3GetLength() <= 0) {
            error = "nothing to play (less than a millisecond of audio)";
            opened = false;
        }
        queue_entry_open_ = opened;
        if (opened) {
            queue_->ShowOpened(attempt, now_title_, now_artist_, control().get_MP3GetLength());
            return true;
        }
        queue_->MarkBroken(attempt, error);
        Status(QString("Skipped %1: %2")
                   .arg(Shown(QFileInfo(queue_->path(attempt)).fileName()), error));
    }
    return false;
}

bool PlayerState::OpenFile(const QString& path) {
    queue_entry_open_ = false;
    advance_on_finish_ = false;
    QString error;
    open_error_ = &error;
    const bool opened = OpenPath(path);
    open_error_ = nullptr;
    if (!opened) Status(QString("Open %1: %2").arg(Shown(QFileInfo(path).fileName()), error));
    return opened;
}

bool PlayerState::OpenPath(const QString& path) {
    WideString file = to_wide(path);
    try {
        control().MP3Open(file);
    } catch (const std::exception& error) {
        if (open_error_ != nullptr) *open_error_ = error.what();
    }
    if (open_error_ != nullptr && !open_error_->isEmpty()) {
        // The control has put the name through the code page: ask of the
        // name as given.
        if (const std::string hint = hosts::CodePageHint(to_wide(path)); !hint.empty())
            *open_error_ += "; " + QString::fromStdString(hint);
        return false;
    }
    path_ = path;
    ReadNowTags();
    emit nowChanged();
    return true;
}

void PlayerState::Close() {
    advance_on_finish_ = false;
    queued_rows_.clear();
    SetHeld(false);
    control().MP3Close();
    ReadNowTags();
    emit nowChanged();
}

void PlayerState::ReadNowTags() {
    now_title_.clear();
    now_artist_.clear();
    now_album_.clear();
    if (control().get_MP3GetLength() <= 0 || path_.isEmpty()) return;
    // The ID3v2 tag first, as most files carry it; else the control's ID3v1
    // fields; else the file's name.
    const file_tags::FileTags tags = file_tags::ReadFileTags(HostName(path_));
    if (tags.id3v2) {
        now_title_ = QString::fromStdString(tags.id3v2->title).trimmed();
        now_artist_ = QString::fromStdString(tags.id3v2->artist).trimmed();
        now_album_ = QString::fromStdString(tags.id3v2->album).trimmed();
    }
    if (now_title_.isEmpty() && is_true(control().get_MP3HasTaggedInfo())) {
        now_title_ = field_text(control().get_MP3Title());
        now_artist_ = field_text(control().get_MP3Interpret());
        now_album_ = field_text(control().get_MP3Album());
    }
    if (now_title_.isEmpty()) now_title_ = Shown(QFileInfo(path_).completeBaseName());
}

void PlayerState::Play() {
    if (play_held_ && paused()) {
        SetPaused(false);
        return;
    }
    // The length is there as soon as a file is open; the mode only after
    // the next poll.
    if (control().get_MP3GetLength() <= 0) {
        if (queue_->size() > 0) PlayRow(std::max(queue_->current(), 0));
        return;
    }
    ApplyPlaySettings();
    const int errors_before = errors_reported_;
    queued_rows_.clear();
    queue_refused_ = false;
    control().MP3Play();
    SetHeld(errors_reported_ == errors_before);
    advance_on_finish_ = queue_entry_open_;
    QueueNext();
}

void PlayerState::QueueNext() {
    if (!play_held_ || !advance_on_finish_ || queue_refused_ || order_.loop == Loop::kTrack) return;
    // A range ends each file where it is set, and a WAV file is written anew
    // for each play: such plays take one file at a time.
    if (play_settings_.range_start_ms != 0 || play_settings_.range_stop_ms != 0 ||
        play_settings_.output_device != kWaveMapper)
        return;
    // One file ahead is enough: the next is queued when this one is heard.
    if (!queued_rows_.empty()) return;
    const int row = queue_->Following(order_.wraps(), order_.shuffle);
    if (row < 0) return;
    if (!control().QueueFile(to_wide(queue_->path(row)))) {
        queue_refused_ = true;
        return;
    }
    queued_rows_.emplace_back(queue_->index(row));
}

void PlayerState::TakeJoinedTracks() {
    for (const WideString& file : control().TakeStartedFiles()) {
        if (queued_rows_.empty()) return;
        const QPersistentModelIndex row = queued_rows_.front();
        queued_rows_.erase(queued_rows_.begin());
        Joined(row, QString::fromStdU16String(file));
    }
}

void PlayerState::Joined(const QPersistentModelIndex& row, const QString& file) {
    ++finished_plays_;
    // The control has taken the new file's facts and tag already. A row
    // removed from the queue meanwhile still plays.
    path_ = row.isValid() ? queue_->path(row.row()) : file;
    ReadNowTags();
    queue_entry_open_ = row.isValid();
    queue_->SetCurrent(row.isValid() ? row.row() : -1);
    if (row.isValid())
        queue_->ShowOpened(row.row(), now_title_, now_artist_, control().get_MP3GetLength());
    emit nowChanged();
    emit trackJoined();
    QueueNext();
}

void PlayerState::PlayPause() {
    if (play_held_)
        SetPaused(!paused());
    else
        Play();
}

void PlayerState::SetPaused(bool pause) {
    // A held play has a file open: each call flips the control's flag.
    if (!play_held_ || paused() == pause) return;
    for (int calls = pause_.CallsToReach(pause); calls > 0; --calls) {
        pause_.Called();
        control().MP3Pause();
    }
    pause_.Show(pause);
    emit transportChanged();
}

void PlayerState::Next() {
    const int row = queue_->Following(order_.wraps(), order_.shuffle);
    if (row < 0) {
        Status("End of the queue");
        return;
    }
    PlayRow(row);
}

void PlayerState::Previous() {
    const int row = queue_->Preceding(order_.wraps());
    if (row < 0) {
        Status("Start of the queue");
        return;
    }
    PlayRow(row);
}

void PlayerState::SeekBy(int milliseconds) {
    SeekTo(control().get_MP3GetCurrentPos() + milliseconds);
}

void PlayerState::SeekTo(int milliseconds) {
    const std::int32_t length = control().get_MP3GetLength();
    if (length <= 0) return;
    std::int32_t ms = std::clamp(milliseconds, 0, length - 1);
    guard_.run("Seek", [&] { control().MP3Seek(ms); });
}

void PlayerState::Stop() {
    advance_on_finish_ = false;
    queued_rows_.clear();  // the control's queue ends with the play
    SetHeld(false);
    control().MP3Stop();
}

bool PlayerState::CanGoNext() const {
    return queue_->HasFollowing(order_.wraps(), order_.shuffle);
}

bool PlayerState::CanGoPrevious() const {
    return queue_->size() > 0 && (order_.wraps() || queue_->current() != 0);
}

bool PlayerState::CanPlay() const {
    return queue_->size() > 0 || !now_title_.isEmpty();
}

bool PlayerState::CanSeek() {
    return !now_title_.isEmpty() && is_true(control().get_MP3Seekable());
}

void PlayerState::SetLoop(Loop loop) {
    order_.loop = loop;
    emit orderChanged();
    SaveQueue();
}

void PlayerState::SetShuffle(bool on) {
    order_.shuffle = on;
    emit orderChanged();
    SaveQueue();
}

void PlayerState::SetWaveVolume(int volume) {
    volume = std::clamp(volume, 0, 100);
    if (volume == wave_volume_) return;
    std::int16_t left = static_cast<std::int16_t>(volume);
    std::int16_t right = left;
    control().MP3SetWaveVolume(left, right);
    wave_volume_ = volume;
    emit volumeChanged(volume);
}

void PlayerState::SetRange(std::int32_t start_ms, std::int32_t stop_ms) {
    play_settings_.range_start_ms = start_ms;
    play_settings_.range_stop_ms = stop_ms;
    ApplyPlaySettings();
}

void PlayerState::SetOutput(std::int32_t device, const QString& wav_path) {
    play_settings_.output_device = device;
    play_settings_.wav_path = wav_path;
    ApplyPlaySettings();
}

void PlayerState::ApplyPlaySettings() {
    PlayerInterface& c = control();
    c.put_MP3PlayLong(VariantBool::True);
    if (c.get_MP3PlayStartPosition() != play_settings_.range_start_ms)
        c.put_MP3PlayStartPosition(play_settings_.range_start_ms);
    if (c.get_MP3PlayStopPosition() != play_settings_.range_stop_ms)
        c.put_MP3PlayStopPosition(play_settings_.range_stop_ms);
    if (c.get_MP3SetOutputDevice() != play_settings_.output_device)
        c.put_MP3SetOutputDevice(play_settings_.output_device);
    c.put_MP3OutputPath(to_wide(play_settings_.wav_path));
}

void PlayerState::SaveQueue() {
    if (!kept_ || control_ == nullptr) return;
    queue_->Save(*kept_);
    kept_->setValue("queue/loop", LoopName(order_.loop));
    kept_->setValue("queue/shuffle", order_.shuffle);
    kept_->sync();
}

void PlayerState::LoadQueue() {
    if (!kept_) return;
    QSettings& settings = *kept_;
    // Queues kept before a file could repeat on its own hold a yes or no.
    const Loop repeat =
        settings.value("queue/repeat", false).toBool() ? Loop::kPlaylist : Loop::kNone;
    order_.loop = LoopFromName(settings.value("queue/loop").toString()).value_or(repeat);
    order_.shuffle = settings.value("queue/shuffle", false).toBool();
    queue_->Load(settings);
    emit orderChanged();
}

void PlayerState::SetHeld(bool held) {
    const bool changed = held != play_held_ || (!held && paused());
    play_held_ = held;
    if (!held) pause_.Show(false);
    if (changed) emit transportChanged();
}

void PlayerState::ReturnError(std::int32_t& errLong, WideString& errDescription) {
    ++errors_reported_;
    const QString text = QString("Error %1: %2").arg(errLong).arg(to_qstring(errDescription));
    if (open_error_ != nullptr) *open_error_ = text;
    Status(text);
}

void PlayerState::PlaymodeChanged() {
    const int mode = control().get_MP3GetPlayerMode();
    if (end_rule_.PlaymodeChanged(static_cast<std::int16_t>(mode))) {
        // An end without PlayFinished (the control's pause flag is set): the
        // engine waits in "ended" until it is stopped, and only then opens
        // the next file.
        control().MP3Stop();
        PlayEnded();
    } else if (mode <= kFileOpen) {
        SetHeld(false);  // stopped some other way
    }
    emit modeChanged();
}

void PlayerState::PlayFinished() {
    if (end_rule_.PlayFinished()) PlayEnded();
}

void PlayerState::PlayEnded() {
    // The files that started just before the end are told with it.
    TakeJoinedTracks();
    SetHeld(false);  // the engine is stopped
    queued_rows_.clear();
    if (const std::int32_t end_error = control().LastEndError(); end_error != 0) {
        // The output failed (the sound server went away), not the file: every
        // row after it would fail the same way, so the queue stops here.
        advance_on_finish_ = false;
        const std::string reason = reasons::EndProblem(end_error, control().LastEndPosition()).text;
        Status(QString("Error 22003: Can not play MP3 file: %1; %2")
                   .arg(path_, QString::fromStdString(reason)));
        return;
    }
    ++finished_plays_;
    Status("Finished");
    if (!advance_on_finish_) return;
    advance_on_finish_ = false;
    // Not inside the control's event: the next file opens from the loop.
    QTimer::singleShot(0, this, guard_("Next", [this] { Advance(); }));
}

void PlayerState::Advance() {
    if (order_.loop == Loop::kTrack && queue_->current() >= 0)
        PlayRow(queue_->current());
    else
        Next();
}

}  // namespace tunebrix::qt
