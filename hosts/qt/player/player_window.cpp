#include "hosts/qt/player/player_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "control/player_mode.h"
#include "facade/reasons/end_problem.h"
#include "hosts/code_page_hint.h"
#include "hosts/file_tags/file_tags.h"
#include "hosts/playlist/playlist.h"
#include "hosts/qt/player/file_names.h"
#include "hosts/qt/player/play_queue.h"
#include "hosts/tag_fields.h"
#include "hosts/track_order.h"
#include "mixer/wave_volume.h"
#include "platform/kernel/host_path.h"
#include "tunebrix/wide_string.h"

namespace tunebrix::qt {

namespace {

// As often as the level meter has a new peak (five times a second); the
// position moves at the control's 350 ms poll.
constexpr int kRefreshMs = 200;
constexpr int kSeekStepMs = 5000;

QString to_qstring(const WideString& text) {
    return QString::fromStdString(narrow_utf8(text));
}

// A tag field as the control holds it (padded with NULs or spaces to the
// field's width), as a person reads it.
QString field_text(const WideString& field) {
    return to_qstring(field.substr(0, field.find(u'\0'))).trimmed();
}

// A tag field in its edit box: the control's "No information" (an empty or
// missing field) is shown as nothing, so that it is never saved as text.
QString editable_text(const WideString& field) {
    return field == tags::kNoInformation ? QString() : field_text(field);
}

// Exact: a name's stray-byte escapes stay as they are (file_names.h).
WideString to_wide(const QString& text) {
    return text.toStdU16String();
}

QString minutes_seconds(std::int32_t ms) {
    const int seconds = ms / 1000;
    return QString("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

QString mode_name(int mode) {
    const std::string_view name = PlayerModeName(mode);
    if (name.empty()) return QString("mode %1").arg(mode);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

PlayerWindow::PlayerWindow(std::filesystem::path settings_file, PlayerServices services) {
    setWindowTitle("Tunebrix Player");
    setAcceptDrops(true);
    if (!settings_file.empty()) {
        const std::filesystem::path queue_file = settings_file.parent_path() / "player-queue.ini";
        queue_settings_ = std::make_unique<QSettings>(QString::fromStdString(queue_file.string()),
                                                      QSettings::IniFormat);
    }
    auto* central = new QWidget(this);
    setCentralWidget(central);
    // The window hears the control from before its creation, as the command
    // line does: a failed creation shows in the status bar.
    site_ = std::make_unique<ControlSite>(central, std::move(settings_file), services,
                                          static_cast<PlayerEvents*>(this));
    const bool creation_reported = !status_text().isEmpty();

    auto* layout = new QVBoxLayout(central);
    auto* face_row = new QHBoxLayout;
    face_row->addWidget(site_->face(), 0, Qt::AlignTop);
    face_row->addWidget(BuildFilePanel(), 1);
    layout->addLayout(face_row);
    layout->addWidget(BuildTransportPanel());
    layout->addWidget(BuildQueuePanel(), 1);
    side_panel_ = BuildSidePanel();
    addDockWidget(Qt::RightDockWidgetArea, side_panel_);
    BuildShortcuts();
    statusBar()->setObjectName("status");
    if (!creation_reported) Status("Ready");
    LoadQueue();
    // The kept queue's file shows as it would play: Play starts the current
    // row (the first when none was current).
    if (queue_->size() > 0) guard_.run("Open", [this] { CueRow(std::max(queue_->current(), 0)); });

    connect(&refresh_, &QTimer::timeout, this, guard_("Refresh", [this] { Refresh(); }));
    refresh_.start(kRefreshMs);
    Refresh();
}

PlayerWindow::~PlayerWindow() {
    refresh_.stop();
    site_->DisconnectEvents();
}

QWidget* PlayerWindow::BuildFilePanel() {
    auto* box = new QGroupBox("Now playing", this);
    auto* layout = new QVBoxLayout(box);
    title_label_ = new QLabel(box);
    title_label_->setObjectName("titleLabel");
    QFont larger = title_label_->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.3);
    larger.setBold(true);
    title_label_->setFont(larger);
    layout->addWidget(title_label_);
    auto* row = new QHBoxLayout;
    file_label_ = new QLabel("(none)", box);
    file_label_->setObjectName("fileLabel");
    auto* open = button("&Open…", "openButton", box);
    auto* about = button("&About", "aboutButton", box);
    row->addWidget(file_label_, 1);
    row->addWidget(open);
    row->addWidget(about);
    layout->addLayout(row);
    facts_label_ = new QLabel(box);
    facts_label_->setObjectName("factsLabel");
    layout->addWidget(facts_label_);
    connect(open, &QPushButton::clicked, this, guard_("Open", [this] { ChooseFiles(); }));
    connect(about, &QPushButton::clicked, this,
            guard_("About", [this] { control().ShowAboutBox(); }));
    return box;
}

QWidget* PlayerWindow::BuildTransportPanel() {
    auto* box = new QGroupBox("Playback", this);
    auto* layout = new QVBoxLayout(box);
    position_ = new QSlider(Qt::Horizontal, box);
    position_->setObjectName("positionSlider");
    position_->setRange(0, 100);
    layout->addWidget(position_);
    auto* row = new QHBoxLayout;
    auto* previous = button("◀◀", "previousButton", box);
    previous->setToolTip("Previous in the queue");
    auto* play = button("&Play", "playButton", box);
    auto* pause = button("P&ause", "pauseButton", box);
    auto* stop = button("&Stop", "stopButton", box);
    auto* next = button("▶▶", "nextButton", box);
    next->setToolTip("Next in the queue");
    auto* close = button("&Close", "closeButton", box);
    repeat_ = button("&Repeat", "repeatButton", box);
    shuffle_ = button("Shu&ffle", "shuffleButton", box);
    for (QPushButton* toggle : {repeat_, shuffle_}) toggle->setCheckable(true);
    connect(repeat_, &QPushButton::clicked, this, [this] { SetLoop(NextLoop(order_.loop)); });
    connect(shuffle_, &QPushButton::clicked, this, [this](bool on) { SetShuffle(on); });
    time_label_ = new QLabel("0:00 / 0:00", box);
    time_label_->setObjectName("timeLabel");
    mode_label_ = new QLabel(box);
    mode_label_->setObjectName("modeLabel");
    for (QPushButton* b : {previous, play, pause, stop, next, close, repeat_, shuffle_})
        row->addWidget(b);
    row->addStretch();
    row->addWidget(mode_label_);
    row->addWidget(time_label_);
    layout->addLayout(row);
    auto* level_row = new QHBoxLayout;
    level_ = new QProgressBar(box);
    level_->setObjectName("levelBar");
    level_->setRange(0, 100);
    level_->setTextVisible(false);
    level_row->addWidget(new QLabel("Level", box));
    level_row->addWidget(level_);
    layout->addLayout(level_row);

    connect(previous, &QPushButton::clicked, this, guard_("Previous", [this] { Previous(); }));
    connect(play, &QPushButton::clicked, this, guard_("Play", [this] { Play(); }));
    connect(pause, &QPushButton::clicked, this, guard_("Pause", [this] { SetPaused(!paused()); }));
    connect(stop, &QPushButton::clicked, this, guard_("Stop", [this] { Stop(); }));
    connect(next, &QPushButton::clicked, this, guard_("Next", [this] { Next(); }));
    connect(close, &QPushButton::clicked, this, guard_("Close", [this] {
                advance_on_finish_ = false;
                play_held_ = false;
                pause_.Show(false);
                control().MP3Close();
                ShowFacts();
            }));
    connect(position_, &QSlider::sliderReleased, this, guard_("Seek", [this] { SeekToSlider(); }));
    return box;
}

QWidget* PlayerWindow::BuildQueuePanel() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    queue_ = new PlayQueue(box);
    layout->addWidget(queue_, 1);
    auto* row = new QHBoxLayout;
    auto* add = button("A&dd…", "addButton", box);
    auto* remove = button("Remove", "removeButton", box);
    auto* panel = button("Pa&nel", "panelButton", box);
    panel->setToolTip("Tag, range, output, volumes and search");
    panel->setCheckable(true);
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch();
    row->addWidget(panel);
    layout->addLayout(row);
    connect(add, &QPushButton::clicked, this, guard_("Add", [this] { ChooseFiles(); }));
    connect(remove, &QPushButton::clicked, this, [this] { queue_->RemoveSelected(); });
    connect(panel, &QPushButton::toggled, this, [this](bool shown) {
        side_panel_->setVisible(shown);
        SaveQueue();
    });
    connect(queue_, &QTreeWidget::itemActivated, this,
            guard_("Play",
                   [this](QTreeWidgetItem* item) { PlayRow(queue_->indexOfTopLevelItem(item)); }));
    queue_->on_changed = [this] { SaveQueue(); };
    return box;
}

QDockWidget* PlayerWindow::BuildSidePanel() {
    auto* dock = new QDockWidget("Control", this);
    dock->setObjectName("sidePanel");
    auto* tabs = new QTabWidget(dock);
    tabs->addTab(BuildTagPanel(), "Tag");
    tabs->addTab(BuildSettingsPanel(), "Range, output, volume");
    tabs->addTab(BuildSearchPanel(), "Find");
    dock->setWidget(tabs);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    dock->hide();
    auto* panel = findChild<QPushButton*>("panelButton");
    connect(dock, &QDockWidget::visibilityChanged, panel, [this, panel](bool) {
        // Closing the dock by its own button unchecks the toggle.
        if (!side_panel_->isHidden() != panel->isChecked())
            panel->setChecked(!side_panel_->isHidden());
    });
    return dock;
}

void PlayerWindow::BuildShortcuts() {
    const auto shortcut = [this](QKeySequence keys, const char* action, auto body) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, guard_(action, body));
    };
    shortcut(QKeySequence(Qt::Key_Space), "Play", [this] { PlayPause(); });
    shortcut(QKeySequence(Qt::Key_Left), "Seek", [this] { SeekBy(-kSeekStepMs); });
    shortcut(QKeySequence(Qt::Key_Right), "Seek", [this] { SeekBy(kSeekStepMs); });
    shortcut(QKeySequence::Open, "Open", [this] { ChooseFiles(); });
    shortcut(QKeySequence(Qt::Key_Delete), "Remove", [this] { queue_->RemoveSelected(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Up), "Move", [this] { queue_->MoveSelected(-1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Down), "Move", [this] { queue_->MoveSelected(1); });
}

QWidget* PlayerWindow::BuildSettingsPanel() {
    auto* box = new QGroupBox("Range, output and volume", this);
    auto* form = new QFormLayout(box);
    auto* range_row = new QHBoxLayout;
    range_start_ = new QSpinBox(box);
    range_stop_ = new QSpinBox(box);
    range_start_->setObjectName("rangeStart");
    range_stop_->setObjectName("rangeStop");
    for (QSpinBox* spin : {range_start_, range_stop_}) {
        spin->setRange(0, 24 * 3600 * 1000 - 1);
        spin->setSuffix(" ms");
        spin->setSpecialValueText("—");
        range_row->addWidget(spin);
    }
    range_start_->setValue(control().get_MP3PlayStartPosition());
    range_stop_->setValue(control().get_MP3PlayStopPosition());
    form->addRow("Range (both — : whole file)", range_row);

    auto* output_row = new QHBoxLayout;
    output_ = new QComboBox(box);
    output_->setObjectName("outputDevice");
    output_->addItem("Sound", kWaveMapper);
    output_->addItem("WAV file", kPcmFile);
    output_->setCurrentIndex(control().get_MP3SetOutputDevice() == kPcmFile ? 1 : 0);
    wav_path_ = new QLineEdit(box);
    wav_path_->setObjectName("wavPath");
    wav_path_->setPlaceholderText("WAV file to write");
    output_row->addWidget(output_);
    output_row->addWidget(wav_path_, 1);
    form->addRow("Output", output_row);

    wave_volume_ = new QSlider(Qt::Horizontal, box);
    wave_volume_->setObjectName("waveVolume");
    wave_volume_->setRange(0, 100);
    try {
        // The control reads a volume back at about half its setting.
        wave_volume_->setValue(mixer::WaveVolumeSetting(control().get_MP3GetWaveVolumeLeft()));
    } catch (const std::exception&) {
        wave_volume_->setEnabled(false);
    }
    form->addRow("Wave volume", wave_volume_);
    speaker_volume_ = new QSlider(Qt::Horizontal, box);
    speaker_volume_->setObjectName("speakerVolume");
    speaker_volume_->setRange(0, 100);
    speaker_volume_->setEnabled(is_true(control().get_MP3IsSpeakerControlAvailable()));
    if (speaker_volume_->isEnabled()) speaker_volume_->setValue(control().MP3GetSpeakerVolume());
    form->addRow("Speaker volume", speaker_volume_);

    connect(range_start_, &QSpinBox::valueChanged, this, guard_("Range", [this] { ApplyRange(); }));
    connect(range_stop_, &QSpinBox::valueChanged, this, guard_("Range", [this] { ApplyRange(); }));
    connect(output_, &QComboBox::currentIndexChanged, this,
            guard_("Output", [this] { ApplyOutput(); }));
    connect(wav_path_, &QLineEdit::editingFinished, this,
            guard_("Output", [this] { ApplyOutput(); }));
    connect(wave_volume_, &QSlider::valueChanged, this, guard_("Wave volume", [this](int value) {
                std::int16_t left = static_cast<std::int16_t>(value);
                std::int16_t right = left;
                control().MP3SetWaveVolume(left, right);
            }));
    connect(speaker_volume_, &QSlider::valueChanged, this,
            guard_("Speaker volume", [this](int value) {
                std::int32_t volume = value;
                control().MP3SetSpeakerVolume(volume);
            }));
    return box;
}

QWidget* PlayerWindow::BuildTagPanel() {
    auto* box = new QGroupBox("Tag", this);
    auto* form = new QFormLayout(box);
    for (std::size_t i = 0; i < tag_fields_.size(); ++i) {
        const QString label = QString::fromStdString(hosts::kHostTagFields[i].label());
        tag_fields_[i] = new QLineEdit(box);
        tag_fields_[i]->setObjectName("tag" + label);  // "tagTitle", ...
        tag_fields_[i]->setMaxLength(static_cast<int>(hosts::kHostTagFields[i].layout.width));
        form->addRow(label, tag_fields_[i]);
    }
    auto* save = button("Save &tag", "saveTagButton", box);
    auto* erase = button("&Erase tag", "eraseTagButton", box);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(save);
    row->addWidget(erase);
    form->addRow(row);
    connect(save, &QPushButton::clicked, this, guard_("Save tag", [this] { SaveTags(); }));
    connect(erase, &QPushButton::clicked, this, guard_("Erase tag", [this] {
                if (path_.isEmpty()) return;
                WideString file = to_wide(path_);
                control().MP3DeleteAllTags(file);
                for (QLineEdit* field : tag_fields_) field->clear();
            }));
    return box;
}

QWidget* PlayerWindow::BuildSearchPanel() {
    auto* box = new QGroupBox("Find MP3 files", this);
    auto* layout = new QVBoxLayout(box);
    auto* row = new QHBoxLayout;
    search_dir_ = new QLineEdit(box);
    search_dir_->setObjectName("searchDirectory");
    search_dir_->setPlaceholderText("folder (empty: every drive)");
    search_dir_->setMinimumWidth(180);
    search_button_ = button("Searc&h", "searchButton", box);
    cancel_button_ = button("Cancel", "cancelSearchButton", box);
    cancel_button_->setEnabled(false);
    row->addWidget(search_dir_, 1);
    row->addWidget(search_button_);
    row->addWidget(cancel_button_);
    layout->addLayout(row);
    results_ = new QListWidget(box);
    results_->setObjectName("searchResults");
    layout->addWidget(results_);
    connect(search_button_, &QPushButton::clicked, this, guard_("Search", [this] { Search(); }));
    connect(cancel_button_, &QPushButton::clicked, this,
            guard_("Cancel search", [this] { control().MP3CancelSearch(); }));
    connect(results_, &QListWidget::itemActivated, this,
            guard_("Add", [this](QListWidgetItem* item) { Enqueue({item->text()}); }));
    return box;
}

void PlayerWindow::ChooseFiles() {
    const QStringList paths = QFileDialog::getOpenFileNames(
        this, "Open MP3 files", QString(), "MP3 files and playlists (*.mp3 *.MP3 *.m3u *.m3u8)");
    if (!paths.isEmpty()) Enqueue(paths);
}

int PlayerWindow::Enqueue(const QStringList& paths, bool start) {
    QStringList files;
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir())
            files += SearchFolder(path);
        else if (hosts::IsPlaylist(HostName(path)))
            for (const std::filesystem::path& file : hosts::ReadPlaylist(HostName(path)))
                files << NameFromHost(file.string());
        else
            files << path;
    }
    if (files.isEmpty()) return -1;
    const int first = queue_->size();
    queue_->Append(files);
    Status(QString("%1 added to the queue").arg(files.size()));
    if (start && !play_held_) PlayRow(first);
    return first;
}

QStringList PlayerWindow::SearchFolder(const QString& folder) {
    QStringList files;
    if (searching_) {
        Status("A search is running; drop the folder again when it is done");
        return files;
    }
    searching_ = true;
    search_button_->setEnabled(false);
    cancel_button_->setEnabled(true);
    Status(QString("Searching %1…").arg(folder));
    WideString start = to_wide(folder);
    try {
        // Runs the message loop between folders: Cancel works meanwhile.
        const CollectionRef found = control().MP3GetAllFiles(start);
        // The control names them Windows-style ("\" between folders).
        for (std::int32_t i = 1; i <= found->Count(); ++i) {
            const WideString name = found->Item(i).to_bstr();
            files << NameFromHost(
                kernel::host_path_from_wide(name).value_or(narrow_file_name(name)));
        }
    } catch (const std::exception& error) {
        Status(QString("Search: %1").arg(error.what()));
    }
    search_button_->setEnabled(true);
    cancel_button_->setEnabled(false);
    searching_ = false;
    // An album's tracks in the order of their numbered names, as the command
    // line plays them.
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return hosts::InTrackOrder(HostName(a), HostName(b));
    });
    return files;
}

void PlayerWindow::PlayRow(int row) {
    if (CueRow(row)) Play();
}

bool PlayerWindow::CueRow(int row) {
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

bool PlayerWindow::OpenFile(const QString& path) {
    queue_entry_open_ = false;
    advance_on_finish_ = false;
    QString error;
    open_error_ = &error;
    const bool opened = OpenPath(path);
    open_error_ = nullptr;
    if (!opened) Status(QString("Open %1: %2").arg(Shown(QFileInfo(path).fileName()), error));
    return opened;
}

bool PlayerWindow::OpenPath(const QString& path) {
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
    file_label_->setText(Shown(QFileInfo(path).fileName()));
    ShowFacts();
    return true;
}

void PlayerWindow::ShowFacts() {
    PlayerInterface& c = control();
    const std::int32_t length = c.get_MP3GetLength();
    if (length <= 0) {
        facts_label_->setText("No file open");
    } else {
        facts_label_->setText(QString("%1 · %2 Hz · %3 kbit/s · layer %4 · %5%6")
                                  .arg(minutes_seconds(length))
                                  .arg(c.get_MP3GetFrequency())
                                  .arg(c.get_MP3GetBitrate() / 1000)
                                  .arg(c.get_MP3GetLayer())
                                  .arg(to_qstring(c.get_MP3GetStereoMode()))
                                  .arg(is_true(c.get_MP3Seekable()) ? " · seekable" : ""));
    }
    for (std::size_t i = 0; i < tag_fields_.size(); ++i) {
        tag_fields_[i]->setText(editable_text((c.*hosts::kHostTagFields[i].get)()));
    }
    ShowTitleLine();
    Refresh();
}

void PlayerWindow::ShowTitleLine() {
    now_title_.clear();
    now_artist_.clear();
    now_album_.clear();
    if (control().get_MP3GetLength() > 0 && !path_.isEmpty()) {
        // The ID3v2 tag first, as most files carry it; else the control's
        // ID3v1 fields; else the file's name.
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
    const QString line =
        now_artist_.isEmpty() ? now_title_ : QString("%1 — %2").arg(now_title_, now_artist_);
    title_label_->setText(line.isEmpty() ? QString("Nothing open") : line);
    setWindowTitle(line.isEmpty() ? QString("Tunebrix Player") : line + " · Tunebrix Player");
}

void PlayerWindow::Play() {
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
    ApplyRange();
    ApplyOutput();
    const int errors_before = errors_reported_;
    control().MP3Play();
    play_held_ = errors_reported_ == errors_before;
    advance_on_finish_ = queue_entry_open_;
}

void PlayerWindow::PlayPause() {
    if (play_held_)
        SetPaused(!paused());
    else
        Play();
}

void PlayerWindow::SetPaused(bool pause) {
    // A held play has a file open: each call flips the control's flag.
    if (!play_held_ || paused() == pause) return;
    for (int calls = pause_.CallsToReach(pause); calls > 0; --calls) {
        pause_.Called();
        control().MP3Pause();
    }
    pause_.Show(pause);
}

void PlayerWindow::Next() {
    const int row = queue_->Following(order_.wraps(), order_.shuffle);
    if (row < 0) {
        Status("End of the queue");
        return;
    }
    PlayRow(row);
}

void PlayerWindow::Previous() {
    const int row = queue_->Preceding(order_.wraps());
    if (row < 0) {
        Status("Start of the queue");
        return;
    }
    PlayRow(row);
}

void PlayerWindow::SeekBy(int milliseconds) {
    SeekTo(control().get_MP3GetCurrentPos() + milliseconds);
}

void PlayerWindow::SeekTo(int milliseconds) {
    const std::int32_t length = control().get_MP3GetLength();
    if (length <= 0) return;
    std::int32_t ms = std::clamp(milliseconds, 0, length - 1);
    guard_.run("Seek", [&] { control().MP3Seek(ms); });
}

void PlayerWindow::Stop() {
    advance_on_finish_ = false;
    play_held_ = false;
    pause_.Show(false);
    control().MP3Stop();
}

int PlayerWindow::wave_volume() const {
    return wave_volume_->value();
}

void PlayerWindow::SetWaveVolume(int volume) {
    wave_volume_->setValue(volume);
}

void PlayerWindow::SetLoop(Loop loop) {
    order_.loop = loop;
    ShowOrder();
    SaveQueue();
}

void PlayerWindow::SetShuffle(bool on) {
    order_.shuffle = on;
    ShowOrder();
    SaveQueue();
}

void PlayerWindow::ShowOrder() {
    repeat_->setChecked(order_.loop != Loop::kNone);
    repeat_->setText(order_.loop == Loop::kTrack ? "&Repeat one" : "&Repeat");
    repeat_->setToolTip(order_.loop == Loop::kTrack      ? "Repeats this file"
                        : order_.loop == Loop::kPlaylist ? "Repeats the queue"
                                                         : "Stops at the end of the queue");
    shuffle_->setChecked(order_.shuffle);
}

bool PlayerWindow::CanGoNext() const {
    return queue_->HasFollowing(order_.wraps(), order_.shuffle);
}

bool PlayerWindow::CanGoPrevious() const {
    return queue_->size() > 0 && (order_.wraps() || queue_->current() != 0);
}

void PlayerWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void PlayerWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    // After the drop has returned to the dragging program: a folder search
    // runs the message loop.
    QTimer::singleShot(0, this, guard_("Add", [this, paths] { Enqueue(paths); }));
}

void PlayerWindow::SaveQueue() {
    if (!queue_settings_ || queue_ == nullptr || side_panel_ == nullptr) return;
    queue_->Save(*queue_settings_);
    queue_settings_->setValue("queue/loop", LoopName(order_.loop));
    queue_settings_->setValue("queue/shuffle", order_.shuffle);
    queue_settings_->setValue("window/panel", !side_panel_->isHidden());
    queue_settings_->sync();
}

void PlayerWindow::LoadQueue() {
    if (!queue_settings_) return;
    QSettings& settings = *queue_settings_;
    const bool panel = settings.value("window/panel", false).toBool();
    // Queues kept before a file could repeat on its own hold a yes or no.
    const Loop repeat =
        settings.value("queue/repeat", false).toBool() ? Loop::kPlaylist : Loop::kNone;
    order_.loop = LoopFromName(settings.value("queue/loop").toString()).value_or(repeat);
    order_.shuffle = settings.value("queue/shuffle", false).toBool();
    queue_->Load(settings);
    ShowOrder();
    findChild<QPushButton*>("panelButton")->setChecked(panel);
}

void PlayerWindow::Refresh() {
    PlayerInterface& c = control();
    const int mode = c.get_MP3GetPlayerMode();
    mode_label_->setText(mode_name(mode));
    if (!position_->isSliderDown()) position_->setValue(c.get_MP3GetSliderPosition());
    time_label_->setText(minutes_seconds(c.get_MP3GetCurrentPos()) + " / " +
                         minutes_seconds(c.get_MP3GetLength()));
    // The output level is only there while a file plays.
    if (mode == kPlaying && is_true(c.get_MP3IsPeakmeterAvailable()))
        level_->setValue(std::clamp<int>(c.MP3GetVolume(), 0, 100));
    else
        level_->setValue(0);
}

void PlayerWindow::SeekToSlider() {
    std::int32_t ms = static_cast<std::int32_t>(static_cast<std::int64_t>(position_->value()) *
                                                control().get_MP3GetLength() / 100);
    control().MP3Seek(ms);
}

void PlayerWindow::ApplyRange() {
    control().put_MP3PlayLong(VariantBool::True);
    if (control().get_MP3PlayStartPosition() != range_start_->value())
        control().put_MP3PlayStartPosition(range_start_->value());
    if (control().get_MP3PlayStopPosition() != range_stop_->value())
        control().put_MP3PlayStopPosition(range_stop_->value());
}

void PlayerWindow::ApplyOutput() {
    const int device = output_->currentData().toInt();
    if (control().get_MP3SetOutputDevice() != device) control().put_MP3SetOutputDevice(device);
    control().put_MP3OutputPath(to_wide(wav_path_->text()));
}

void PlayerWindow::SaveTags() {
    if (path_.isEmpty()) return;
    // Only what the user changed: the other fields of the file stay as they
    // are, byte for byte (an empty field is not written full of blanks).
    for (std::size_t i = 0; i < tag_fields_.size(); ++i) {
        if (!tag_fields_[i]->isModified()) continue;
        WideString file = to_wide(path_);
        WideString text = to_wide(tag_fields_[i]->text());
        (control().*hosts::kHostTagFields[i].set)(file, text);
        tag_fields_[i]->setText(to_qstring(text));  // cut to the field's width; not modified
    }
    Status("Tag saved");
}

void PlayerWindow::Search() {
    if (searching_) return;
    results_->clear();
    const QStringList found = SearchFolder(search_dir_->text());
    results_->addItems(found);
    Status(QString("%1 files found; a double-click adds one to the queue").arg(found.size()));
}

void PlayerWindow::Status(const QString& text) {
    statusBar()->showMessage(text);
}

QString PlayerWindow::status_text() const {
    return statusBar()->currentMessage();
}

void PlayerWindow::ReturnError(std::int32_t& errLong, WideString& errDescription) {
    ++errors_reported_;
    const QString text = QString("Error %1: %2").arg(errLong).arg(to_qstring(errDescription));
    if (open_error_ != nullptr) *open_error_ = text;
    Status(text);
}

void PlayerWindow::PlaymodeChanged() {
    const int mode = control().get_MP3GetPlayerMode();
    if (end_rule_.PlaymodeChanged(static_cast<std::int16_t>(mode))) {
        // An end without PlayFinished (the control's pause flag is set): the
        // engine waits in "ended" until it is stopped, and only then opens
        // the next file.
        control().MP3Stop();
        PlayEnded();
    } else if (mode <= kFileOpen) {
        play_held_ = false;  // stopped some other way
        pause_.Show(false);
    }
    Refresh();
}

void PlayerWindow::PlayFinished() {
    if (end_rule_.PlayFinished()) PlayEnded();
}

void PlayerWindow::PlayEnded() {
    play_held_ = false;  // the engine is stopped
    pause_.Show(false);
    if (const std::int32_t end_error = site_->player().LastEndError(); end_error != 0) {
        // The output failed (the sound server went away), not the file: every
        // row after it would fail the same way, so the queue stops here.
        advance_on_finish_ = false;
        const std::string reason =
            reasons::EndProblem(end_error, site_->player().LastEndPosition()).text;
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

void PlayerWindow::Advance() {
    if (order_.loop == Loop::kTrack && queue_->current() >= 0)
        PlayRow(queue_->current());
    else
        Next();
}

}  // namespace tunebrix::qt
