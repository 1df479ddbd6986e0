// The start of a desktop program of ours, before its first window: the
// run mark, the component runtime on the user-interface thread, the
// application title, the interface font (Tahoma 8 pt where installed, else
// the platform's default sans at 8 pt), the window icon, and the
// application's translation dispatcher with the installation's
// Translate.sib and the stored "LanguageIndex" applied. The dispatcher is
// installed for shell::Text(), so every string table follows the language.
// Every label of the program shows its text as plain text, never as markup.
//
//   int main(int argc, char** argv) {
//       QApplication app(argc, argv);
//       return morvane::shell::qt::RunProgram(nullptr, [&] {
//           morvane::shell::qt::ShellApplication shell(
//               {"Ambrel", "SOFTWARE\\Morvane\\Ambrel",
//                std::string(morvane::shell::translation::kConverterBuiltInLanguage)});
//           TfrmMain window(shell);
//           window.show();
//           return app.exec();
//       });
//   }
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QtCore/QString>
#include <QtGui/QIcon>

#include "platform/com/runtime.h"
#include "shell/instance_marker.h"
#include "shell/qt/language_hub.h"

class QWidget;

namespace morvane::shell::qt {

struct ApplicationSetup {
    QString title;               // "Ambrel", "Torvesk"
    std::string userKey;         // "SOFTWARE\Morvane\Ambrel" (current user)
    std::string builtInLanguage; // translation::kConverterBuiltInLanguage, ...
    QString translationFile;     // empty: the installation's Translate.sib
};

class ShellApplication {
public:
    // Needs the QApplication. Throws shell::ERegistryException when the
    // stored language is not an integer.
    explicit ShellApplication(ApplicationSetup setup);
    ~ShellApplication();
    ShellApplication(const ShellApplication&) = delete;
    ShellApplication& operator=(const ShellApplication&) = delete;

    // The one of this process, or nullptr.
    static ShellApplication* Current();

    const QString& Title() const { return setup_.title; }
    // The version text of the program file ("0.0.0.0" when it has none).
    const QString& VersionText() const { return version_; }
    // Title, a blank and the version: the main window's caption.
    QString MainCaption() const { return setup_.title + " " + version_; }
    const std::string& UserKey() const { return setup_.userKey; }
    QIcon WindowIcon() const;

    // siLangDispatcher1.
    LanguageHub& Languages() { return *languages_; }

    // "LanguageIndex" := the active language (the main window's close).
    void StoreLanguage() const;

private:
    ApplicationSetup setup_;
    InstanceMarker marker_;
    com::ComInit runtime_;
    QString version_;
    std::unique_ptr<LanguageHub> languages_;
    // Labels show their texts as plain text (window_translator.h).
    std::unique_ptr<QObject> plainTextLabels_;
};

// The interface font: Tahoma where installed, else the default sans.
QFont InterfaceFont();

// Runs BODY (start-up and event loop) and reports an error that escapes it
// in an error message; the program then ends with exit code 0.
int RunProgram(QWidget* parent, const std::function<int()>& body) noexcept;

// Called first in main, before the QApplication: whether a window can open.
// With none of DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set (nor a
// -platform argument) Qt would abort the program; instead this says on
// standard error that there is no display, naming the variables and the
// command-line program CLIPROGRAM that works without one, and returns false.
// The program then exits 1.
bool CheckDisplay(const char* program, const char* cliProgram, int argc,
                  const char* const* argv) noexcept;

} // namespace morvane::shell::qt
