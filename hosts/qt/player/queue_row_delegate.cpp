/*
 * Paints one queue row in two passes: the style draws the item with its text cleared, then the
 * title and either artist and length or the error are drawn by hand into columns cut from the
 * style's text rectangle.
 */
#include "hosts/qt/player/queue_row_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include "hosts/qt/player/play_queue.h"

namespace tunebrix::qt {

void QueueRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    row.text.clear();  // the background, selection and icon only; the columns follow
    const QWidget* view = option.widget;
    QStyle* style = view != nullptr ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &row, painter, view);

    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &row, view);
    const QFontMetrics metrics(row.font);
    const int gap = metrics.horizontalAdvance(QLatin1Char(' ')) * 2;
    const int length_width = metrics.horizontalAdvance(QStringLiteral("00:00:00"));
    // The length column is as wide as "00:00:00" and the title takes half of what remains: with a
    // 400-pixel text area and a 60-pixel length column, the title cell is 170 minus the gap, and
    // artist and length share the other 230.
    const int title_width = (area.width() - length_width) / 2;
    const QString error = index.data(PlayQueue::kErrorRole).toString();

    const QPalette::ColorRole text_role =
        (row.state & QStyle::State_Selected) != 0 ? QPalette::HighlightedText : QPalette::Text;
    // The painter is saved and restored so that the font and pen set here do not carry into the
    // next row it paints.
    painter->save();
    painter->setFont(row.font);
    painter->setPen(row.palette.color(
        (row.state & QStyle::State_Enabled) != 0 ? QPalette::Normal : QPalette::Disabled,
        text_role));
    const auto draw = [&](const QRect& cell, const QString& text, Qt::Alignment align) {
        painter->drawText(cell, static_cast<int>(align | Qt::AlignVCenter),
                          metrics.elidedText(text, Qt::ElideRight, cell.width()));
    };
    const QRect title_cell(area.left(), area.top(), title_width - gap, area.height());
    const QRect rest(area.left() + title_width, area.top(), area.width() - title_width,
                     area.height());
    draw(title_cell, index.data(PlayQueue::kTitleRole).toString(), Qt::AlignLeft);
    if (!error.isEmpty()) {
        draw(rest, error, Qt::AlignLeft);
    } else {
        draw(QRect(rest.left(), rest.top(), rest.width() - length_width - gap, rest.height()),
             index.data(PlayQueue::kArtistRole).toString(), Qt::AlignLeft);
        draw(QRect(rest.right() - length_width, rest.top(), length_width, rest.height()),
             index.data(PlayQueue::kLengthTextRole).toString(), Qt::AlignRight);
    }
    painter->restore();
}

}  // namespace tunebrix::qt
