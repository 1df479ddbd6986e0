/*
 * Checks that changing the active language retranslates at once every window that has a
 * WindowTranslator: the preferences dialog, a toolbar and another plain window. Wherever a
 * language names no text, the built-in text comes back. WindowTranslator is also tested on tree
 * headers, combo items, action hints and menu items. Texts the file never names, such as a title
 * the window composes itself, are left untouched. A dialog owned by another window is translated
 * from its own section, so equal control names in two sections never mix.
 */
#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include "shell/qt/preferences_window.h"
#include "shell/qt/shell_application.h"
#include "shell/qt/toolbar_frame.h"
#include "shell/qt/window_translator.h"
#include "shell/translation/language_dispatcher.h"
#include "tests/shell/qt/qt_test_support.h"

namespace morvane::shell::qt::test {
namespace {

// Another open window of the application: a button and a toolbar.
struct OtherWindow {
    // Builds a window named frmOther holding a toolbar and a button named btnGo. The translator,
    // made last, reads the section named Test.
    explicit OtherWindow(LanguageHub& languages) {
        window.setObjectName("frmOther");
        window.setWindowTitle("Other window");
        auto* layout = new QVBoxLayout(&window);
        toolbar = new TfrToolBar(&window, languages, "Ambrel");
        layout->addWidget(toolbar);
        go = new QPushButton("Go", &window);
        go->setObjectName("btnGo");
        layout->addWidget(go);
        translator = new WindowTranslator(&window, languages, "Test");
    }
    // Owns its children. The raw pointers below are parented to it and freed with it.
    QWidget window;
    TfrToolBar* toolbar = nullptr;
    QPushButton* go = nullptr;
    WindowTranslator* translator = nullptr;
};

class LanguageSwitch : public ShellQtTest {
protected:
    // The hub reads a Translate.sib written from kThreeLanguages. Combo index 1 maps to language
    // 2, as the first test checks, so index i is language i + 1.
    ShellApplication shell{
        {"Ambrel", "SOFTWARE\\Morvane\\Ambrel", std::string(translation::kConverterBuiltInLanguage),
         QString::fromStdString(Folder().Write("Translate.sib", kThreeLanguages))}};
};

// Choosing a language in the dialog changes the dialog, the toolbar and every
// other open window at once; going back restores the built-in texts.
TEST_F(LanguageSwitch, InTheDialogChangesEveryOpenWindowAtOnce) {
    OtherWindow other(shell.Languages());
    other.window.show();
    TfrmPreferences dialog(&other.window, shell.Languages(), shell.Title(), shell.VersionText());
    dialog.show();
    auto* languages = dialog.findChild<QComboBox*>("cmbLanguage");
    auto* close = dialog.findChild<QPushButton*>("btnClose");
    auto* credit = dialog.findChild<QLabel*>("lblAuthorName");
    QToolButton* forum = other.toolbar->Button("tbtnForum");
    QToolButton* support = other.toolbar->Button("tbtnSupport");
    QAction* howToUse = other.toolbar->HowToMenu()->findChild<QAction*>("miHowToUse");
    // Every control the switch must reach is looked up first, and a missing one stops the test.
    ASSERT_TRUE(languages && close && credit && forum && support && howToUse);
    EXPECT_EQ(languages->itemText(1), "Deutsch");

    // setCurrentIndex fires the same signal a user's choice does, so this makes language 2 active.
    languages->setCurrentIndex(1); // as the user's choice does
    EXPECT_EQ(shell.Languages().ActiveLanguage(), 2);
    EXPECT_EQ(dialog.windowTitle(), "Einstellungen");
    EXPECT_EQ(close->text(), "Schließen");
    EXPECT_EQ(credit->text(), "Übersetzt von Anna");
    EXPECT_EQ(forum->toolTip(), "Diskussionsforum");
    EXPECT_EQ(support->toolTip(), "E-Mail: support@morvane.example.org");
    EXPECT_EQ(howToUse->text(), "Wie benutze ich das Programm?");
    // The other window changes through its own translator, not through the dialog.
    EXPECT_EQ(other.go->text(), "Los");
    EXPECT_EQ(other.window.windowTitle(), "Anderes Fenster");

    // Index 2 selects the third language.
    languages->setCurrentIndex(2);
    EXPECT_EQ(dialog.windowTitle(), "Preferencias");
    EXPECT_EQ(forum->toolTip(), "Foro");
    EXPECT_EQ(other.go->text(), "Ir");
    // Español names no window title or close button: the built-in ones return.
    EXPECT_EQ(other.window.windowTitle(), "Other window");
    EXPECT_EQ(close->text(), "Close");
    EXPECT_EQ(howToUse->text(), "How to use the program?");
    EXPECT_EQ(support->toolTip(), "e-mail: support@morvane.example.org");

    // Index 0 brings back the built-in texts. The built-in language has an empty credit line.
    languages->setCurrentIndex(0);
    EXPECT_EQ(dialog.windowTitle(), "Preferences");
    EXPECT_EQ(other.go->text(), "Go");
    EXPECT_EQ(credit->text(), "");
}

// Reuses the LanguageSwitch fixture. Each test then loads its own file with LoadFile.
class WindowTranslatorTest : public LanguageSwitch {};

TEST_F(WindowTranslatorTest, TranslatesItemsAndLeavesTextsTheFileNeverNames) {
    // Two languages, A and B. Only the second has a section for Ambrel frmMain, and its item lists
    // separate their texts with a bar.
    Folder().Write("items.sib", "[Language]\nName=A\n[Language]\nName=B\n[Ambrel/frmMain]\n"
                                "lvFiles.Items=Nom :|Durée :\ncbChoice.Items=un|deux|trois\n"
                                "acUp.Hint=Monter\nmiRemove.Caption=Retirer\n");
    ASSERT_TRUE(shell.Languages().LoadFile(QString::fromStdString(Folder() / "items.sib")));
    QWidget window;
    window.setObjectName("frmMain");
    window.setWindowTitle("Ambrel 1.1.1.113"); // composed by the window itself
    auto* list = new QTreeWidget(&window);
    list->setObjectName("lvFiles");
    list->setHeaderLabels({"Name:", "Duration:"});
    auto* choice = new QComboBox(&window);
    choice->setObjectName("cbChoice");
    choice->addItem("one", 1);
    choice->addItem("two", 2);
    auto* up = new QAction("Up", &window);
    up->setObjectName("acUp");
    up->setToolTip("Move up");
    auto* menu = new QMenu(&window);
    menu->setObjectName("pmFiles");
    QAction* remove = menu->addAction("Remove");
    remove->setObjectName("miRemove");
    // The translator is built while language 1 is active. Switching to 2 below triggers the
    // translation.
    WindowTranslator translator(&window, shell.Languages(), "Ambrel");

    // Language 2 is B, whose section names the headers, combo items, hint and menu item.
    shell.Languages().SetActiveLanguage(2);
    EXPECT_EQ(list->headerItem()->text(0), "Nom :");
    EXPECT_EQ(list->headerItem()->text(1), "Durée :");
    // Items are renamed in place: their data stays, no item is added.
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->itemText(1), "deux");
    EXPECT_EQ(choice->itemData(1).toInt(), 2);
    EXPECT_EQ(up->toolTip(), "Monter");
    EXPECT_EQ(remove->text(), "Retirer");
    // The file does not name the title, so the title stays as the window set it.
    EXPECT_EQ(window.windowTitle(), "Ambrel 1.1.1.113");

    // A title changed after translation survives the switch back. The named texts return to what
    // they were before the first switch, e.g. Name: and two.
    window.setWindowTitle("45% Ambrel 1.1.1.113");
    shell.Languages().SetActiveLanguage(1);
    EXPECT_EQ(list->headerItem()->text(0), "Name:");
    EXPECT_EQ(choice->itemText(1), "two");
    EXPECT_EQ(up->toolTip(), "Move up");
    EXPECT_EQ(remove->text(), "Remove");
    EXPECT_EQ(window.windowTitle(), "45% Ambrel 1.1.1.113");
}

// A dialog owned by a window has its own translator: the owner's texts of a
// control with the same name never reach it.
TEST_F(WindowTranslatorTest, LeavesAnOwnedWindowToItsOwnTranslator) {
    // The control name btnOutput has a text in both the frmMain and frmProcess sections.
    Folder().Write("owned.sib",
                   "[Language]\nName=A\n[Ambrel/frmMain]\nbtnOutput.Caption=Browse...\n"
                   "[Ambrel/frmProcess]\nbtnOutput.Caption=Output folder...\n");
    ASSERT_TRUE(shell.Languages().LoadFile(QString::fromStdString(Folder() / "owned.sib")));
    QWidget main;
    main.setObjectName("frmMain");
    auto* browse = new QPushButton("x", &main);
    browse->setObjectName("btnOutput");
    // The dialog is a child of main, so searching main's children by name would also reach the
    // dialog's button.
    auto* process = new QDialog(&main);
    process->setObjectName("frmProcess");
    auto* output = new QPushButton("y", process);
    output->setObjectName("btnOutput");
    WindowTranslator mainTranslator(&main, shell.Languages(), "Ambrel");
    // Main's translator leaves the owned dialog's button alone even before the dialog has a
    // translator of its own.
    EXPECT_EQ(output->text(), "y");
    WindowTranslator processTranslator(process, shell.Languages(), "Ambrel");
    // Applying main's translation again after the second translator exists still leaves the owned
    // button with the frmProcess text.
    mainTranslator.Apply();
    EXPECT_EQ(browse->text(), "Browse...");
    EXPECT_EQ(output->text(), "Output folder...");
}

} // namespace
} // namespace morvane::shell::qt::test
