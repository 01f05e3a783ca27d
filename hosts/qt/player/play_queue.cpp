/*
 * The player's queue model: Append fills each row's title, artist and length from the file's tags,
 * falling back from ID3v2 to ID3v1 to the file's base name. Following and Preceding walk from the
 * current row past rows marked broken, wrapping only with repeat. Shuffle picks at random among
 * rows not yet played this round and starts a new round when none are left. Each change of
 * entries, order or current row goes through Changed, which emits changed except while Load reads
 * the kept queue, so the save hooked to it does not overwrite what is being read.
 */
#include "hosts/qt/player/play_queue.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QSettings>
#include <QStyle>
#include <algorithm>
#include <tuple>
#include <utility>

#include "hosts/file_tags/file_tags.h"
#include "hosts/qt/player/file_names.h"
#include "platform/automation/code_page.h"
#include "platform/kernel/file_system.h"
#include "tags/tag_reader.h"

namespace tunebrix::qt {

namespace {

// A field as a person reads it: without its NUL or space padding; nothing
// for an empty one.
QString id3v1_text(const WideString& field) {
    // The tag layer's no-information value shows as an empty field.
    if (field == tags::kNoInformation) return {};
    // Cuts at the first NUL (npos keeps the whole field), then trims the space padding.
    return QString::fromStdU16String(field.substr(0, field.find(u'\0'))).trimmed();
}

// The ID3v1 title and artist, read with the control's tag layer (in the tag
// code page, or UTF-8), so that a row shows them before the file plays.
std::pair<QString, QString> Id3v1TitleAndArtist(const QString& file) {
    const WideString path = file.toStdU16String();
    // A name the code page cannot carry would reach another file.
    if (!CodePage::system().carries(path)) return {};
    try {
        // An unreadable file gives an empty title and artist, and Append then falls back to the
        // file's name.
        const tags::TagFields fields = tags::ReadTag(path, kernel::real_file_system());
        return {id3v1_text(fields.title), id3v1_text(fields.interpret)};
    } catch (const kernel::FileError&) {
        return {};
    }
}

// 185000 ms is 185 s, shown as "3:05" with the seconds padded to two digits; zero or less means
// the length is unknown and gives empty text.
QString length_text(std::int64_t ms) {
    if (ms <= 0) return QString();
    const std::int64_t seconds = ms / 1000;
    return QString("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

}  // namespace

PlayQueue::PlayQueue(QObject* parent) : QAbstractListModel(parent) {
    setObjectName("queueModel");
}

void PlayQueue::Append(const QStringList& files) {
    // beginInsertRows with a last row below the first would be invalid, so an empty list returns
    // early.
    if (files.isEmpty()) return;
    // The new rows run from size() to size() + n - 1; for 4 rows and 3 files, rows 4 to 6.
    beginInsertRows({}, size(), size() + static_cast<int>(files.size()) - 1);
    for (const QString& file : files) {
        const file_tags::FileTags tags = file_tags::ReadFileTags(HostName(file));
        Entry entry;
        entry.path = file;
        entry.length_ms = tags.length_ms;
        if (tags.id3v2) {
            entry.title = QString::fromStdString(tags.id3v2->title).trimmed();
            entry.artist = QString::fromStdString(tags.id3v2->artist).trimmed();
        }
        // Only when ID3v2 gave no title; the ID3v1 pair then replaces the artist as well.
        if (entry.title.isEmpty()) std::tie(entry.title, entry.artist) = Id3v1TitleAndArtist(file);
        if (entry.title.isEmpty()) entry.title = Shown(QFileInfo(file).completeBaseName());
        entries_.push_back(std::move(entry));
    }
    endInsertRows();
    Changed();
}

QString PlayQueue::path(int row) const {
    return row >= 0 && row < size() ? entries_[row].path : QString();
}

QString PlayQueue::title(int row) const {
    return row >= 0 && row < size() ? entries_[row].title : QString();
}

QString PlayQueue::artist(int row) const {
    return row >= 0 && row < size() ? entries_[row].artist : QString();
}

void PlayQueue::SetCurrent(int row) {
    const int before = current_;
    // Any row out of range, -1 included, leaves no current row; the new current row counts as
    // played this round, so shuffle passes over it.
    current_ = row >= 0 && row < size() ? row : -1;
    if (current_ >= 0) entries_[current_].played_in_round = true;
    // Both the old and the new row are repainted, so the bold font moves.
    RowChanged(before);
    RowChanged(current_);
    Changed();
}

int PlayQueue::Following(bool repeat, bool shuffle) {
    if (!shuffle) return FollowingInOrder(repeat);
    std::vector<int> candidates = ShuffleCandidates(false);
    // Every playable row has had its turn: a new round with repeat.
    if (candidates.empty() && repeat) {
        candidates = ShuffleCandidates(true);
        for (Entry& entry : entries_) entry.played_in_round = false;
        // ShuffleCandidates(true) already leaves out the current row; marking it keeps it out for
        // the rest of the round, except when it is the only row.
        if (current_ >= 0 && size() > 1) entries_[current_].played_in_round = true;
    }
    if (candidates.empty()) return -1;
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    return candidates[pick(random_)];
}

bool PlayQueue::HasFollowing(bool repeat, bool shuffle) const {
    if (!shuffle) return FollowingInOrder(repeat) >= 0;
    // Const, so it looks at new-round candidates without resetting the round's flags.
    return !ShuffleCandidates(false).empty() || (repeat && !ShuffleCandidates(true).empty());
}

std::vector<int> PlayQueue::ShuffleCandidates(bool new_round) const {
    const int count = size();
    std::vector<int> candidates;
    for (int row = 0; row < count; ++row) {
        // A new round starts with another file than the one just played.
        const bool had_turn =
            new_round ? (count > 1 && row == current_) : entries_[row].played_in_round;
        if (!broken(row) && !had_turn) candidates.push_back(row);
    }
    return candidates;
}

int PlayQueue::FollowingInOrder(bool repeat) const {
    const int count = size();
    const int from = current();
    // Each row is tried once, the current one last. With no current row (-1), step 1 gives row 0.
    // With count 3, current 2 and no repeat, row 3 returns -1; with repeat, 3 % 3 gives row 0.
    for (int step = 1; step <= count; ++step) {
        const int row = from + step;
        if (row >= count && !repeat) return -1;
        if (!broken(row % count)) return row % count;
    }
    return -1;
}

int PlayQueue::Preceding(bool repeat) const {
    const int count = size();
    // With no current row, starting from count makes step 1 the last row; from row 0 with repeat
    // and count 3, -1 becomes (−1 + 3) % 3 = 2.
    const int from = current() < 0 ? count : current();
    for (int step = 1; step <= count; ++step) {
        const int row = from - step;
        if (row < 0 && !repeat) return -1;
        if (!broken((row + count) % count)) return (row + count) % count;
    }
    return -1;
}

void PlayQueue::ShowOpened(int row, const QString& title, const QString& artist, int length_ms) {
    if (row < 0 || row >= size()) return;
    Entry& entry = entries_[row];
    // A file that opens now loses its broken mark and becomes playable again.
    entry.error.clear();
    if (!title.isEmpty()) {
        entry.title = title;
        entry.artist = artist;
    }
    // The length is updated even when the title is kept.
    entry.length_ms = length_ms;
    RowChanged(row);
    Changed();
}

void PlayQueue::MarkBroken(int row, const QString& error) {
    if (row < 0 || row >= size()) return;
    entries_[row].error = error;
    RowChanged(row);
    Changed();
}

bool PlayQueue::broken(int row) const {
    // A row out of range counts as not broken.
    return row >= 0 && row < size() && !entries_[row].error.isEmpty();
}

void PlayQueue::Remove(int row) {
    if (row < 0 || row >= size()) return;
    beginRemoveRows({}, row, row);
    entries_.erase(entries_.begin() + row);
    // Removing the current row leaves none; removing a row above it shifts the current index down
    // by one.
    if (current_ == row)
        current_ = -1;
    else if (current_ > row)
        --current_;
    endRemoveRows();
    Changed();
}

void PlayQueue::Move(int from, int to) {
    if (from < 0 || from >= size() || to < 0 || to >= size() || from == to) return;
    // The model's destination counts the row being moved as still there.
    moveRows({}, from, 1, {}, to > from ? to + 1 : to);
}

bool PlayQueue::moveRows(const QModelIndex& source_parent, int source_row, int count,
                         const QModelIndex& destination_parent, int destination_child) {
    if (source_parent.isValid() || destination_parent.isValid() || count != 1 || source_row < 0 ||
        source_row >= size() || destination_child < 0 || destination_child > size())
        return false;
    // Qt refuses a move that would leave the row where it is (destination equal to the source or
    // the one after it).
    if (!beginMoveRows({}, source_row, source_row, {}, destination_child)) return false;
    // Converts the model's destination back to the index after removal: moving row 1 to 3 arrives
    // as 4 and gives 3.
    const int to = destination_child > source_row ? destination_child - 1 : destination_child;
    Entry moved = std::move(entries_[source_row]);
    entries_.erase(entries_.begin() + source_row);
    entries_.insert(entries_.begin() + to, std::move(moved));
    // With current 2, moving row 0 to 3 makes it 1, and moving row 4 to 1 makes it 3; a current of
    // -1 is left as it is.
    if (current_ == source_row)
        current_ = to;
    else if (source_row < current_ && to >= current_)
        --current_;
    else if (source_row > current_ && to <= current_ && current_ >= 0)
        ++current_;
    endMoveRows();
    Changed();
    return true;
}

int PlayQueue::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : size();
}

QVariant PlayQueue::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= size()) return {};
    const Entry& entry = entries_[index.row()];
    switch (role) {
        case Qt::DisplayRole: {
            // Reads "title — artist    3:05"; a broken row shows its error where the length would
            // be.
            QString text = entry.artist.isEmpty()
                               ? entry.title
                               : QString("%1 — %2").arg(entry.title, entry.artist);
            const QString length =
                entry.error.isEmpty() ? length_text(entry.length_ms) : entry.error;
            return length.isEmpty() ? text : QString("%1    %2").arg(text, length);
        }
        case Qt::ToolTipRole:
            return entry.error.isEmpty() ? Shown(entry.path)
                                         : Shown(entry.path) + "\n" + entry.error;
        case Qt::FontRole: {
            // Only the current row is bold.
            if (index.row() != current_) return {};
            QFont bold = QApplication::font();
            bold.setBold(true);
            return bold;
        }
        case Qt::ForegroundRole:
            if (entry.error.isEmpty()) return {};
            return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        case Qt::DecorationRole:
            if (entry.error.isEmpty()) return {};
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        case kPathRole:
            return entry.path;
        case kTitleRole:
            return entry.title;
        case kArtistRole:
            return entry.artist;
        case kLengthRole:
            return static_cast<qlonglong>(entry.length_ms);
        case kErrorRole:
            return entry.error;
        case kLengthTextRole:
            return length_text(entry.length_ms);
        default:
            return {};
    }
}

Qt::ItemFlags PlayQueue::flags(const QModelIndex& index) const {
    // Rows move between entries, never into one.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

void PlayQueue::Save(QSettings& settings) const {
    QStringList files;
    for (const Entry& entry : entries_) files << entry.path;
    settings.setValue("queue/files", files);
    // -1 is saved when there is no current row; Load hands it to SetCurrent, which treats it as
    // none.
    settings.setValue("queue/current", current());
}

void PlayQueue::Load(QSettings& settings) {
    loading_ = true;  // nothing to save while the saved queue is read
    // The reset empties the views before Append inserts the kept rows.
    beginResetModel();
    entries_.clear();
    current_ = -1;
    endResetModel();
    Append(settings.value("queue/files").toStringList());
    // Marks the restored row as played in this round, like any SetCurrent call.
    SetCurrent(settings.value("queue/current", -1).toInt());
    loading_ = false;
}

void PlayQueue::Changed() {
    if (!loading_) emit changed();
}

void PlayQueue::RowChanged(int row) {
    // Ignores -1 and rows out of range, so SetCurrent can pass its old value even when there was
    // none.
    if (row >= 0 && row < size()) emit dataChanged(index(row), index(row));
}

}  // namespace tunebrix::qt
