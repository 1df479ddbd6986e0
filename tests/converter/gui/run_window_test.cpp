// Create DVD from the main window with real transcoding and dvdauthor: the
// checks before a run, the launch dialog and its kept choice, the progress
// window while building (Stop, its close box, the main window's close), the
// window refusing edits while a build is on the stack, a whole DVD that
// lsdvd reads, and the burner started on it.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include <csignal>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QDragEnterEvent>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>

#include "converter/gui/burner_keeper.h"
#include "converter/gui/launch_dialog.h"
#include "shell/qt/process_window.h"
#include "tests/converter/gui/window_fixture.h"

namespace morvane::converter::gui::test {
namespace {

namespace fs = std::filesystem;

// Answers the launch dialog: checks that CHOSEN shows, picks PICK and
// presses Continue (or Cancel).
void AnswerLaunchDialog(const char* shown, const char* pick, bool proceed = true) {
    OnNextModal([=](QWidget* modal) {
        EXPECT_EQ(modal->objectName(), "frmLaunchBurner");
        auto* radio = modal->findChild<QRadioButton*>(shown);
        EXPECT_TRUE(radio && radio->isChecked()) << shown;
        // On the button's mark: a short caption leaves the middle empty.
        auto* picked = modal->findChild<QRadioButton*>(pick);
        QTest::mouseClick(picked, Qt::LeftButton, {}, QPoint(8, picked->height() / 2));
        QTest::mouseClick(modal->findChild<QPushButton*>(proceed ? "btnContinue" : "Button1"),
                          Qt::LeftButton);
    });
}

// Runs ACTION once, from inside the build, when the progress bar has moved.
void WhenBuilding(TfrmMain& window, std::function<void()> action) {
    auto* timer = new QTimer(&window);
    QObject::connect(timer, &QTimer::timeout, [&window, timer, action] {
        const shell::qt::TfrmProcess& progress = window.ProcessWindow();
        if (!window.Progress().Running() || progress.Bar()->value() < 1)
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start(0);
}

class RunWindowTest : public WindowTest {
protected:
    TfrmMain& ShowWith(int titles, const std::string& folder = {}) {
        TfrmMain& window = Show(Clips(titles));
        EXPECT_TRUE(WaitUntil([&] { return window.Session().Titles().Count() == titles; }));
        Find<QLineEdit>("edOutputFolder")
            ->setText(QString::fromStdString(folder.empty() ? output : folder));
        return window;
    }
    void CreateDvd() { QTest::mouseClick(Find<QPushButton>("btnConvert"), Qt::LeftButton); }

    static int LsdvdTitles(const std::string& folder) {
        const converter::test::ToolRun lsdvd = converter::test::RunTool({"lsdvd", folder});
        EXPECT_EQ(lsdvd.exitCode, 0) << lsdvd.output;
        int titles = 0;
        std::istringstream lines(lsdvd.output);
        for (std::string line; std::getline(lines, line);)
            titles += line.rfind("Title: ", 0) == 0 ? 1 : 0;
        return titles;
    }

    const std::string output = work_ / "My DVD";
};

// The checks before anything is built: each problem gets its message, the
// focus goes where the user mends it, and nothing is created.
TEST_F(RunWindowTest, ChecksBeforeARunShowTheirMessageAndMoveTheFocus) {
    struct Case {
        const char* name;
        int titles;
        std::string folder;
        bool optical;
        bool videoTsThere;
        shell::TextId message;
        const char* focus;
        RunOutcome outcome;
    };
    const std::string onDisc = work_ / "disc/new folder";
    const std::string existing = work_ / "existing";
    fs::create_directories(existing + "/VIDEO_TS");
    const std::vector<Case> cases{
        {"no titles", 0, existing, false, false, texts::kNoTitles, "btnInputBatch",
         RunOutcome::NoTitles},
        {"no folder", 1, "", false, false, texts::kNoOutputFolder, "edOutputFolder",
         RunOutcome::NoOutputFolder},
        {"optical drive", 1, onDisc, true, false, texts::kOutputOnOpticalDrive, "edOutputFolder",
         RunOutcome::OutputOnOpticalDrive},
        {"VIDEO_TS kept", 1, existing, false, true, texts::kReplaceVideoTs, nullptr,
         RunOutcome::VideoTsKept},
    };
    TfrmMain& window = Show();
    const std::vector<std::string> clips = Clips(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        window.Session().Titles().RemoveAll();
        window.AddFiles({clips.begin(), clips.begin() + c.titles});
        window.Options().onOpticalDrive = [&](const std::string&) { return c.optical; };
        Find<QLineEdit>("edOutputFolder")->setText(QString::fromStdString(c.folder));
        CreateDvd();
        EXPECT_EQ(window.LastOutcome(), c.outcome);
        ASSERT_EQ(MessageIds(), std::vector<shell::TextId>{c.message});
        if (c.focus) {
            EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>(c.focus));
        }
        EXPECT_FALSE(window.ProcessWindow().isVisible());
        EXPECT_TRUE(fs::is_directory(existing + "/VIDEO_TS"));
    }
    EXPECT_FALSE(fs::exists(work_ / "disc"));
}

// Stop during the build: the next progress event ends it, the progress
// window closes and nothing is said. One title takes the wizard without a
// menu.
TEST_F(RunWindowTest, StopDuringTheBuildEndsItWithoutAMessage) {
    TfrmMain& window = ShowWith(1);
    AnswerLaunchDialog("rbWait", "rbNothing");
    bool stopShown = false;
    WhenBuilding(window, [&] {
        auto* stop = window.ProcessWindow().CloseButton();
        stopShown = stop->text() == QString::fromStdString(shell::Text(texts::kStop));
        QTest::mouseClick(stop, Qt::LeftButton);
    });
    CreateDvd();
    EXPECT_TRUE(stopShown);
    EXPECT_EQ(window.LastOutcome(), RunOutcome::Stopped);
    EXPECT_EQ(window.LastRun()->WizardType(), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(chimes, 0);
    EXPECT_FALSE(window.ProcessWindow().isVisible());
    EXPECT_TRUE(window.ControlsEnabled());
    EXPECT_EQ(window.windowTitle(), shell_->MainCaption());
    EXPECT_FALSE(fs::exists(output + "/VIDEO_TS/VIDEO_TS.IFO"));
}

// Closing the progress window with its close box during a build gives the
// main window back at once; closing the main window stops the build and
// waits for it. Either way the build stops at its next progress event,
// nothing is said, and while the build is still on the stack no edit of
// the list, the presets, the output folder or a second Create DVD is taken.
TEST_F(RunWindowTest, WhileABuildIsOnTheStackTheWindowTakesNoEdits) {
    for (const bool closeMainWindow : {false, true}) {
        SCOPED_TRACE(closeMainWindow ? "main window closed" : "progress window closed");
        window_.reset();
        messages.clear();
        TfrmMain& window = ShowWith(2, work_ / (closeMainWindow ? "first" : "second"));
        const std::vector<std::string> rows = RowFiles();
        window.Session().Titles().Select(1);
        AnswerLaunchDialog("rbWait", "rbNothing");
        bool checked = false;
        WhenBuilding(window, [&] {
            checked = true;
            if (closeMainWindow) {
                window.close();
                EXPECT_TRUE(window.isVisible()); // not before the build has returned
                EXPECT_TRUE(window.Progress().StopRequested());
            } else {
                window.ProcessWindow().close();
                EXPECT_FALSE(window.ProcessWindow().isVisible());
                EXPECT_TRUE(window.ControlsEnabled());
            }
            QTreeView* list = List();
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Delete);
            QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
            window.findChild<QAction*>("acRemoveAll")->trigger();
            window.findChild<QAction*>("acUp")->trigger();
            auto* presets = Find<QComboBox>("cbPresets");
            EXPECT_FALSE(presets->isEnabled());
            emit presets->activated(0);
            EXPECT_FALSE(Find<QPushButton>("btnConvert")->isEnabled());
            EXPECT_FALSE(Find<QPushButton>("btnOutput")->isEnabled());
            EXPECT_TRUE(Find<QLineEdit>("edOutputFolder")->isReadOnly());
            QMetaObject::invokeMethod(&window, "btnConvertClick");
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(QString::fromStdString(rows[0]))});
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(&window, &enter);
            EXPECT_FALSE(enter.isAccepted());
            EXPECT_EQ(RowFiles(), rows);
        });
        CreateDvd();
        EXPECT_TRUE(checked);
        EXPECT_EQ(window.LastOutcome(), RunOutcome::Stopped);
        EXPECT_EQ(window.LastRun()->WizardType(), 1);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(RowFiles(), rows);
        EXPECT_EQ(ProjectFiles(), rows);
        EXPECT_EQ(window.Session().Presets().SelectedIndex(), 1);
        EXPECT_FALSE(window.ProcessWindow().isVisible());
        EXPECT_TRUE(Find<QPushButton>("btnConvert")->isEnabled());
        EXPECT_TRUE(WaitUntil([&] { return window.isVisible() != closeMainWindow; }, 3000));
        if (closeMainWindow) {
            EXPECT_EQ(shell::TRegedit(kConverterKey).ReadInteger("LaunchBurner", -1), 2);
        }
    }
}

// A choice changed in the launch dialog and then cancelled is kept: the
// dialog shows it next time, and the next program start too. The progress
// window never shows.
TEST_F(RunWindowTest, TheLaunchChoiceIsKeptAfterCancel) {
    TfrmMain& window = ShowWith(1);
    AnswerLaunchDialog("rbWait", "rbNothing", false);
    CreateDvd();
    EXPECT_EQ(window.LastOutcome(), RunOutcome::LaunchCancelled);
    EXPECT_EQ(window.LaunchDialog().LaunchChoice(), kLaunchNothing);
    EXPECT_FALSE(window.ProcessWindow().isVisible());
    EXPECT_EQ(window.windowTitle(), shell_->MainCaption());

    AnswerLaunchDialog("rbNothing", "rbAutoStart", false);
    CreateDvd();
    EXPECT_EQ(window.LaunchDialog().LaunchChoice(), kLaunchAutoStart);
    window.close();
    EXPECT_EQ(shell::TRegedit(kConverterKey).ReadInteger("LaunchBurner", -1), kLaunchAutoStart);

    window_.reset();
    ShowWith(1);
    AnswerLaunchDialog("rbAutoStart", "rbAutoStart", false);
    CreateDvd();
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(fs::exists(output + "/VIDEO_TS"));
}

// A whole DVD of two clips: the progress captions count up on the progress
// window and the main window, the chime and "IDS_6" come at the end, the
// progress window stays with "Close" and opens the output folder; lsdvd
// reads two titles. Minimising the progress window minimises the
// application, which comes back for the message at the end.
TEST_F(RunWindowTest, ACreatedDvdEndsWithTheMessageAndReadsBack) {
    TfrmMain& window = ShowWith(2);
    AnswerLaunchDialog("rbWait", "rbNothing");
    bool minimised = false;
    WhenBuilding(window, [&] {
        window.ProcessWindow().showMinimized();
        minimised = window.isMinimized();
    });
    std::vector<QString> captions;
    std::vector<QString> titles;
    auto* watcher = new QTimer(&window);
    QObject::connect(watcher, &QTimer::timeout, [&] {
        if (!window.Progress().Running())
            return;
        if (captions.empty() || captions.back() != window.ProcessWindow().windowTitle())
            captions.push_back(window.ProcessWindow().windowTitle());
        if (titles.empty() || titles.back() != window.windowTitle())
            titles.push_back(window.windowTitle());
    });
    watcher->start(0);
    CreateDvd();
    watcher->stop();

    EXPECT_EQ(window.LastOutcome(), RunOutcome::Created);
    EXPECT_EQ(window.LastRun()->WizardType(), 1);
    EXPECT_TRUE(minimised);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(window.ProcessWindow().isMinimized());
    ASSERT_EQ(MessageIds(), std::vector<shell::TextId>{texts::kDvdCreated});
    EXPECT_EQ(messages[0].kind, shell::MessageKind::Information);
    EXPECT_EQ(chimes, 1);
    EXPECT_EQ(LsdvdTitles(output), 2);

    const std::string progressText = shell::Text(texts::kProgressCaption);
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.front().toStdString(), "0% " + progressText);
    EXPECT_GT(captions.size(), 2u);
    for (const QString& caption : captions)
        EXPECT_TRUE(caption.endsWith(QString::fromStdString("% " + progressText)))
            << caption.toStdString();
    EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [&](const QString& title) {
        return title.contains("% ") && title.endsWith(shell_->MainCaption());
    }));

    shell::qt::TfrmProcess& progress = window.ProcessWindow();
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.CloseButton()->text().toStdString(), shell::Text(texts::kClose));
    EXPECT_EQ(progress.Bar()->value(), 0);
    EXPECT_EQ(progress.windowTitle(), shell_->MainCaption());
    EXPECT_EQ(window.windowTitle(), shell_->MainCaption());
    // The main window stays disabled until the progress window is closed.
    EXPECT_FALSE(window.ControlsEnabled());

    QTest::mouseClick(progress.OutputButton(), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{output});
    QTest::keyClick(&progress, Qt::Key_Escape);
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(window.ControlsEnabled());
}

// With "start the burner and begin recording", the burner the installation
// names is started on the new folder with "fromapp" and "autostart" as
// separate arguments, the progress window closes and nothing is said. An
// application minimised during the build is back when the burner starts. The
// burner runs on after the converter's window has gone.
TEST_F(RunWindowTest, TheBurnerIsStartedOnTheNewFolder) {
    const std::string arguments = work_ / "burner-arguments";
    const std::string burner =
        work_.Write("burner/torvesk",
                    "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + arguments +
                        ".part'\nmv '" + arguments + ".part' '" + arguments + "'\nexec sleep 30\n");
    fs::permissions(burner, fs::perms::owner_all);
    SetMachineString("SOFTWARE\\Morvane\\AppPaths", "Torvesk", burner);
    TfrmMain& window = ShowWith(1);
    window.Options().findBurner = nullptr; // the installation's burner
    AnswerLaunchDialog("rbWait", "rbAutoStart");
    bool minimised = false;
    WhenBuilding(window, [&] {
        window.ProcessWindow().showMinimized();
        minimised = window.isMinimized();
    });
    CreateDvd();

    EXPECT_EQ(window.LastOutcome(), RunOutcome::BurnerStarted);
    EXPECT_TRUE(minimised);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(chimes, 0);
    EXPECT_FALSE(window.ProcessWindow().isVisible());
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(arguments); }, 10000));
    EXPECT_EQ(morvane::test::ReadFile(arguments), output + "\nfromapp\nautostart\n");
    const std::vector<pid_t> burners = window.Burners().RunningIds();
    ASSERT_EQ(burners.size(), 1u);
    window_.reset();
    QTest::qWait(50);
    EXPECT_EQ(::kill(burners[0], 0), 0); // still running
    ::kill(burners[0], SIGKILL);
}

} // namespace
} // namespace morvane::converter::gui::test
