// The translation dispatcher of one application as the windows see it: the
// core dispatcher (languages, active language, lookups) and a signal when
// the active language or the languages change, which every window
// translator follows, so all open windows change language at once.
#pragma once

#include <string>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "shell/translation/language_dispatcher.h"

namespace morvane::shell::qt {

class LanguageHub : public QObject {
    Q_OBJECT
public:
    explicit LanguageHub(std::string builtInLanguageName, QObject* parent = nullptr);
    ~LanguageHub() override;

    translation::LanguageDispatcher& Dispatcher() { return dispatcher_; }
    const translation::LanguageDispatcher& Dispatcher() const { return dispatcher_; }

    // LoadTranslations: the installation's Translate.sib (or PATH) when it
    // exists; false when it does not.
    bool LoadTranslations();
    bool LoadFile(const QString& path);

    int LanguageCount() const { return dispatcher_.LanguageCount(); }
    QStringList LanguageNames() const;
    int ActiveLanguage() const { return dispatcher_.ActiveLanguage(); }
    bool SetActiveLanguage(int number) { return dispatcher_.SetActiveLanguage(number); }
    QString Credit() const;

    // The active language's text of KEY in the window, or a null QString.
    QString Find(const QString& application, const QString& window, const QString& key) const;

signals:
    // The active language (or the set of languages) changed.
    void languageChanged();

private:
    translation::LanguageDispatcher dispatcher_;
    int observer_ = 0;
};

} // namespace morvane::shell::qt
