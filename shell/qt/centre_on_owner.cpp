#include "shell/qt/centre_on_owner.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

namespace morvane::shell::qt {

void CentreOnOwner(QWidget* dialog) {
    QRect area;
    if (QWidget* owner = dialog->parentWidget())
        area = owner->window()->frameGeometry();
    else if (QScreen* screen =
                 dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (!area.isValid())
        return;
    // The frame (title bar and border, when the platform has drawn one yet)
    // is centred, not only the client area.
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(area.center());
    dialog->move(frame.topLeft());
}

} // namespace morvane::shell::qt
