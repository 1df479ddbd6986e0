// frmMain of the burner: the DVD folder (lblInput, edInput, btnInput), the
// size bar (shTotal, shSize, the marks shDVD and shDLDVD with lblDVD and
// lblDLDVD, the size text lblSize), the toolbar frame along the top, and
// along the bottom btnPreferences, btnOptions (acOptions, Ctrl+O, Esc) and
// btnBurn. Client area 503 x 209, fixed, centred on the screen.
//
// The window is the core's user (BurnerUser); its slots hand each user action to
// the core (BurnerSession, BurnJob). The engine's events reach the core on
// this window's thread; the 50 ms timers tmShow and tmErasingComplete run
// the start and the erase-to-write hand-over.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include "burner/burner_session.h"
#include "burner/views.h"
#include "shell/net/checking_updates.h"
#include "shell/qt/shell_application.h"
#include "shell/qt/update_check_start.h"
#include "shell/qt/window_translator.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace morvane::shell::qt {
class ProgressWindowView;
class TfrToolBar;
class TfrmProcess;
} // namespace morvane::shell::qt

namespace morvane::burner::gui {

class EngineEventRelay;
class TfrmBurningOptions;

struct MainWindowOptions {
    BurnerOptions burner;
    // The update check's settings beyond the key and the program number.
    shell::net::UpdateCheckSettings updates;
};

class TfrmMain : public QWidget, public BurnerUser {
    Q_OBJECT
public:
    TfrmMain(shell::qt::ShellApplication& shell, MainWindowOptions options = {});
    ~TfrmMain() override;

    // After the window is shown: the engine starts and lists the recorders,
    // then the show steps run with the program's arguments (the command
    // line, the first-run preferences or the welcome window, the eject
    // option, tmShow).
    void Start(const QStringList& arguments);

    // BurnerUser.
    void ShowMessage(const shell::Message& message) override;
    bool Ask(const shell::Message& question) override;
    std::string FolderText() const override;
    void SetFolderText(const std::string& text) override;
    void ShowSize(const SizeBar& bar) override;
    std::string Caption() const override;
    void SetApplicationTitle(const std::string& title) override;
    void SetMainWindowEnabled(bool enabled) override;
    void ProcessPendingMessages() override;
    void ScheduleContinueAfterErase() override;
    void PlayCompletionSound() override;

    BurnerSession& Core() { return *core_; }
    TfrmBurningOptions& Options() const { return *options_; }
    shell::qt::TfrmProcess& ProgressWindow() const { return *process_; }
    shell::qt::TfrToolBar& ToolBar() const { return *toolbar_; }
    // The text the task bar shows for the application (the main window's
    // title during a burn).
    const std::string& ApplicationTitle() const { return applicationTitle_; }
    // Whether the start ran the update check.
    bool UpdateCheckStarted() const { return updates_ != nullptr; }
    // Waits for the update check to end by itself (for tests).
    void WaitForUpdateCheck();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void btnInputClick();
    void edInputChange(const QString& text);
    void btnBurnClick();
    void acOptionsExecute();
    void btnPreferencesClick();
    void cbRecorderClick();
    void tmShowTimer();
    void tmErasingCompleteTimer();
    void Retranslate();

private:
    void BuildControls();
    // The parts BuildControls makes, top to bottom, and the window's timers.
    void BuildFolderRow();
    void BuildSizeBar();
    void BuildBottomPanel();
    void BuildTimers();
    void Layout();
    void FormShow(const std::vector<std::string>& arguments);
    void StartUpdateCheck();
    QWidget* MessageParent();

    shell::qt::ShellApplication& shell_;
    MainWindowOptions startOptions_;
    std::string mainCaption_;
    std::string applicationTitle_;

    shell::qt::TfrToolBar* toolbar_ = nullptr;
    QLabel* lblInput_ = nullptr;
    QLineEdit* edInput_ = nullptr;
    QPushButton* btnInput_ = nullptr;
    QLabel* lblEstimation_ = nullptr;
    QFrame* shTotal_ = nullptr;
    QFrame* shSize_ = nullptr;
    QFrame* shDVD_ = nullptr;
    QFrame* shDLDVD_ = nullptr;
    QLabel* lblDVD_ = nullptr;
    QLabel* lblDLDVD_ = nullptr;
    QLabel* lblSize_ = nullptr;
    QToolButton* btnPreferences_ = nullptr;
    QToolButton* btnOptions_ = nullptr;
    QPushButton* btnBurn_ = nullptr;
    QAction* acOptions_ = nullptr;
    QTimer* tmShow_ = nullptr;
    QTimer* tmErasingComplete_ = nullptr;
    shell::qt::WindowTranslator* translator_ = nullptr;

    TfrmBurningOptions* options_ = nullptr;
    std::unique_ptr<shell::qt::TfrmProcess> process_;
    std::unique_ptr<shell::qt::ProgressWindowView> progressView_;
    std::unique_ptr<BurnerSession> core_;
    std::unique_ptr<EngineEventRelay> events_;
    // The update check of this start; a child, so it ends with the window.
    QPointer<shell::qt::UpdateCheckRun> updates_;
};

} // namespace morvane::burner::gui
