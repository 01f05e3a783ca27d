// How a row of the queue is drawn: title, artist and length in three aligned
// columns (a damaged file's reason in place of artist and length), so that a
// queue reads as a table while the view stays a list that rows are dragged in.
#pragma once

#include <QStyledItemDelegate>

namespace tunebrix::qt {

class QueueRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace tunebrix::qt
