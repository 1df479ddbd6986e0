/*
 * Sets up the process-wide shell state in the constructor: application name, interface font, icon,
 * an event filter for labels installed on the application, and a translation hub. The hub loads
 * the given file, or the default translations when none is given, and then applies the language
 * index stored under the current user's key. The new object becomes Current() and its dispatcher
 * becomes the active translator; the destructor undoes each only while it still points at this
 * object. The file also holds the display check and the guarded run wrapper called from main.
 */
#include "shell/qt/shell_application.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include <QtGui/QFontDatabase>
#include <QtWidgets/QApplication>

#include "shell/fileversion.h"
#include "shell/folders.h"
#include "shell/qt/action_guard.h"
#include "shell/qt/pictures.h"
#include "shell/qt/window_translator.h"
#include "shell/regedit.h"

namespace morvane::shell::qt {

namespace {

// The most recently constructed instance; it is cleared only by that instance's destructor.
ShellApplication* current = nullptr;

constexpr const char* kLanguageIndex = "LanguageIndex";

} // namespace

QFont InterfaceFont() {
    // The preferred family is used only if the font database lists it; otherwise the platform's
    // general font is used, at 8 points either way.
    const QString family = QFontDatabase::families().contains("Tahoma")
                               ? QStringLiteral("Tahoma")
                               : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QFont font(family);
    font.setPointSize(8);
    return font;
}

ShellApplication::ShellApplication(ApplicationSetup setup)
    : setup_(std::move(setup)),
      version_(QString::fromStdString(GetFileVersionText(ExecutablePath()))),
      languages_(std::make_unique<LanguageHub>(setup_.builtInLanguage)) {
    QCoreApplication::setApplicationName(setup_.title);
    QApplication::setFont(InterfaceFont());
    QApplication::setWindowIcon(WindowIcon());
    plainTextLabels_ = NewPlainTextLabels();
    // Installed on the application instance, so it sees the events of every object.
    QCoreApplication::instance()->installEventFilter(plainTextLabels_.get());

    if (setup_.translationFile.isEmpty())
        languages_->LoadTranslations();
    else
        languages_->LoadFile(setup_.translationFile);
    // Problems in the translation file are only printed; start-up goes on with whatever loaded.
    for (const translation::FileProblem& problem : languages_->Dispatcher().Problems())
        std::fprintf(stderr, "%s\n", problem.Describe().c_str());

    const TRegedit user(setup_.userKey, TRegedit::Root::CurrentUser);
    // A missing value reads as 1. It is applied before the dispatcher is installed, so the first
    // texts already use the stored language.
    languages_->Dispatcher().ApplyStoredLanguage(user.ReadInteger(kLanguageIndex, 1));
    SetTranslator(&languages_->Dispatcher());
    current = this;
}

ShellApplication::~ShellApplication() {
    if (current == this)
        current = nullptr;
    // Uninstalls only if the active translator is still ours, leaving any translator installed
    // later in place.
    if (ActiveTranslator() == &languages_->Dispatcher())
        SetTranslator(nullptr);
}

ShellApplication* ShellApplication::Current() {
    return current;
}

QIcon ShellApplication::WindowIcon() const {
    return ProgramIcon(setup_.title);
}

void ShellApplication::StoreLanguage() const {
    const TRegedit user(setup_.userKey, TRegedit::Root::CurrentUser);
    user.WriteInteger(kLanguageIndex, languages_->ActiveLanguage());
}

bool CheckDisplay(const char* program, const char* cliProgram, int argc,
                  const char* const* argv) noexcept {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        // One non-empty variable is enough; an empty value counts as unset.
        if (value && *value)
            return true;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Accepts both spellings, with the value either in the next argument or after "="; the
        // value itself is not checked.
        if (argument == "-platform" || argument == "--platform" ||
            argument.starts_with("-platform=") || argument.starts_with("--platform="))
            return true;
    }
    std::fprintf(stderr,
                 "%s: no display: neither DISPLAY nor WAYLAND_DISPLAY is set, so the window "
                 "cannot open.\nStart it on a desktop (X11 or Wayland), or use %s, which needs "
                 "no display.\n",
                 program, cliProgram);
    return false;
}

int RunProgram(QWidget* parent, const std::function<int()>& body) noexcept {
    int result = 0;
    // If body throws, result keeps its 0, so the program ends with exit code 0.
    GuardAction(parent, [&] { result = body(); });
    return result;
}

} // namespace morvane::shell::qt
