// The translator of one window: applies the active language's texts to the
// window's controls by their object names, and puts each control's own
// (built-in) text back when the active language has none for it. It follows
// the application's LanguageHub, so every open window changes language at
// once, and emits Translated() afterwards for texts the window composes
// itself.
//
// Keys, looked up in the section APPLICATION/WINDOW of the translation file:
//   Caption            the window's title
//   NAME.Caption       a control's text: label, button, check box, group
//                      box, action, menu title, or a tab page's tab text
//   NAME.Hint          a control's or action's tool tip
//   NAME.Items         a combo box's or list's items, a tree's column titles
// A property the file never names is not touched, so texts a window sets at
// run time (captions with a version, a progress percentage) stay its own.
// Children that carry a translator of their own (a frame, a dialog owned by
// the window) are left to it.
//
// Texts from the translation file are plain text, never markup: labels show
// them as they are (a caption "<img src=...>" is shown, nothing is loaded)
// and tool tips are escaped (PlainToolTip).
#pragma once

#include <map>
#include <memory>
#include <utility>

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "shell/message.h"
#include "shell/qt/language_hub.h"

class QWidget;

namespace morvane::shell::qt {

class WindowTranslator : public QObject {
    Q_OBJECT
public:
    // WINDOWNAME defaults to the window's object name.
    WindowTranslator(QWidget* window, LanguageHub& hub, QString application,
                     QString windowName = {});

    const QString& Application() const { return application_; }
    const QString& WindowName() const { return windowName_; }
    LanguageHub& Hub() const { return *hub_; }

    // Applies the active language to the window now (it also does so by
    // itself at construction and on every change of language).
    void Apply();

    // A text of the window's string table in the active language.
    static QString Text(const shell::TextId& id);

    // The message dialog with the translated captions, over this window.
    shell::MessageButton ShowMessage(const shell::Message& message) const;

signals:
    void Translated();

private:
    enum class Property { Caption, Hint, Items };
    struct Saved {
        QPointer<QObject> object;
        QString text;
        QStringList items;
    };

    void Visit(QObject* object);
    void ApplyProperty(QObject* object, Property property);

    QWidget* window_;
    QPointer<LanguageHub> hub_;
    QString application_;
    QString windowName_;
    std::map<std::pair<const QObject*, Property>, Saved> saved_;
};

// A tool tip that shows TEXT as it is: Qt takes a tool tip that looks like
// markup for rich text, so such a text is escaped; any other stays as it is.
QString PlainToolTip(const QString& text);

// An event filter for the application: every label that has not been told
// otherwise shows its text as plain text (set before it is first shown).
// Labels that are meant to show markup say so with setTextFormat.
std::unique_ptr<QObject> NewPlainTextLabels();

} // namespace morvane::shell::qt
