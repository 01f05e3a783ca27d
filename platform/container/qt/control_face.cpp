/*
 * Paints the control's face on a white widget and turns the resizes the form makes into size
 * requests, while sizes the container applies through ApplySize are not sent back.
 */
#include "platform/container/qt/control_face.h"

#include <QPainter>
#include <QResizeEvent>

#include "platform/container/qt/face_image.h"

namespace tunebrix::qt {

ControlFace::ControlFace(QWidget* parent) : QWidget(parent), face_(ToQImage(images::Face())) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ControlFace::ApplySize(int width, int height) {
    // applying_ keeps the resizeEvent that resize() causes from calling on_size_request_ with the
    // size just applied.
    applying_ = true;
    resize(width, height);
    updateGeometry();
    applying_ = false;
}

void ControlFace::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, face_);
}

void ControlFace::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!applying_ && on_size_request_)
        on_size_request_(event->size().width(), event->size().height());
}

}  // namespace tunebrix::qt
