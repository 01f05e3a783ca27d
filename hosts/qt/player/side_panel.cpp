/*
 * Builds the player's three-tab side panel and keeps it in step with PlayerState: every edit that
 * calls the control is wrapped by the state's SlotGuard, so a failure is reported instead of
 * escaping, and signals from the state (a new file, a volume set elsewhere, a search starting or
 * ending) update the widgets back. The tag boxes are driven by hosts::kHostTagFields, whose
 * getters and setters are member pointers into the control, so box i always pairs with entry i of
 * that table.
 */
#include "hosts/qt/player/side_panel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "hosts/qt/player/player_state.h"
#include "hosts/tag_fields.h"
#include "tunebrix/wide_string.h"

namespace tunebrix::qt {

namespace {

// A tag field in its edit box, as a person reads it: without the padding to
// the field's width, and the control's "No information" (an empty or missing
// field) as nothing, so that it is never saved as text.
QString editable_text(const WideString& field) {
    // A field "Song" followed by NULs gives "Song"; with no NUL, find returns npos and substr
    // keeps the whole field, whose padding blanks trimmed() then removes.
    if (field == tags::kNoInformation) return QString();
    return QString::fromStdString(narrow_utf8(field.substr(0, field.find(u'\0')))).trimmed();
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

SidePanel::SidePanel(PlayerState& state, QWidget* parent) : QTabWidget(parent), state_(state) {
    addTab(BuildTagTab(), "Tag");
    addTab(BuildSettingsTab(), "Range, output, volume");
    addTab(BuildSearchTab(), "Find");
    // Each time the state reports a new file, the tag tab is refilled from the control.
    connect(&state_, &PlayerState::nowChanged, this, [this] { ShowTag(); });
}

QWidget* SidePanel::BuildTagTab() {
    auto* box = new QGroupBox("Tag", this);
    auto* form = new QFormLayout(box);
    for (std::size_t i = 0; i < tag_fields_.size(); ++i) {
        const QString label = QString::fromStdString(hosts::kHostTagFields[i].label());
        tag_fields_[i] = new QLineEdit(box);
        tag_fields_[i]->setObjectName("tag" + label);  // "tagTitle", ...
        // The box takes no more characters than the tag field's width in its layout.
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
    const SlotGuard& guard = state_.guard();
    connect(save, &QPushButton::clicked, this, guard("Save tag", [this] { SaveTag(); }));
    connect(erase, &QPushButton::clicked, this, guard("Erase tag", [this] {
                // With no file open there is nothing to erase; the boxes are cleared only after
                // the control's call returns, so a thrown failure leaves them showing the old tag.
                if (state_.now_path().isEmpty()) return;
                WideString file = state_.now_path().toStdU16String();
                state_.control().MP3DeleteAllTags(file);
                for (QLineEdit* field : tag_fields_) field->clear();
            }));
    return box;
}

QWidget* SidePanel::BuildSettingsTab() {
    auto* box = new QGroupBox("Range, output and volume", this);
    auto* form = new QFormLayout(box);
    const PlaySettings& settings = state_.play_settings();
    auto* range_row = new QHBoxLayout;
    range_start_ = new QSpinBox(box);
    range_stop_ = new QSpinBox(box);
    range_start_->setObjectName("rangeStart");
    range_stop_->setObjectName("rangeStop");
    for (QSpinBox* spin : {range_start_, range_stop_}) {
        // The range runs from 0 to one millisecond under 24 hours, 86,399,999 ms; 0 is the
        // minimum, so it shows "—", the whole file when both show it.
        spin->setRange(0, 24 * 3600 * 1000 - 1);
        spin->setSuffix(" ms");
        spin->setSpecialValueText("—");
        range_row->addWidget(spin);
    }
    range_start_->setValue(settings.range_start_ms);
    range_stop_->setValue(settings.range_stop_ms);
    form->addRow("Range (both — : whole file)", range_row);

    auto* output_row = new QHBoxLayout;
    output_ = new QComboBox(box);
    output_->setObjectName("outputDevice");
    output_->addItem("Sound", kWaveMapper);
    output_->addItem("WAV file", kPcmFile);
    // The item data carries the device code that ApplyOutput passes on; any stored device other
    // than kPcmFile selects "Sound".
    output_->setCurrentIndex(settings.output_device == kPcmFile ? 1 : 0);
    wav_path_ = new QLineEdit(settings.wav_path, box);
    wav_path_->setObjectName("wavPath");
    wav_path_->setPlaceholderText("WAV file to write");
    output_row->addWidget(output_);
    output_row->addWidget(wav_path_, 1);
    form->addRow("Output", output_row);

    wave_volume_ = new QSlider(Qt::Horizontal, box);
    wave_volume_->setObjectName("waveVolume");
    wave_volume_->setRange(0, 100);
    // A negative wave volume from the state disables the slider, which then sits at 0 instead of
    // outside its 0 to 100 range.
    wave_volume_->setEnabled(state_.wave_volume() >= 0);
    wave_volume_->setValue(std::max(state_.wave_volume(), 0));
    form->addRow("Wave volume", wave_volume_);
    speaker_volume_ = new QSlider(Qt::Horizontal, box);
    speaker_volume_->setObjectName("speakerVolume");
    speaker_volume_->setRange(0, 100);
    PlayerInterface& control = state_.control();
    // The speaker volume is read from the control only when it reports a speaker control;
    // otherwise the slider stays disabled at its initial value.
    speaker_volume_->setEnabled(is_true(control.get_MP3IsSpeakerControlAvailable()));
    if (speaker_volume_->isEnabled()) speaker_volume_->setValue(control.MP3GetSpeakerVolume());
    form->addRow("Speaker volume", speaker_volume_);

    const SlotGuard& guard = state_.guard();
    // Each guarded slot reports a failure under its action name, as "Range: <reason>", and the
    // panel stays usable.
    connect(range_start_, &QSpinBox::valueChanged, this, guard("Range", [this] { ApplyRange(); }));
    connect(range_stop_, &QSpinBox::valueChanged, this, guard("Range", [this] { ApplyRange(); }));
    connect(output_, &QComboBox::currentIndexChanged, this,
            guard("Output", [this] { ApplyOutput(); }));
    connect(wav_path_, &QLineEdit::editingFinished, this,
            guard("Output", [this] { ApplyOutput(); }));
    connect(wave_volume_, &QSlider::valueChanged, this,
            guard("Wave volume", [this](int value) { state_.SetWaveVolume(value); }));
    // The volume set from elsewhere (the media keys) moves the slider.
    connect(&state_, &PlayerState::volumeChanged, wave_volume_, [this](int volume) {
        // Blocking the slider's signals keeps this update from coming back through valueChanged
        // into SetWaveVolume.
        const QSignalBlocker quiet(wave_volume_);
        wave_volume_->setValue(volume);
    });
    connect(speaker_volume_, &QSlider::valueChanged, this,
            guard("Speaker volume", [this](int value) {
                std::int32_t volume = value;
                state_.control().MP3SetSpeakerVolume(volume);
            }));
    return box;
}

QWidget* SidePanel::BuildSearchTab() {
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
    const SlotGuard& guard = state_.guard();
    connect(search_button_, &QPushButton::clicked, this, guard("Search", [this] { Search(); }));
    connect(cancel_button_, &QPushButton::clicked, this,
            guard("Cancel search", [this] { state_.CancelSearch(); }));
    connect(results_, &QListWidget::itemActivated, this,
            guard("Add", [this](QListWidgetItem* item) { state_.Enqueue({item->text()}); }));
    // Search and Cancel are enabled opposite each other, following the state's searching flag.
    connect(&state_, &PlayerState::searchingChanged, this, [this](bool searching) {
        search_button_->setEnabled(!searching);
        cancel_button_->setEnabled(searching);
    });
    return box;
}

void SidePanel::ShowTag() {
    PlayerInterface& control = state_.control();
    for (std::size_t i = 0; i < tag_fields_.size(); ++i)
        tag_fields_[i]->setText(editable_text((control.*hosts::kHostTagFields[i].get)()));
}

void SidePanel::ApplyRange() {
    state_.SetRange(range_start_->value(), range_stop_->value());
}

void SidePanel::ApplyOutput() {
    state_.SetOutput(output_->currentData().toInt(), wav_path_->text());
}

void SidePanel::SaveTag() {
    if (state_.now_path().isEmpty()) return;
    // Only what the user changed: the other fields of the file stay as they
    // are, byte for byte (an empty field is not written full of blanks).
    for (std::size_t i = 0; i < tag_fields_.size(); ++i) {
        // isModified is true only after the user typed in a box; setText, below and in ShowTag,
        // resets it, so a field is written once per edit.
        if (!tag_fields_[i]->isModified()) continue;
        WideString file = state_.now_path().toStdU16String();
        WideString text = tag_fields_[i]->text().toStdU16String();
        (state_.control().*hosts::kHostTagFields[i].set)(file, text);
        // Cut to the field's width; not modified.
        tag_fields_[i]->setText(QString::fromStdString(narrow_utf8(text)));
    }
    state_.Status("Tag saved");
}

void SidePanel::Search() {
    // A second search while one runs is ignored; stopping it goes through Cancel and the state.
    if (state_.searching()) return;
    results_->clear();
    // SearchFolder returns the whole list, so the results are filled in one step after it returns;
    // an empty folder box is passed on as it is.
    const QStringList found = state_.SearchFolder(search_dir_->text());
    results_->addItems(found);
    state_.Status(
        QString("%1 files found; a double-click adds one to the queue").arg(found.size()));
}

}  // namespace tunebrix::qt
