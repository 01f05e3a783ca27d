#include "hosts/qt/player/play_queue.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QSettings>
#include <QStyle>
#include <tuple>
#include <utility>
#include <vector>

#include "hosts/file_tags/file_tags.h"
#include "hosts/qt/player/file_names.h"
#include "platform/automation/code_page.h"
#include "platform/kernel/file_system.h"
#include "tags/tag_reader.h"

namespace tunebrix::qt {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kErrorRole = Qt::UserRole + 1;

// A field as a person reads it: without its NUL or space padding; nothing
// for an empty one.
QString id3v1_text(const WideString& field) {
    if (field == tags::kNoInformation) return {};
    return QString::fromStdU16String(field.substr(0, field.find(u'\0'))).trimmed();
}

// The ID3v1 title and artist, read with the control's tag layer (in the tag
// code page, or UTF-8), so that a row shows them before the file plays.
std::pair<QString, QString> Id3v1TitleAndArtist(const QString& file) {
    const WideString path = file.toStdU16String();
    // A name the code page cannot carry would reach another file.
    if (!CodePage::system().carries(path)) return {};
    try {
        const tags::TagFields fields = tags::ReadTag(path, kernel::real_file_system());
        return {id3v1_text(fields.title), id3v1_text(fields.interpret)};
    } catch (const kernel::FileError&) {
        return {};
    }
}

QString length_text(std::int64_t ms) {
    if (ms <= 0) return QString();
    const std::int64_t seconds = ms / 1000;
    return QString("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

}  // namespace

PlayQueue::PlayQueue(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("queue");
    setColumnCount(3);
    setHeaderLabels({"Title", "Artist", "Length"});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(kTitle, QHeaderView::Stretch);
    header()->setSectionResizeMode(kArtist, QHeaderView::Interactive);
    header()->setSectionResizeMode(kLength, QHeaderView::ResizeToContents);
    header()->resizeSection(kArtist, 160);
}

void PlayQueue::Append(const QStringList& files) {
    for (const QString& file : files) {
        const file_tags::FileTags tags = file_tags::ReadFileTags(HostName(file));
        auto* item = new QTreeWidgetItem;
        // Rows move between entries, never into one.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
        item->setData(kTitle, kPathRole, file);
        QString title;
        QString artist;
        if (tags.id3v2) {
            title = QString::fromStdString(tags.id3v2->title).trimmed();
            artist = QString::fromStdString(tags.id3v2->artist).trimmed();
        }
        if (title.isEmpty()) std::tie(title, artist) = Id3v1TitleAndArtist(file);
        item->setText(kTitle, title.isEmpty() ? Shown(QFileInfo(file).completeBaseName()) : title);
        item->setText(kArtist, artist);
        item->setText(kLength, length_text(tags.length_ms));
        item->setToolTip(kTitle, Shown(file));
        addTopLevelItem(item);
    }
    Changed();
}

QString PlayQueue::path(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(kTitle, kPathRole).toString() : QString();
}

QString PlayQueue::title(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(kTitle) : QString();
}

QString PlayQueue::artist(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(kArtist) : QString();
}

int PlayQueue::current() const {
    return current_ ? indexOfTopLevelItem(current_) : -1;
}

void PlayQueue::SetCurrent(int row) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (current_ != nullptr) {
        for (int column = 0; column < columnCount(); ++column)
            current_->setData(column, Qt::FontRole, QVariant());
    }
    current_ = item;
    if (item != nullptr) {
        QFont bold = font();
        bold.setBold(true);
        for (int column = 0; column < columnCount(); ++column) item->setFont(column, bold);
        played_in_round_.insert(item);
        scrollToItem(item);
    }
    Changed();
}

int PlayQueue::Following(bool repeat, bool shuffle) {
    if (!shuffle) return FollowingInOrder(repeat);
    std::vector<int> candidates = ShuffleCandidates(false);
    // Every playable row has had its turn: a new round with repeat.
    if (candidates.empty() && repeat) {
        candidates = ShuffleCandidates(true);
        played_in_round_.clear();
        if (current_ != nullptr && size() > 1) played_in_round_.insert(current_);
    }
    if (candidates.empty()) return -1;
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    return candidates[pick(random_)];
}

bool PlayQueue::HasFollowing(bool repeat, bool shuffle) const {
    if (!shuffle) return FollowingInOrder(repeat) >= 0;
    return !ShuffleCandidates(false).empty() || (repeat && !ShuffleCandidates(true).empty());
}

std::vector<int> PlayQueue::ShuffleCandidates(bool new_round) const {
    const int count = size();
    std::vector<int> candidates;
    for (int row = 0; row < count; ++row) {
        const QTreeWidgetItem* item = topLevelItem(row);
        // A new round starts with another file than the one just played.
        const bool had_turn = new_round ? (count > 1 && item == current_)
                                        : played_in_round_.contains(topLevelItem(row));
        if (!broken(row) && !had_turn) candidates.push_back(row);
    }
    return candidates;
}

int PlayQueue::FollowingInOrder(bool repeat) const {
    const int count = size();
    const int from = current();
    for (int step = 1; step <= count; ++step) {
        const int row = from + step;
        if (row >= count && !repeat) return -1;
        if (!broken(row % count)) return row % count;
    }
    return -1;
}

int PlayQueue::Preceding(bool repeat) const {
    const int count = size();
    const int from = current() < 0 ? count : current();
    for (int step = 1; step <= count; ++step) {
        const int row = from - step;
        if (row < 0 && !repeat) return -1;
        if (!broken((row + count) % count)) return (row + count) % count;
    }
    return -1;
}

void PlayQueue::ShowOpened(int row, const QString& title, const QString& artist, int length_ms) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (item == nullptr) return;
    item->setData(kTitle, kErrorRole, QVariant());
    item->setIcon(kTitle, QIcon());
    item->setToolTip(kTitle, path(row));
    for (int column = 0; column < columnCount(); ++column)
        item->setData(column, Qt::ForegroundRole, QVariant());
    if (!title.isEmpty()) {
        item->setText(kTitle, title);
        item->setText(kArtist, artist);
    }
    item->setText(kLength, length_text(length_ms));
    Changed();
}

void PlayQueue::MarkBroken(int row, const QString& error) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (item == nullptr) return;
    item->setData(kTitle, kErrorRole, error);
    item->setIcon(kTitle, style()->standardIcon(QStyle::SP_MessageBoxWarning));
    item->setToolTip(kTitle, path(row) + "\n" + error);
    item->setText(kLength, error);
    for (int column = 0; column < columnCount(); ++column)
        item->setForeground(column, palette().brush(QPalette::Disabled, QPalette::Text));
    Changed();
}

bool PlayQueue::broken(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item != nullptr && item->data(kTitle, kErrorRole).isValid();
}

void PlayQueue::RemoveSelected() {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) return;
    int row = indexOfTopLevelItem(selected.front());
    for (QTreeWidgetItem* item : selected) {
        if (item == current_) current_ = nullptr;
        played_in_round_.remove(item);
        delete item;
    }
    // The selection stays where it was, so that Delete can be pressed again.
    row = std::min(row, size() - 1);
    if (row >= 0) setCurrentItem(topLevelItem(row));
    Changed();
}

void PlayQueue::MoveSelected(int delta) {
    QTreeWidgetItem* item = currentItem();
    if (item == nullptr) return;
    const int from = indexOfTopLevelItem(item);
    const int to = from + delta;
    if (to < 0 || to >= size()) return;
    takeTopLevelItem(from);
    insertTopLevelItem(to, item);
    setCurrentItem(item);
    Changed();
}

void PlayQueue::dropEvent(QDropEvent* event) {
    QTreeWidget::dropEvent(event);
    Changed();
}

void PlayQueue::Save(QSettings& settings) const {
    QStringList files;
    for (int row = 0; row < size(); ++row) files << path(row);
    settings.setValue("queue/files", files);
    settings.setValue("queue/current", current());
}

void PlayQueue::Load(QSettings& settings) {
    const auto saved_changed = std::move(on_changed);
    on_changed = nullptr;  // nothing to save while the saved queue is read
    clear();
    current_ = nullptr;
    played_in_round_.clear();
    Append(settings.value("queue/files").toStringList());
    SetCurrent(settings.value("queue/current", -1).toInt());
    on_changed = saved_changed;
}

void PlayQueue::Changed() {
    if (on_changed) on_changed();
}

}  // namespace tunebrix::qt
