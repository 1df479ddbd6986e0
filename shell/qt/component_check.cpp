/*
 * CheckComponentCall lets success through. On failure it builds a title and text from StatusText,
 * asks through the replaceable Asker, and on Terminate calls the replaceable Terminator and then
 * throws. Asker and Terminator are function-local statics that default to the question box and to
 * leaving the event loop. ScopedHrCheck swaps both in and restores the previous pair when
 * destroyed, so nested scopes must end in reverse order.
 */
#include "shell/qt/component_check.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QMessageBox>

namespace morvane::shell::qt {

namespace {

// The 16-byte buffer holds "0x" plus 8 upper-case hex digits and the terminator. When HresultText
// has no name and returns the hex itself, the hex is shown once; for example 0x1234ABCD alone
// gives "0x1234ABCD". Otherwise the result is "name (0x...)".
QString StatusText(HRESULT status) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(status));
    const std::string name = com::HresultText(status);
    if (name == hex)
        return QString::fromLatin1(hex);
    return QString::fromStdString(name) + " (" + QString::fromLatin1(hex) + ")";
}

HrCheckAnswer AskWithBox(QWidget* parent, const QString& title, const QString& text) {
    const std::unique_ptr<QMessageBox> box = NewHrCheckBox(parent, title, text);
    // Yes maps to Terminate and Cancel to Debug. No, and any other value exec returns, maps to
    // Continue.
    switch (box->exec()) {
    case QMessageBox::Yes:
        return HrCheckAnswer::Terminate;
    case QMessageBox::Cancel:
        return HrCheckAnswer::Debug;
    default:
        return HrCheckAnswer::Continue;
    }
}

void QuitProgram() {
    // Without an application object there is no loop to leave, so nothing happens.
    if (QCoreApplication::instance())
        QCoreApplication::exit(EXIT_FAILURE);
}

// Initialised on first use; ScopedHrCheck assigns through this reference.
HrCheckAsker& Asker() {
    static HrCheckAsker asker = AskWithBox;
    return asker;
}

ProgramTerminator& Terminator() {
    static ProgramTerminator terminator = QuitProgram;
    return terminator;
}

} // namespace

std::unique_ptr<QMessageBox> NewHrCheckBox(QWidget* parent, const QString& title,
                                           const QString& text) {
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Question, title, text,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box->setObjectName("HrCheckBox");
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::ApplicationModal);
    box->setDefaultButton(QMessageBox::Yes);
    return box;
}

QString HrCheckTitle(const QString& call, HRESULT status) {
    return "HRCHECK: " + call + " " + StatusText(status);
}

QString HrCheckText(const QString& call, HRESULT status) {
    return call + " returned " + StatusText(status) +
           "\nPress [Y]es to terminate, [N]o to continue and [C]ancel to Debug";
}

HRESULT CheckComponentCall(const QString& call, HRESULT status, QWidget* parent) {
    if (SUCCEEDED(status))
        return status;
    const HrCheckAnswer answer =
        Asker()(parent, HrCheckTitle(call, status), HrCheckText(call, status));
    // Terminator only asks the event loop to exit, so the throw is what unwinds the current
    // action. It is thrown even when a test's terminator does nothing.
    if (answer == HrCheckAnswer::Terminate) {
        Terminator()();
        throw EComponentCallTerminate(HrCheckTitle(call, status).toStdString());
    }
    return status;
}

// std::exchange installs the new pair and returns the old one to keep for the destructor.
ScopedHrCheck::ScopedHrCheck(HrCheckAsker asker, ProgramTerminator terminator)
    : previousAsker_(std::exchange(Asker(), std::move(asker))),
      previousTerminator_(std::exchange(Terminator(), std::move(terminator))) {}

ScopedHrCheck::~ScopedHrCheck() {
    Asker() = std::move(previousAsker_);
    Terminator() = std::move(previousTerminator_);
}

} // namespace morvane::shell::qt
