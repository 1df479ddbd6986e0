/*
 * A QLabel that emits clicked() only when a left press is followed by a left release inside its
 * rectangle. pressed_ links the two mouse events.
 */
#include "shell/qt/clickable_label.h"

#include <QtGui/QMouseEvent>

namespace morvane::shell::qt {

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent, bool underlined)
    : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
    if (underlined) {
        QFont underlinedFont = font();
        underlinedFont.setUnderline(true);
        setFont(underlinedFont);
    }
}

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the label, or with another button, emits nothing. pressed_ is cleared
    // either way, and the signal comes after the base handler has run.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

} // namespace morvane::shell::qt
