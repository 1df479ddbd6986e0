// What the shell's window tests share: a private home and registry, the
// texts the windows would open, a translation file with three languages,
// and a way to answer a modal dialog from inside its event loop.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "platform/registry/registry.h"
#include "shell/qt/open_document.h"
#include "shell/regedit.h"
#include "tests/support/temp_folder.h"

namespace morvane::shell::qt::test {

using morvane::test::TempFolder;

// A fresh home and registry for one test.
class ShellQtTest : public ::testing::Test {
protected:
    ShellQtTest() {
        morvane::test::UseHome(folder_ / "home");
        ::setenv("MORVANE_REGISTRY_DIR", (folder_ / "registry").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", folder_.Path().c_str(), 1);
    }

    const TempFolder& Folder() const { return folder_; }

    // Everything the windows hand to the desktop to open, in order.
    std::vector<std::string> opened;
    ScopedDocumentOpener opener{[this](const std::string& text) { opened.push_back(text); }};

private:
    TempFolder folder_;
};

// Three languages; every text of the shell's windows the tests look at.
inline const char* const kThreeLanguages =
    "[Language]\nName=English\n"
    "[Shell/frmPreferences]\nCaption=Preferences\nlblStep1.Caption=Step 1:\n"
    "[Shell/frToolBar]\ntbtnForum.Hint=Forum\nIDS_1=e-mail:\\s\n"
    "[Shell/Dialogs]\nYes=&Yes\nConfirm=Confirm\n"
    "[Test/frmOther]\nbtnGo.Caption=Go\n"
    "[Language]\nName=Deutsch\nCredit=Übersetzt von Anna\n"
    "[Shell/frmPreferences]\nCaption=Einstellungen\nlblStep1.Caption=Schritt 1:\n"
    "lblStep2.Caption=Schritt 2:\nlblStep3.Caption=Schritt 3:\nlblStep4.Caption=Schritt 4:\n"
    "lblStep5.Caption=Schritt 5:\nlblStep6.Caption=Schritt 6:\nbtnClose.Caption=Schließen\n"
    "[Shell/frToolBar]\ntbtnForum.Hint=Diskussionsforum\nIDS_1=E-Mail:\\s\n"
    "miHowToUse.Caption=Wie benutze ich das Programm?\n"
    "[Shell/Dialogs]\nYes=&Ja\nNo=&Nein\nConfirm=Bestätigen\n"
    "[Test/frmOther]\nbtnGo.Caption=Los\nCaption=Anderes Fenster\n"
    "[Language]\nName=Español\nCredit=Traducido por Luis\n"
    "[Shell/frmPreferences]\nCaption=Preferencias\n"
    "[Shell/frToolBar]\ntbtnForum.Hint=Foro\n"
    "[Test/frmOther]\nbtnGo.Caption=Ir\n";

// Writes a string value of the local machine, as the setup would.
inline void SetMachineString(const std::string& key, const std::string& name,
                             const std::string& value) {
    auto opened = registry::Key::Open(registry::Root::LocalMachine, key,
                                      registry::Key::Access::ReadWrite, true);
    ASSERT_TRUE(opened) << key;
    opened->SetString(name, value);
}

// Runs ACTION on the next modal window to appear (within a few seconds)
// while the caller blocks in its exec().
inline void OnNextModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Clicks the widget like a user (press and release in its middle).
inline void Click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace morvane::shell::qt::test
