#include "shell/qt/animation_choice.h"

#include <algorithm>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include "shell/folders.h"

// The resource compiler's registration lives in a static library; naming it
// here keeps the animations linked into every program with a progress window.
static void InitShellAnimations() {
    Q_INIT_RESOURCE(morvane_animations);
}

namespace morvane::shell::qt {

namespace {

void EnsureRegistered() {
    static const bool registered = (InitShellAnimations(), true);
    (void)registered;
}

} // namespace

int AnimationNumber(int random) {
    random = std::clamp(random, 0, 99);
    if (random < 40)
        return 1;
    if (random < 80)
        return 2;
    if (random < 90)
        return 3;
    return 4;
}

QString AnimationName(int number) {
    return QString("FMovie%1").arg(std::clamp(number, 1, kAnimationCount));
}

QString AnimationFolder() {
    const std::string documents = shell::DocumentsFolder();
    if (documents.empty())
        return {};
    return QDir(QString::fromStdString(documents)).filePath("Morvane/FMovies") + "/";
}

QString BuiltInAnimation(int number) {
    EnsureRegistered();
    return ":/morvane/animations/" + AnimationName(number) + ".gif";
}

QString AnimationFile(int number, const QString& folder) {
    if (folder.isEmpty())
        return BuiltInAnimation(number);
    const QString file = QDir(folder).filePath(AnimationName(number) + ".gif");
    if (!QFileInfo(file).isFile())
        return BuiltInAnimation(number);
    // A file that is not a picture, or a broken one, is passed over.
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead() || reader.read().isNull())
        return BuiltInAnimation(number);
    return file;
}

int RandomPercent() {
    return static_cast<int>(QRandomGenerator::global()->bounded(100));
}

} // namespace morvane::shell::qt
