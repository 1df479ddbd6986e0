/*
 * Builds a QMessageBox from a shell::Message. The caption and icon follow the message kind, and
 * the text is the message's own text or else its translated id. Buttons are added from a fixed
 * table in Yes, No, OK, Cancel order, and each carries its MessageButton value as a property that
 * ButtonOf reads back. ShowMessage defers to a process-wide presenter when one is set;
 * ScopedMessagePresenter swaps one in and restores the previous one on destruction.
 */
#include "shell/qt/message_dialog.h"

#include <array>
#include <utility>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QPushButton>

#include "shell/translation/shell_texts.h"

namespace morvane::shell::qt {

namespace {

using shell::MessageButton;
using shell::MessageKind;

// One table row: the message button, the text id of its caption, and the role QMessageBox gives
// it.
struct ButtonText {
    MessageButton button;
    // A reference to the id itself; the caption is looked up when a dialog is built, in the
    // language active then.
    const shell::TextId& text;
    QMessageBox::ButtonRole role;
};

// In the order the dialog shows them.
const std::array<ButtonText, 4>& Buttons() {
    static const std::array<ButtonText, 4> buttons{{
        {MessageButton::Yes, translation::kYesButton, QMessageBox::YesRole},
        {MessageButton::No, translation::kNoButton, QMessageBox::NoRole},
        {MessageButton::Ok, translation::kOkButton, QMessageBox::AcceptRole},
        {MessageButton::Cancel, translation::kCancelButton, QMessageBox::RejectRole},
    }};
    return buttons;
}

QString Translated(const shell::TextId& id) {
    return QString::fromStdString(shell::Text(id));
}

MessagePresenter& CurrentPresenter() {
    // Empty by default; an empty std::function tests false, so ShowMessage falls back to the real
    // dialog.
    static MessagePresenter presenter;
    return presenter;
}

} // namespace

MessageDialog::MessageDialog(QWidget* parent, const shell::Message& message) : QMessageBox(parent) {
    setObjectName("MessageDialog");
    setWindowTitle(Caption(message.kind));
    // A message with non-empty text shows that text as it is; otherwise its id is translated.
    setText(QString::fromStdString(message.text.empty() ? shell::Text(message.id) : message.text));
    // Plain text, so angle brackets in a message are shown literally and never read as rich text.
    setTextFormat(Qt::PlainText);
    switch (message.kind) {
    case MessageKind::Information:
        setIcon(QMessageBox::Information);
        break;
    case MessageKind::Warning:
        setIcon(QMessageBox::Warning);
        break;
    case MessageKind::Error:
        setIcon(QMessageBox::Critical);
        break;
    case MessageKind::Confirmation:
        setIcon(QMessageBox::Question);
        break;
    }
    MessageButton buttons = message.buttons;
    // A message without buttons still gets OK, so it can always be closed with a button.
    if (buttons == MessageButton::None)
        buttons = MessageButton::Ok;
    QAbstractButton* first = nullptr;
    // Buttons follow table order whatever flags are given, and the first one added is the default:
    // Yes for Yes and No, OK for OK and Cancel.
    for (const ButtonText& entry : Buttons()) {
        if (!Has(buttons, entry.button))
            continue;
        QPushButton* button = addButton(Translated(entry.text), entry.role);
        // Stored as uint so ButtonOf can cast it back to the enum.
        button->setProperty("morvaneButton", static_cast<uint>(entry.button));
        if (!first)
            first = button;
    }
    setDefaultButton(qobject_cast<QPushButton*>(first));
    // Esc: Cancel, else No, else OK.
    for (MessageButton escape : {MessageButton::Cancel, MessageButton::No, MessageButton::Ok}) {
        if (QAbstractButton* button = Button(escape)) {
            setEscapeButton(button);
            break;
        }
    }
}

MessageButton MessageDialog::ButtonOf(const QAbstractButton* button) const {
    // A null button (the dialog closed without a press) or one without the property answers None.
    if (!button || !button->property("morvaneButton").isValid())
        return MessageButton::None;
    return static_cast<MessageButton>(button->property("morvaneButton").toUInt());
}

QAbstractButton* MessageDialog::Button(MessageButton which) const {
    // Returns the first match in the dialog's button list, or null when the message has no such
    // button.
    for (QAbstractButton* button : buttons()) {
        if (ButtonOf(button) == which)
            return button;
    }
    return nullptr;
}

QString MessageDialog::Caption(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        return Translated(translation::kInformationCaption);
    case MessageKind::Warning:
        return Translated(translation::kWarningCaption);
    case MessageKind::Error:
        return Translated(translation::kErrorCaption);
    case MessageKind::Confirmation:
        return Translated(translation::kConfirmCaption);
    }
    // Reached only for a kind outside the enum's values; the caption is then empty.
    return {};
}

MessageButton ShowMessage(QWidget* parent, const shell::Message& message) {
    // A presenter that is set answers instead of any dialog being shown.
    if (CurrentPresenter())
        return CurrentPresenter()(parent, message);
    MessageDialog dialog(parent, message);
    dialog.exec();
    // clickedButton is null when no button was pressed, which gives None.
    return dialog.ButtonOf(dialog.clickedButton());
}

ScopedMessagePresenter::ScopedMessagePresenter(MessagePresenter presenter)
    : previous_(std::exchange(CurrentPresenter(), std::move(presenter))) {}

ScopedMessagePresenter::~ScopedMessagePresenter() {
    // Restores the presenter that was current at construction; scopes must end in reverse order or
    // an older presenter returns too early.
    CurrentPresenter() = std::move(previous_);
}

} // namespace morvane::shell::qt
