/*
 * The desktop player's main window lays out the control's face, the now-playing, playback and
 * queue panels and a side dock, and forwards buttons, shortcuts, drops and queue rows to the
 * PlayerState, which does the work. The constructor builds the state first, then the control site
 * with the state as its event sink, then attaches the control, builds the panels and restores the
 * kept panel toggle and queue row. The window follows the state's signals and a 200 ms timer that
 * reads mode, position, time and level straight from the control. Most actions run through the
 * state's guard, so their failures end in the status bar. The destructor cuts the timer, the
 * control's events and the state's signals before the widgets go.
 */
#include "hosts/qt/player/player_window.h"

#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "control/player_mode.h"
#include "hosts/qt/player/file_names.h"
#include "hosts/qt/player/play_queue.h"
#include "hosts/qt/player/queue_row_delegate.h"
#include "hosts/qt/player/side_panel.h"
#include "tunebrix/wide_string.h"

namespace tunebrix::qt {

namespace {

// As often as the level meter has a new peak (five times a second); the
// position moves at the control's 350 ms poll.
constexpr int kRefreshMs = 200;
// The step of the Left and Right shortcuts: five seconds back or on.
constexpr int kSeekStepMs = 5000;

// Truncates to whole seconds, e.g. 125999 ms gives 125 s, shown as "2:05".
QString minutes_seconds(std::int32_t ms) {
    const int seconds = ms / 1000;
    return QString("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

// PlayerModeName gives an empty name for a mode it does not know, shown as, for example, "mode 7".
QString mode_name(int mode) {
    const std::string_view name = PlayerModeName(mode);
    if (name.empty()) return QString("mode %1").arg(mode);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The button belongs to `parent` by Qt's object tree and carries an object name, so it can be
// found with findChild.
QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// The queue is kept as player-queue.ini beside the settings file; an empty settings path gives an
// empty name, which the state takes as a queue that is not kept.
QString QueueFile(const std::filesystem::path& settings_file) {
    if (settings_file.empty()) return QString();
    return QString::fromStdString((settings_file.parent_path() / "player-queue.ini").string());
}

}  // namespace

// guard_ is taken from state_, so state_ has to be built before guard_ in the initializer list.
PlayerWindow::PlayerWindow(std::filesystem::path settings_file, PlayerServices services)
    : state_(new PlayerState(this, QueueFile(settings_file))), guard_(state_->guard()) {
    setWindowTitle("Tunebrix Player");
    setAcceptDrops(true);
    statusBar()->setObjectName("status");
    connect(state_, &PlayerState::statusChanged, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
    auto* central = new QWidget(this);
    setCentralWidget(central);
    // The state hears the control from before its creation, as the command
    // line does: a failed creation shows in the status bar.
    site_ = std::make_unique<ControlSite>(central, std::move(settings_file), services,
                                          static_cast<PlayerEvents*>(state_));
    // The statusChanged connection above is made before the site, so a failed creation is already
    // in the status bar; "Ready" is shown only when nothing was.
    const bool creation_reported = !status_text().isEmpty();
    // Attach comes after the site exists because it needs the control; it reads the kept queue,
    // the volume and the play settings.
    state_->Attach(site_->player());

    auto* layout = new QVBoxLayout(central);
    auto* face_row = new QHBoxLayout;
    face_row->addWidget(site_->face(), 0, Qt::AlignTop);
    face_row->addWidget(BuildFilePanel(), 1);
    layout->addLayout(face_row);
    layout->addWidget(BuildTransportPanel());
    layout->addWidget(BuildQueuePanel(), 1);
    // Built after the queue panel: its visibility handler uses panel_button_, which
    // BuildQueuePanel creates.
    side_panel_ = BuildSidePanel();
    addDockWidget(Qt::RightDockWidgetArea, side_panel_);
    BuildShortcuts();
    if (!creation_reported) state_->Status("Ready");
    ShowOrder();
    connect(state_, &PlayerState::nowChanged, this, [this] { ShowNow(); });
    connect(state_, &PlayerState::orderChanged, this, [this] { ShowOrder(); });
    // A mode change seen by the control's poll refreshes at once instead of at the next tick.
    connect(state_, &PlayerState::modeChanged, this, guard_("Refresh", [this] { Refresh(); }));
    // setChecked emits toggled only on a change; when the kept value is true it shows the dock and
    // writes the value back through KeepPanelShown.
    if (QSettings* kept = state_->kept())
        panel_button_->setChecked(kept->value("window/panel", false).toBool());
    // The kept queue's file shows as it would play: Play starts the current
    // row (the first when none was current).
    if (queue().size() > 0)
        guard_.run("Open", [this] { state_->CueRow(std::max(queue().current(), 0)); });
    // ShowNow also calls Refresh, so the labels match the cued file.
    ShowNow();

    connect(&refresh_, &QTimer::timeout, this, guard_("Refresh", [this] { Refresh(); }));
    refresh_.start(kRefreshMs);
    // Fills mode, position and time at once rather than 200 ms later.
    Refresh();
}

// The timer stops first so no Refresh runs on a window being torn down; then the control's events
// stop reaching the state.
PlayerWindow::~PlayerWindow() {
    refresh_.stop();
    site_->DisconnectEvents();
    // The state's signals would reach widgets that are going.
    state_->disconnect(this);
}

QWidget* PlayerWindow::BuildFilePanel() {
    auto* box = new QGroupBox("Now playing", this);
    auto* layout = new QVBoxLayout(box);
    title_label_ = new QLabel(box);
    title_label_->setObjectName("titleLabel");
    QFont larger = title_label_->font();
    // The title is shown 1.3 times the label's default size, in bold.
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
    // The slider holds a percentage of the file's length, not milliseconds; SeekToSlider converts
    // it.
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

    PlayerState& s = *state_;
    // Repeat and Shuffle are not run through the guard; the Repeat click asks NextLoop for the
    // loop after the current one.
    connect(repeat_, &QPushButton::clicked, this, [&s] { s.SetLoop(NextLoop(s.order().loop)); });
    connect(shuffle_, &QPushButton::clicked, this, [&s](bool on) { s.SetShuffle(on); });
    connect(previous, &QPushButton::clicked, this, guard_("Previous", [&s] { s.Previous(); }));
    connect(play, &QPushButton::clicked, this, guard_("Play", [&s] { s.Play(); }));
    connect(pause, &QPushButton::clicked, this,
            guard_("Pause", [&s] { s.SetPaused(!s.paused()); }));
    connect(stop, &QPushButton::clicked, this, guard_("Stop", [&s] { s.Stop(); }));
    connect(next, &QPushButton::clicked, this, guard_("Next", [&s] { s.Next(); }));
    connect(close, &QPushButton::clicked, this, guard_("Close", [&s] { s.Close(); }));
    // Seeks only when the slider is let go; while it is held down Refresh leaves it where the user
    // drags it.
    connect(position_, &QSlider::sliderReleased, this, guard_("Seek", [this] { SeekToSlider(); }));
    return box;
}

QWidget* PlayerWindow::BuildQueuePanel() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    queue_view_ = new QListView(box);
    queue_view_->setObjectName("queue");
    queue_view_->setModel(&queue());
    queue_view_->setItemDelegate(new QueueRowDelegate(queue_view_));
    queue_view_->setUniformItemSizes(true);
    queue_view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are reordered by dragging inside the view, as moves within the PlayQueue model.
    queue_view_->setDragDropMode(QAbstractItemView::InternalMove);
    queue_view_->setDefaultDropAction(Qt::MoveAction);
    layout->addWidget(queue_view_, 1);
    auto* row = new QHBoxLayout;
    auto* add = button("A&dd…", "addButton", box);
    auto* remove = button("Remove", "removeButton", box);
    panel_button_ = button("Pa&nel", "panelButton", box);
    panel_button_->setToolTip("Tag, range, output, volumes and search");
    panel_button_->setCheckable(true);
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch();
    row->addWidget(panel_button_);
    layout->addLayout(row);
    connect(add, &QPushButton::clicked, this, guard_("Add", [this] { ChooseFiles(); }));
    // Remove is not guarded; RemoveSelected does nothing without a selected row.
    connect(remove, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(panel_button_, &QPushButton::toggled, this, [this](bool shown) {
        side_panel_->setVisible(shown);
        KeepPanelShown();
    });
    // Activation (double-click or Enter on a row) plays that row's file.
    connect(queue_view_, &QListView::activated, this,
            guard_("Play", [this](const QModelIndex& index) { state_->PlayRow(index.row()); }));
    // The playing row stays in sight.
    connect(&queue(), &PlayQueue::changed, this, [this] {
        if (queue().current() >= 0) queue_view_->scrollTo(queue().index(queue().current()));
    });
    return box;
}

QDockWidget* PlayerWindow::BuildSidePanel() {
    auto* dock = new QDockWidget("Control", this);
    dock->setObjectName("sidePanel");
    side_tabs_ = new SidePanel(*state_, dock);
    dock->setWidget(side_tabs_);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    // The dock starts hidden; the kept toggle or the Panel button shows it.
    dock->hide();
    // The test uses isHidden rather than the signal's argument, and sets the check only when it
    // differs, so the toggle and the dock agree without a needless toggled signal.
    connect(dock, &QDockWidget::visibilityChanged, panel_button_, [this](bool) {
        // Closing the dock by its own button unchecks the toggle.
        if (!side_panel_->isHidden() != panel_button_->isChecked())
            panel_button_->setChecked(!side_panel_->isHidden());
    });
    return dock;
}

void PlayerWindow::BuildShortcuts() {
    // Each shortcut belongs to the window and runs its body through the guard under the given
    // action name.
    const auto shortcut = [this](QKeySequence keys, const char* action, auto body) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, guard_(action, body));
    };
    PlayerState& s = *state_;
    // Space starts a play or pauses and resumes the one that is held.
    shortcut(QKeySequence(Qt::Key_Space), "Play", [&s] { s.PlayPause(); });
    shortcut(QKeySequence(Qt::Key_Left), "Seek", [&s] { s.SeekBy(-kSeekStepMs); });
    shortcut(QKeySequence(Qt::Key_Right), "Seek", [&s] { s.SeekBy(kSeekStepMs); });
    shortcut(QKeySequence::Open, "Open", [this] { ChooseFiles(); });
    shortcut(QKeySequence(Qt::Key_Delete), "Remove", [this] { RemoveSelected(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Up), "Move", [this] { MoveSelected(-1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Down), "Move", [this] { MoveSelected(1); });
}

void PlayerWindow::ChooseFiles() {
    // A cancelled dialog gives an empty list, and nothing is enqueued.
    const QStringList paths = QFileDialog::getOpenFileNames(
        this, "Open MP3 files", QString(), "MP3 files and playlists (*.mp3 *.MP3 *.m3u *.m3u8)");
    // Enqueue's default start plays the first new file when nothing plays.
    if (!paths.isEmpty()) state_->Enqueue(paths);
}

int PlayerWindow::SelectedRow() const {
    const QModelIndex index = queue_view_->currentIndex();
    // The view's current index; -1 when there is none.
    return index.isValid() ? index.row() : -1;
}

void PlayerWindow::RemoveSelected() {
    const int row = SelectedRow();
    if (row < 0) return;
    queue().Remove(row);
    // The selection stays where it was, so that Delete can be pressed again.
    const int stays = std::min(row, queue().size() - 1);
    if (stays >= 0) queue_view_->setCurrentIndex(queue().index(stays));
}

void PlayerWindow::MoveSelected(int delta) {
    const int from = SelectedRow();
    const int to = from + delta;
    // A move past either end is ignored, e.g. row 0 with delta -1 gives -1.
    if (from < 0 || to < 0 || to >= queue().size()) return;
    queue().Move(from, to);
    // The selection follows the moved row, so the shortcut can be repeated.
    queue_view_->setCurrentIndex(queue().index(to));
}

void PlayerWindow::KeepPanelShown() {
    if (QSettings* kept = state_->kept()) {
        kept->setValue("window/panel", !side_panel_->isHidden());
        // sync writes the setting to the file at once.
        kept->sync();
    }
}

void PlayerWindow::ShowNow() {
    PlayerInterface& c = control();
    const QString& path = state_->now_path();
    file_label_->setText(path.isEmpty() ? QString("(none)") : Shown(QFileInfo(path).fileName()));
    // A length of zero or less is taken as no file being open.
    const std::int32_t length = c.get_MP3GetLength();
    if (length <= 0) {
        facts_label_->setText("No file open");
    } else {
        facts_label_->setText(
            QString("%1 · %2 Hz · %3 kbit/s · layer %4 · %5%6")
                .arg(minutes_seconds(length))
                .arg(c.get_MP3GetFrequency())
                .arg(c.get_MP3GetBitrate() / 1000)
                .arg(c.get_MP3GetLayer())
                .arg(QString::fromStdString(narrow_utf8(c.get_MP3GetStereoMode())))
                .arg(is_true(c.get_MP3Seekable()) ? " · seekable" : ""));
    }
    const QString& title = state_->now_title();
    const QString& artist = state_->now_artist();
    const QString line = artist.isEmpty() ? title : QString("%1 — %2").arg(title, artist);
    title_label_->setText(line.isEmpty() ? QString("Nothing open") : line);
    setWindowTitle(line.isEmpty() ? QString("Tunebrix Player") : line + " · Tunebrix Player");
    // Refreshes mode, position and time for the file now shown.
    Refresh();
}

void PlayerWindow::ShowOrder() {
    const PlayOrder& order = state_->order();
    repeat_->setChecked(order.loop != Loop::kNone);
    repeat_->setText(order.loop == Loop::kTrack ? "&Repeat one" : "&Repeat");
    repeat_->setToolTip(order.loop == Loop::kTrack      ? "Repeats this file"
                        : order.loop == Loop::kPlaylist ? "Repeats the queue"
                                                        : "Stops at the end of the queue");
    shuffle_->setChecked(order.shuffle);
}

void PlayerWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // The drag is accepted when at least one URL is a local file; dropEvent skips the others.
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
    QTimer::singleShot(0, this, guard_("Add", [this, paths] { state_->Enqueue(paths); }));
}

void PlayerWindow::Refresh() {
    PlayerInterface& c = control();
    const int mode = c.get_MP3GetPlayerMode();
    mode_label_->setText(mode_name(mode));
    // The position comes from the control as a percentage, matching the slider's 0 to 100 range.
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
    // Multiplies in 64 bits before dividing: 100 times a long length would overflow 32 bits. E.g.
    // 50 on a 240000 ms file gives 120000 ms.
    std::int32_t ms = static_cast<std::int32_t>(static_cast<std::int64_t>(position_->value()) *
                                                control().get_MP3GetLength() / 100);
    control().MP3Seek(ms);
}

// The constructor uses this to tell whether the control's creation already reported something.
QString PlayerWindow::status_text() const {
    return statusBar()->currentMessage();
}

}  // namespace tunebrix::qt
