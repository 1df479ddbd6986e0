// The message dialog: shows a shell::Message with the active language's
// captions ("Warning", "Error", "Information", "Confirm") and button
// captions ("&Yes", "&No", "OK", "Cancel"), modal over its parent window,
// and answers the button the user pressed.
//
// Every message a window shows goes through ShowMessage; a test (or a
// headless run) can put a presenter of its own in place to see the messages
// and answer them.
#pragma once

#include <functional>

#include <QtWidgets/QMessageBox>

#include "shell/message.h"

class QWidget;

namespace morvane::shell::qt {

class MessageDialog : public QMessageBox {
    Q_OBJECT
public:
    MessageDialog(QWidget* parent, const shell::Message& message);

    // The button of the message that BUTTON shows (None for another).
    shell::MessageButton ButtonOf(const QAbstractButton* button) const;
    QAbstractButton* Button(shell::MessageButton button) const;

    // The dialog caption of a kind of message, in the active language.
    static QString Caption(shell::MessageKind kind);
};

// Shows MESSAGE modally and returns the pressed button (None when the dialog
// was closed without one).
shell::MessageButton ShowMessage(QWidget* parent, const shell::Message& message);

using MessagePresenter =
    std::function<shell::MessageButton(QWidget* parent, const shell::Message& message)>;

// Puts PRESENTER in place of the dialog until the object goes.
class ScopedMessagePresenter {
public:
    explicit ScopedMessagePresenter(MessagePresenter presenter);
    ~ScopedMessagePresenter();
    ScopedMessagePresenter(const ScopedMessagePresenter&) = delete;
    ScopedMessagePresenter& operator=(const ScopedMessagePresenter&) = delete;

private:
    MessagePresenter previous_;
};

} // namespace morvane::shell::qt
