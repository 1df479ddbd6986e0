/*
 * Adds a white header band to a window: a label with a scaled picture across the top, and a sunken
 * 2-pixel line just below it. Both widgets take the window's width once, so the window must
 * already have its final width.
 */
#include "shell/qt/header_band.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>

#include "shell/qt/pictures.h"

namespace morvane::shell::qt {

void AddHeaderBand(QWidget* window, const QString& picture, int height) {
    const int width = window->width();
    auto* background = new QLabel(window);
    background->setObjectName("imgBackground");
    background->setGeometry(0, 0, width, height);
    background->setAutoFillBackground(true);
    QPalette white = background->palette();
    white.setColor(QPalette::Window, Qt::white);
    background->setPalette(white);
    background->setScaledContents(true);
    // The pixmap is stretched to the label; an unknown picture name gives a null icon, leaving
    // only the white fill.
    background->setPixmap(
        Picture(picture).pixmap(QSize(width, height), window->devicePixelRatio()));

    auto* separator = new QFrame(window);
    separator->setObjectName("bvlSeparator");
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(0, height, width, 2);
}

} // namespace morvane::shell::qt
