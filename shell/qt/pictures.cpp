#include "shell/qt/pictures.h"

#include <QtCore/QFile>

// The resource compiler's registration lives in a static library; naming it
// here keeps it linked into every program that shows a picture.
static void InitShellPictures() {
    Q_INIT_RESOURCE(morvane_pictures);
}

namespace morvane::shell::qt {

namespace {

const QString kFolder = QStringLiteral(":/morvane/pictures/");

void EnsureRegistered() {
    static const bool registered = (InitShellPictures(), true);
    (void)registered;
}

} // namespace

QIcon Picture(const QString& name) {
    EnsureRegistered();
    const QString file = kFolder + name + ".png";
    if (!QFile::exists(file))
        return {};
    return QIcon(file); // QIcon finds name@2x.png beside it
}

QIcon ProgramIcon(const QString& applicationTitle) {
    EnsureRegistered();
    const QString program = applicationTitle == "Torvesk" ? "Torvesk" : "Ambrel";
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addFile(kFolder + QString("%1-%2.png").arg(program).arg(size), QSize(size, size));
    return icon;
}

} // namespace morvane::shell::qt
