#include "hosts/qt/player/player_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include "control/player_mode.h"
#include "platform/automation/wide_string.h"

namespace tunebrix::qt {

namespace {

constexpr int kRefreshMs = 100;

QString to_qstring(const WideString& text) {
    return QString::fromStdString(narrow_utf8(text));
}

WideString to_wide(const QString& text) {
    return widen_utf8(text.toStdString());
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
    auto* central = new QWidget(this);
    setCentralWidget(central);
    site_ = std::make_unique<ControlSite>(central, std::move(settings_file), services);
    cookie_ = site_->player().connection_point().Advise(*this);

    auto* columns = new QHBoxLayout(central);
    auto* left = new QVBoxLayout;
    auto* face_row = new QHBoxLayout;
    face_row->addWidget(site_->face(), 0, Qt::AlignTop);
    face_row->addWidget(BuildFilePanel(), 1);
    left->addLayout(face_row);
    left->addWidget(BuildTransportPanel());
    left->addWidget(BuildSettingsPanel());
    left->addWidget(BuildTagPanel());
    columns->addLayout(left, 3);
    columns->addWidget(BuildSearchPanel(), 2);
    statusBar()->setObjectName("status");
    Status("Ready");

    connect(&refresh_, &QTimer::timeout, this, guard_("Refresh", [this] { Refresh(); }));
    refresh_.start(kRefreshMs);
    Refresh();
}

PlayerWindow::~PlayerWindow() {
    refresh_.stop();
    site_->player().connection_point().Unadvise(cookie_);
}

QWidget* PlayerWindow::BuildFilePanel() {
    auto* box = new QGroupBox("File", this);
    auto* layout = new QVBoxLayout(box);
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
    connect(open, &QPushButton::clicked, this, [this] { ChooseFile(); });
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
    auto* play = button("&Play", "playButton", box);
    auto* pause = button("P&ause", "pauseButton", box);
    auto* stop = button("&Stop", "stopButton", box);
    auto* close = button("&Close", "closeButton", box);
    time_label_ = new QLabel("0:00 / 0:00", box);
    time_label_->setObjectName("timeLabel");
    mode_label_ = new QLabel(box);
    mode_label_->setObjectName("modeLabel");
    for (QWidget* w : {static_cast<QWidget*>(play), static_cast<QWidget*>(pause),
                       static_cast<QWidget*>(stop), static_cast<QWidget*>(close)})
        row->addWidget(w);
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

    connect(play, &QPushButton::clicked, this, [this] { Play(); });
    connect(pause, &QPushButton::clicked, this, guard_("Pause", [this] { control().MP3Pause(); }));
    connect(stop, &QPushButton::clicked, this, guard_("Stop", [this] { control().MP3Stop(); }));
    connect(close, &QPushButton::clicked, this, guard_("Close", [this] {
                control().MP3Close();
                ShowFacts();
            }));
    connect(position_, &QSlider::sliderReleased, this, guard_("Seek", [this] { SeekToSlider(); }));
    return box;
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
    output_->addItem("Sound", 0);
    output_->addItem("WAV file", 2);
    output_->setCurrentIndex(control().get_MP3SetOutputDevice() == 2 ? 1 : 0);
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
        wave_volume_->setValue(control().get_MP3GetWaveVolumeLeft());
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
    const char* labels[5] = {"Title", "Artist", "Album", "Year", "Comment"};
    const char* names[5] = {"tagTitle", "tagArtist", "tagAlbum", "tagYear", "tagComment"};
    for (int i = 0; i < 5; ++i) {
        tag_fields_[i] = new QLineEdit(box);
        tag_fields_[i]->setObjectName(names[i]);
        form->addRow(labels[i], tag_fields_[i]);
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
            [this](QListWidgetItem* item) { OpenFile(item->text()); });
    return box;
}

void PlayerWindow::ChooseFile() {
    const QString path =
        QFileDialog::getOpenFileName(this, "Open MP3 file", QString(), "MP3 files (*.mp3 *.MP3)");
    if (!path.isEmpty()) OpenFile(path);
}

void PlayerWindow::OpenFile(const QString& path) {
    guard_.run("Open", [&] {
        WideString file = to_wide(path);
        control().MP3Open(file);
        path_ = path;
        file_label_->setText(QFileInfo(path).fileName());
        ShowFacts();
    });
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
    const WideString tags[5] = {c.get_MP3Title(), c.get_MP3Interpret(), c.get_MP3Album(),
                                c.get_MP3Year(), c.get_MP3Comment()};
    for (int i = 0; i < 5; ++i) tag_fields_[i]->setText(to_qstring(tags[i]).trimmed());
    Refresh();
}

void PlayerWindow::Play() {
    guard_.run("Play", [this] {
        ApplyRange();
        ApplyOutput();
        // The control starts no play for a file of less than a millisecond:
        // say so rather than wait for an end that cannot come.
        if (control().get_MP3GetLength() <= 0) {
            Status("Nothing to play");
            return;
        }
        control().MP3Play();
    });
}

void PlayerWindow::Refresh() {
    PlayerInterface& c = control();
    const int mode = c.get_MP3GetPlayerMode();
    mode_label_->setText(mode_name(mode));
    if (!position_->isSliderDown()) position_->setValue(c.get_MP3GetSliderPosition());
    time_label_->setText(minutes_seconds(c.get_MP3GetCurrentPos()) + " / " +
                         minutes_seconds(c.get_MP3GetLength()));
    // The output level is only there while a file plays.
    if (mode == 3 && is_true(c.get_MP3IsPeakmeterAvailable()))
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
    using Setter = void (PlayerInterface::*)(WideString&, WideString&);
    const Setter setters[5] = {&PlayerInterface::MP3SetTitle, &PlayerInterface::MP3SetInterpret,
                               &PlayerInterface::MP3SetAlbum, &PlayerInterface::MP3SetYear,
                               &PlayerInterface::MP3SetComment};
    for (int i = 0; i < 5; ++i) {
        WideString file = to_wide(path_);
        WideString text = to_wide(tag_fields_[i]->text());
        (control().*setters[i])(file, text);
        tag_fields_[i]->setText(to_qstring(text));  // cut to the field's width
    }
    Status("Tag saved");
}

void PlayerWindow::Search() {
    if (searching_) return;
    searching_ = true;
    search_button_->setEnabled(false);
    cancel_button_->setEnabled(true);
    results_->clear();
    Status("Searching…");
    const auto done = qScopeGuard([this] {
        search_button_->setEnabled(true);
        cancel_button_->setEnabled(false);
        searching_ = false;
    });
    WideString start = to_wide(search_dir_->text());
    // Runs the message loop between folders: Cancel works meanwhile.
    const CollectionRef found = control().MP3GetAllFiles(start);
    for (std::int32_t i = 1; i <= found->Count(); ++i)
        results_->addItem(to_qstring(found->Item(i).to_bstr()));
    Status(QString("%1 files found").arg(found->Count()));
}

void PlayerWindow::Status(const QString& text) {
    statusBar()->showMessage(text);
}

QString PlayerWindow::status_text() const {
    return statusBar()->currentMessage();
}

void PlayerWindow::ReturnError(std::int32_t& errLong, WideString& errDescription) {
    Status(QString("Error %1: %2").arg(errLong).arg(to_qstring(errDescription)));
}

void PlayerWindow::PlaymodeChanged() {
    Refresh();
}

void PlayerWindow::PlayFinished() {
    ++finished_plays_;
    Status("Finished");
}

}  // namespace tunebrix::qt
