/*
 * Wraps a translation::LanguageDispatcher for Qt code, converting between std::string and QString.
 * It turns the dispatcher's observer callback into the languageChanged signal. The observer is
 * registered in the constructor and removed in the destructor, so the callback never reaches a
 * destroyed hub.
 */
#include "shell/qt/language_hub.h"

namespace morvane::shell::qt {

LanguageHub::LanguageHub(std::string builtInLanguageName, QObject* parent)
    : QObject(parent), dispatcher_(std::move(builtInLanguageName)) {
    observer_ = dispatcher_.AddObserver([this] { emit languageChanged(); });
}

LanguageHub::~LanguageHub() {
    // observer_ holds the id that AddObserver returned; removing it here stops callbacks into a
    // dead object.
    dispatcher_.RemoveObserver(observer_);
}

bool LanguageHub::LoadTranslations() {
    return translation::LoadTranslations(dispatcher_);
}

bool LanguageHub::LoadFile(const QString& path) {
    return dispatcher_.LoadFile(path.toStdString());
}

QStringList LanguageHub::LanguageNames() const {
    QStringList names;
    // Names keep the dispatcher's order, so a list row maps to language number row + 1.
    for (const std::string& name : dispatcher_.LanguageNames())
        names << QString::fromStdString(name);
    return names;
}

QString LanguageHub::Credit() const {
    return QString::fromStdString(dispatcher_.Credit());
}

QString LanguageHub::Find(const QString& application, const QString& window,
                          const QString& key) const {
    const std::optional<std::string> text =
        dispatcher_.Find(application.toStdString(), window.toStdString(), key.toStdString());
    // A lookup without a result gives a null QString.
    return text ? QString::fromStdString(*text) : QString();
}

} // namespace morvane::shell::qt
