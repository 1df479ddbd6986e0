// morvane-shell-preview WINDOW LANGUAGE OUTPUT.png [TRANSLATIONS]: shows one
// of the shell's windows in language number LANGUAGE of the translation file
// and saves a picture of it (with its menu, for the toolbar's menus). For
// looking at the windows in every language (scripts/screenshots.sh).
//
// WINDOWS: frmPreferences.Language, frmPreferences.Subscription,
// frmPreferences.About, frToolBar, frToolBar.pmPrograms, frToolBar.pmHowTo,
// frmWelcome, MessageDialog, HrCheck.
#include <cstdio>
#include <cstring>
#include <memory>

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "platform/com/hresult.h"
#include "platform/version/version.h"
#include "shell/qt/component_check.h"
#include "shell/qt/message_dialog.h"
#include "shell/qt/preferences_window.h"
#include "shell/qt/shell_application.h"
#include "shell/qt/toolbar_frame.h"
#include "shell/qt/tools/preview_main.h"
#include "shell/qt/welcome_window.h"
#include "shell/translation/language_dispatcher.h"

// Every window is shown on its own or inside a host, and then captured 700 ms later. Toolbar menus
// need a screen grab because a popup menu is its own top-level window.
MORVANE_FILE_VERSION(MORVANE_PROJECT_FILE_VERSION);

using namespace morvane::shell;
using namespace morvane::shell::qt;

namespace {

// The picture of WIDGET, or of the screen around it and an open menu.
QImage Picture(QWidget* widget, QMenu* menu) {
    // Without a menu, or with one that never opened, the widget's own rendering is enough.
    // widget->grab() does not include the separate popup window.
    if (!menu || !menu->isVisible())
        return widget->grab().toImage();
    // The area is the union of the framed window and the menu, widened by 2 pixels on each side.
    // For example, a frame at (100,100) of 614x120 and a menu at (110,127) of 200x150 give (98,98)
    // of 618x181.
    QRect area = widget->frameGeometry().united(menu->geometry()).adjusted(-2, -2, 2, 2);
    QScreen* screen = widget->screen();
    // Window 0 is the whole screen. Anything else on the screen inside that area also ends up in
    // the picture.
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

} // namespace

int main(int argc, char** argv) {
    const preview::Tool tool{"morvane-shell-preview",
                             "",
                             {"frmPreferences.Language", "frmPreferences.Subscription",
                              "frmPreferences.About", "frToolBar", "frToolBar.pmPrograms",
                              "frToolBar.pmHowTo", "frmWelcome", "MessageDialog", "HrCheck"},
                             0,
                             {"Ambrel",
                              "SOFTWARE\\Morvane\\Ambrel",
                              std::string(translation::kConverterBuiltInLanguage),
                              {}}};
    return preview::Main(
        argc, argv, tool, [](ShellApplication& shell, const preview::Request& request) {
            const QString& window = request.window;
            const QString& output = request.output;
            std::unique_ptr<QWidget> shown;
            QWidget* target = nullptr;
            QMenu* menu = nullptr;
            if (window.startsWith("frmPreferences")) {
                auto* dialog = new TfrmPreferences(nullptr, shell.Languages(), shell.Title(),
                                                   shell.VersionText());
                dialog->SetLinks({"guide", "translate", "", "", true});
                // section('.', 1) keeps the text after the first dot. "frmPreferences.About" gives
                // tab 2, "Subscription" gives tab 1, and "Language" falls through to tab 0.
                const QString page = window.section('.', 1);
                auto* pages = dialog->findChild<QTabWidget*>("pcPreferences");
                pages->setCurrentIndex(page == "Subscription" ? 1 : page == "About" ? 2 : 0);
                shown.reset(dialog);
            } else if (window.startsWith("frToolBar")) {
                // The toolbar is placed in a 614x120 host with no margins and a stretch below it.
                // This keeps it at its own height along the top, with room underneath for a menu
                // that pops up.
                auto* host = new QWidget;
                host->setObjectName("frmMain");
                host->setFixedSize(614, 120);
                auto* layout = new QVBoxLayout(host);
                layout->setContentsMargins(0, 0, 0, 0);
                auto* toolbar = new TfrToolBar(host, shell.Languages(), shell.Title());
                layout->addWidget(toolbar);
                layout->addStretch(1);
                // Only the suffixed names choose a menu. For plain "frToolBar", menu stays null
                // and Picture grabs just the host.
                if (window.endsWith("pmPrograms"))
                    menu = toolbar->ProgramsMenu();
                else if (window.endsWith("pmHowTo"))
                    menu = toolbar->HowToMenu();
                shown.reset(host);
                if (menu) {
                    QToolButton* button = toolbar->Button(
                        menu == toolbar->ProgramsMenu() ? "tbtnPrograms" : "tbtnHowTo");
                    // The pop-up is deferred into the event loop so it happens after the host is
                    // shown, and well before the 700 ms capture.
                    QTimer::singleShot(200, [button, menu] { PopUpAtLowerLeft(button, menu); });
                }
            } else if (window == "frmWelcome") {
                shown = std::make_unique<TfrmWelcome>(nullptr, shell.Languages(), shell.Title());
            } else if (window == "MessageDialog") {
                Message message;
                message.kind = MessageKind::Confirmation;
                message.buttons = MessageButton::Yes | MessageButton::No;
                message.text = "The output folder already contains a VIDEO_TS folder.";
                shown = std::make_unique<MessageDialog>(nullptr, message);
            } else if (window == "HrCheck") {
                shown = NewHrCheckBox(nullptr, HrCheckTitle("GetEstimationSizeKB", E_FAIL),
                                      HrCheckText("GetEstimationSizeKB", E_FAIL));
            }
            // Main rejects any WINDOW outside the tool's list, and each of the nine listed names
            // is handled above, so shown is set here.
            target = shown.get();
            target->show();
            int result = 0;
            // The lambda captures locals by reference. They are still alive because exec() below
            // runs until this lambda calls quit().
            QTimer::singleShot(700, [&] {
                if (!preview::Save(Picture(target, menu), output))
                    result = 1;
                if (menu)
                    menu->hide();
                QApplication::quit();
            });
            QApplication::exec();
            // The result is 1 when the PNG could not be written and 0 otherwise. Main returns it
            // as the exit status.
            return result;
        });
}
