// The player's queue: the files to play in order, with the title, artist and
// length each shows, the entry being played, and the entries the control
// could not open (marked with its error and passed over). A list model, so
// that any view shows it and reorders it by dragging; the queue is kept in
// QSettings between runs.
#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <cstdint>
#include <random>
#include <vector>

class QSettings;

namespace tunebrix::qt {

class PlayQueue final : public QAbstractListModel {
    Q_OBJECT
  public:
    // What a row holds beside its display text.
    enum Role {
        kPathRole = Qt::UserRole,
        kTitleRole,
        kArtistRole,
        kLengthRole,
        kErrorRole,
        kLengthTextRole,  // the length as the row shows it ("3:05"); empty when unknown
    };

    explicit PlayQueue(QObject* parent);

    // Appends files (not folders), reading each one's tags for what the row
    // shows.
    void Append(const QStringList& files);
    int size() const { return static_cast<int>(entries_.size()); }
    QString path(int row) const;
    QString title(int row) const;
    QString artist(int row) const;

    int current() const { return current_; }  // -1: none
    void SetCurrent(int row);

    // The row to play after the current one: the next that is not marked
    // broken, from the top again with `repeat`; with `shuffle` one not yet
    // played in this round, picked at random. -1: none.
    int Following(bool repeat, bool shuffle);
    // Whether Following would find a row (it picks none itself).
    bool HasFollowing(bool repeat, bool shuffle) const;
    // The row before the current one that is not marked broken (wrapping
    // with `repeat`); -1: none.
    int Preceding(bool repeat) const;

    // What the control found when it opened the row's file. `title` empty:
    // the row keeps what it shows.
    void ShowOpened(int row, const QString& title, const QString& artist, int length_ms);
    void MarkBroken(int row, const QString& error);
    bool broken(int row) const;

    void Remove(int row);
    // Moves a row to stand at `to`; the current row stays the current one.
    void Move(int from, int to);

    void Save(QSettings& settings) const;
    void Load(QSettings& settings);

    // ---- QAbstractListModel
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    bool moveRows(const QModelIndex& source_parent, int source_row, int count,
                  const QModelIndex& destination_parent, int destination_child) override;

  signals:
    // After every change of entries, order or current row.
    void changed();

  private:
    struct Entry {
        QString path;
        QString title;
        QString artist;
        std::int64_t length_ms = 0;
        QString error;  // empty: not broken
        bool played_in_round = false;
    };

    void RowChanged(int row);
    void Changed();
    // The rows a shuffle may pick: those not yet played in this round, or
    // with `new_round` every playable row but the current one.
    std::vector<int> ShuffleCandidates(bool new_round) const;
    int FollowingInOrder(bool repeat) const;

    std::vector<Entry> entries_;
    int current_ = -1;
    bool loading_ = false;
    std::mt19937 random_{std::random_device{}()};
};

}  // namespace tunebrix::qt
