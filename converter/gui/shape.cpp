/*
 * Paints a plain rectangle: the whole area in the outline colour, then the area inset by one pixel
 * in the fill colour, but only when both sides exceed two pixels.
 */
#include "converter/gui/shape.h"

#include <QtGui/QPainter>

namespace morvane::converter::gui {

FilledShape::FilledShape(QWidget* parent, QColor fill, QColor outline)
    : QWidget(parent), fill_(fill), outline_(outline) {
    // paintEvent covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FilledShape::SetColours(QColor fill, QColor outline) {
    fill_ = fill;
    outline_ = outline;
    update();
}

void FilledShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), outline_);
    if (width() > 2 && height() > 2)
        painter.fillRect(rect().adjusted(1, 1, -1, -1), fill_);
}

} // namespace morvane::converter::gui
