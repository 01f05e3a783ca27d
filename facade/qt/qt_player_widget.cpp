#include "tunebrix/qt_player_widget.h"

#include "facade/qt/qt_site.h"

namespace tunebrix {

QtPlayerWidget::QtPlayerWidget(QWidget* parent) : QWidget(parent) {
    auto site = std::make_unique<detail::QtSite>(this);
    face_ = site->face();
    player_.reset(new Player(std::move(site)));
}

// The player goes first: it terminates the control while its face, a child
// of this widget, still exists.
QtPlayerWidget::~QtPlayerWidget() {
    player_.reset();
}

QSize QtPlayerWidget::sizeHint() const {
    return face_ != nullptr ? face_->size() : QSize();
}

}  // namespace tunebrix
