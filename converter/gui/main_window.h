// frmMain: the converter's main window. The user collects video files as
// DVD titles (add-files dialog, drop, command line), reorders and removes
// them, picks a preset and an output folder, watches the size estimate
// against a DVD and a dual-layer DVD, and presses "Create DVD".
//
// The window only connects its controls to the converter's core: the
// session (title list, presets, the project and the video converter), the
// settings, the Create-DVD run with its progress. While a batch
// of files is being added or a DVD is being built, nothing that edits the
// project is taken (list edits, presets, the output folder, Create DVD),
// and closing the window stops the work first and closes once it has
// returned.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtCore/QPointer>
#include <QtGui/QKeySequence>
#include <QtWidgets/QWidget>

#include "converter/converter_session.h"
#include "converter/create_dvd_run.h"
#include "converter/settings.h"
#include "shell/job_progress.h"
#include "shell/net/checking_updates.h"
#include "shell/qt/update_check_start.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeView;

namespace morvane::shell::qt {
class ProgressWindowView;
class ShellApplication;
class TfrToolBar;
class TfrmProcess;
class TfrmWelcome;
class WindowTranslator;
} // namespace morvane::shell::qt

namespace morvane::converter::gui {

class BurnerKeeper;
class PresetListModel;
class FilledShape;
class TfrmLaunchBurner;
class TitleListModel;
class WindowUser;

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    // The client area's size, and the size bar's place in the main panel
    // (its numbers are the scale of the estimate).
    static constexpr int kClientWidth = 614;
    static constexpr int kClientHeight = 411;
    // The title list's columns: the file name and the duration.
    static constexpr int kNameColumnWidth = 460;
    static constexpr int kDurationColumnWidth = 60;

    // COMMANDLINEFILES are added 50 ms after the window is shown.
    explicit TfrmMain(shell::qt::ShellApplication& shell,
                      std::vector<std::string> commandLineFiles = {});
    ~TfrmMain() override;

    // What the windows show and use (also for tests).
    ConverterSession& Session() { return session_; }
    const ConverterSettings& Settings() const { return settings_; }
    // The options of the next Create-DVD run (the burner lookup, the chime,
    // the optical-drive test).
    RunOptions& Options() { return runOptions_; }
    const CreateDvdRun* LastRun() const { return lastRun_.get(); }
    std::optional<RunOutcome> LastOutcome() const { return lastOutcome_; }
    shell::JobProgress& Progress() { return *progress_; }
    TfrmLaunchBurner& LaunchDialog() const { return *frmLaunchBurner_; }
    shell::qt::TfrmProcess& ProcessWindow() const { return *frmProcess_; }
    shell::qt::TfrToolBar& ToolBar() const { return *toolbar_; }
    shell::qt::WindowTranslator& Translator() const { return *translator_; }
    BurnerKeeper& Burners() const { return *burners_; }
    const shell::net::TCheckingUpdates* UpdateCheck() const {
        return updates_ ? &updates_->Checker() : nullptr;
    }

    // Whether the window's controls take input (not while a run shows its
    // progress window).
    bool ControlsEnabled() const;

    // A batch of files or a build is going on.
    bool Busy() const { return activity_ != Activity::Idle; }

    // Adds the files through the core in order (a refused file is reported
    // and skipped; one question follows when any was refused); afterwards,
    // with rows and none selected, the last row is selected. The window
    // stays responsive meanwhile. Ignored while busy.
    void AddFiles(const std::vector<std::string>& paths);

    // The size bar and its text for an estimate of KB kilobytes.
    void ShowEstimate(int64_t kb);

    // The output folder as the run takes it: absolute ("~" is the home
    // folder), without a trailing separator (empty when the field is empty).
    std::string OutputFolder() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void acBrowseExecute();
    void acRemoveExecute();
    void acRemoveAllExecute();
    void acSelectAllExecute();
    void acUpExecute();
    void acDownExecute();
    void cbPresetsClick(int index);
    void btnOutputClick();
    void edOutputFolderChange(const QString& text);
    void btnPreferencesClick();
    void btnConvertClick();
    void tmShowTimer();
    void Retranslate();

private:
    enum class Activity { Idle, Adding, Running };
    class ActivityScope;

    void BuildControls();
    // The panels BuildControls lays out, top to bottom.
    void BuildToolbar();
    void BuildTitleList();
    void BuildOutputRow();
    void BuildSizeBar();
    void BuildBottomPanel();
    void BuildActions();
    void LoadPresets();
    void FormShow();
    void LoadSettings();
    void SaveSettings();
    void StartUpdateCheck();
    void ShowPreferencesDialog();
    void RowsAdded();
    void UpdateSizeEstimate();
    void UpdateControls();
    void SuspendShortcuts(bool suspend);
    void SetCapacityHints();
    void EndActivity();
    void RunOnce();

    shell::qt::ShellApplication& shell_;
    std::vector<std::string> commandLineFiles_;
    ConverterSettings settings_;
    ConverterSession session_;
    RunOptions runOptions_;
    // The models follow the session's lists and go before them.
    std::unique_ptr<TitleListModel> titleModel_;
    std::unique_ptr<PresetListModel> presetModel_;

    Activity activity_ = Activity::Idle;
    bool closeWanted_ = false; // close once the work has returned
    bool stopAdding_ = false;  // end the batch of files at the next file
    bool shownOnce_ = false;
    bool runShown_ = false; // the run has shown its progress window

    // Controls, all on one panel.
    QWidget* client_ = nullptr;
    shell::qt::TfrToolBar* toolbar_ = nullptr;
    QLabel* lblDVDTitles_ = nullptr;
    QTreeView* lvFiles_ = nullptr;
    QToolButton* btnInputBatch_ = nullptr;
    QToolButton* btnRemove_ = nullptr;
    QToolButton* btnMoveUp_ = nullptr;
    QToolButton* btnMoveDown_ = nullptr;
    QLabel* lblOutputFolder_ = nullptr;
    QLineEdit* edOutputFolder_ = nullptr;
    QPushButton* btnOutput_ = nullptr;
    QLabel* lblPresets_ = nullptr;
    QComboBox* cbPresets_ = nullptr;
    QLabel* lblEstimation_ = nullptr;
    FilledShape* shTotal_ = nullptr;
    FilledShape* shSize_ = nullptr;
    FilledShape* shDVD_ = nullptr;
    FilledShape* shDLDVD_ = nullptr;
    QLabel* lblSize_ = nullptr;
    QLabel* lblDVD_ = nullptr;
    QLabel* lblDLDVD_ = nullptr;
    QPushButton* btnPreferences_ = nullptr;
    QPushButton* btnConvert_ = nullptr;
    QMenu* pmFiles_ = nullptr;
    QTimer* tmShow_ = nullptr;

    // Actions (category "Files").
    QAction* acBrowse_ = nullptr;
    QAction* acRemove_ = nullptr;
    QAction* acRemoveAll_ = nullptr;
    QAction* acSelectAll_ = nullptr;
    QAction* acUp_ = nullptr;
    QAction* acDown_ = nullptr;
    std::vector<std::pair<QAction*, QKeySequence>> suspended_;

    // Owned windows.
    shell::qt::TfrmWelcome* frmWelcome_ = nullptr;
    TfrmLaunchBurner* frmLaunchBurner_ = nullptr;
    // A window of its own (kept above this one), deleted with this one.
    std::unique_ptr<shell::qt::TfrmProcess> frmProcess_;

    std::unique_ptr<WindowUser> user_;
    std::unique_ptr<shell::qt::ProgressWindowView> progressView_;
    std::unique_ptr<shell::JobProgress> progress_;
    std::unique_ptr<CreateDvdRun> lastRun_;
    std::optional<RunOutcome> lastOutcome_;
    BurnerKeeper* burners_ = nullptr;
    shell::qt::WindowTranslator* translator_ = nullptr;

    // The asker outlives the check that calls it.
    // The update check of this start; a child, so it ends with the window.
    QPointer<shell::qt::UpdateCheckRun> updates_;
};

} // namespace morvane::converter::gui
