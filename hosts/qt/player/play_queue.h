// The player's queue: the files to play in order, with the title, artist and
// length each shows, the entry being played, and the entries the control
// could not open (marked with its error and passed over). Rows are
// reordered by dragging; the queue is kept in QSettings between runs.
#pragma once

#include <QSet>
#include <QStringList>
#include <QTreeWidget>
#include <functional>
#include <random>
#include <vector>

class QSettings;

namespace tunebrix::qt {

class PlayQueue final : public QTreeWidget {
  public:
    enum Column { kTitle, kArtist, kLength };

    explicit PlayQueue(QWidget* parent);

    // Appends files (not folders), reading each one's ID3v2 tag for what
    // the row shows.
    void Append(const QStringList& files);
    int size() const { return topLevelItemCount(); }
    QString path(int row) const;
    QString title(int row) const;
    QString artist(int row) const;

    int current() const;  // -1: none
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

    void RemoveSelected();
    // Moves the selected row up (-1) or down (+1), as a drag would.
    void MoveSelected(int delta);

    void Save(QSettings& settings) const;
    void Load(QSettings& settings);

    // Called after every change of entries, order or current row.
    std::function<void()> on_changed;

  protected:
    void dropEvent(QDropEvent* event) override;

  private:
    void Changed();
    // The rows a shuffle may pick: those not yet played in this round, or
    // with `new_round` every playable row but the current one.
    std::vector<int> ShuffleCandidates(bool new_round) const;
    int FollowingInOrder(bool repeat) const;

    QTreeWidgetItem* current_ = nullptr;
    QSet<QTreeWidgetItem*> played_in_round_;
    std::mt19937 random_{std::random_device{}()};
};

}  // namespace tunebrix::qt
