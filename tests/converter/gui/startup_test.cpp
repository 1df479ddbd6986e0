// The converter's start and end: the preferences on the very first start and
// the welcome window after; the command line's files added once the main
// window is up; the update check asking on the user-interface thread; the
// languages switched in every window at once; the settings written on
// close; and the program entry failing with a status that says so.
#include <filesystem>
#include <fstream>
#include <thread>

#include <QtCore/QThread>
#include <QtGui/QAction>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>

#include "converter/gui/launch_dialog.h"
#include "converter/gui/program.h"
#include "platform/maker/addresses.h"
#include "platform/registry/registry.h"
#include "shell/instance_marker.h"
#include "shell/net/net_texts.h"
#include "shell/qt/process_window.h"
#include "shell/qt/toolbar_frame.h"
#include "tests/converter/gui/window_fixture.h"
#include "tests/shell/net/test_server.h"

namespace morvane::converter::gui::test {
namespace {

namespace fs = std::filesystem;

class StartupTest : public WindowTest {};

// The very first start shows the preferences (the language choice) before
// the main window and remembers that it did; every later start shows the
// welcome window.
TEST_F(StartupTest, FirstStartShowsThePreferencesAndLaterStartsTheWelcome) {
    std::vector<std::string> shown;
    auto closeNext = [&] {
        OnNextModal([&](QWidget* modal) {
            shown.push_back(modal->objectName().toStdString());
            EXPECT_FALSE(window_->isVisible() && window_->windowHandle() &&
                         window_->windowHandle()->isExposed());
            qobject_cast<QDialog*>(modal)->reject();
        });
    };
    for (int start = 0; start < 2; ++start) {
        window_.reset();
        Make();
        closeNext();
        window_->show();
        ASSERT_TRUE(WaitUntil([&] { return shown.size() == static_cast<size_t>(start + 1); }));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"frmPreferences", "frmWelcome"}));
    EXPECT_FALSE(shell::TRegedit(kConverterKey).ReadBool("FirstRun", true));
}

// Files named on the command line are added after the welcome window has
// closed and the main window shows; the last one ends up selected.
TEST_F(StartupTest, CommandLineFilesAreAddedOnceTheWindowShows) {
    const std::vector<std::string> clips = Clips(2);
    TfrmMain& window = Make(clips);
    bool visibleWhenAdded = true;
    QObject::connect(List()->model(), &QAbstractItemModel::rowsInserted, [&] {
        visibleWhenAdded = visibleWhenAdded && window.isVisible() &&
                           !window.findChild<QDialog*>("frmWelcome")->isVisible();
    });
    Show();
    ASSERT_TRUE(WaitUntil([&] { return window.Session().Titles().Count() == 2; }));
    EXPECT_EQ(welcomeShown, "frmWelcome");
    EXPECT_TRUE(visibleWhenAdded);
    EXPECT_EQ(RowFiles(), clips);
    EXPECT_EQ(ProjectFiles(), clips);
    EXPECT_EQ(SelectedRows(), std::vector<int>{1});
    EXPECT_TRUE(messages.empty());
}

// The update check runs on its own thread, started by the start timer; the
// question about a newer version is shown on the user-interface thread, and
// Yes opens the download page.
TEST_F(StartupTest, TheUpdateQuestionIsAskedOnTheWindowsThread) {
    shell::net::test::TestServer server;
    std::string versions = "<?xml version=\"1.0\"?>\n<ZEMUpdate><Versions>";
    for (int i = 0; i <= 10; ++i)
        versions += i == 10 ? "<Version>99.0.0.0</Version>" : "<Version>0.0.0.0</Version>";
    versions += "</Versions></ZEMUpdate>\n";
    server.Serve("/update/ZEMUpdate.xml", {200, versions});
    SetMachineString("SOFTWARE\\Morvane", "UpdateServer", server.Base());
    answer = shell::MessageButton::Yes;
    QThread* askedOn = nullptr;
    shell::qt::ScopedMessagePresenter onThread([&](QWidget*, const shell::Message& message) {
        messages.push_back(message);
        askedOn = QThread::currentThread();
        return shell::MessageButton::Yes;
    });

    TfrmMain& window = Show();
    ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }));
    EXPECT_TRUE(messages[0].Is(shell::net::kNewerVersionQuestion));
    EXPECT_EQ(askedOn, QApplication::instance()->thread());
    // After Yes the download page opens on the window's thread too.
    ASSERT_TRUE(WaitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{std::string(maker::kDownloadPage)});
    EXPECT_NE(window.UpdateCheck(), nullptr);
    EXPECT_EQ(server.Requests().front(), "/update/ZEMUpdate.xml");
}

// Choosing another language changes the main window, the launch dialog and
// the progress window at once, and the string tables with them; the choice
// is stored when the window closes.
TEST_F(StartupTest, AnotherLanguageChangesEveryWindowAtOnce) {
    TfrmMain& window = Show();
    ASSERT_GE(shell_->Languages().LanguageCount(), 2);
    ASSERT_TRUE(shell_->Languages().SetActiveLanguage(2)); // Deutsch
    emit shell_->Languages().LanguageChanged();

    EXPECT_EQ(Find<QPushButton>("btnConvert")->text(), "DVD erstellen");
    EXPECT_EQ(Find<QLabel>("lblDVDTitles")->text(), "DVD-Titel:");
    EXPECT_EQ(window.findChild<QAction*>("acUp")->toolTip(), "Nach oben");
    EXPECT_EQ(List()->model()->headerData(1, Qt::Horizontal).toString(), "Dauer:");
    EXPECT_EQ(window.LaunchDialog().windowTitle(), "Aktion wählen");
    EXPECT_EQ(window.LaunchDialog().findChild<QRadioButton*>("rbNothing")->text(),
              "Nichts weiter tun");
    EXPECT_EQ(window.LaunchDialog().findChild<QLabel*>("lblTitle")->text(),
              "Wenn die DVD fertig ist:");
    EXPECT_EQ(window.ProcessWindow().OutputButton()->text(), "Zielordner...");
    EXPECT_EQ(window.ToolBar().objectName(), "frToolBar1");
    EXPECT_EQ(window.ToolBar().Button("tbtnNews")->toolTip(), "Neuigkeiten");
    EXPECT_EQ(shell::Text(texts::kStop), "Anhalten");
    for (const shell::TextId& id :
         {texts::kInputMissing, texts::kTooManyTitles, texts::kPresetsFileFaulty,
          texts::kBurnerFailed, texts::kTooLongToFit}) {
        SCOPED_TRACE(std::string(id.key));
        EXPECT_NE(shell::Text(id), std::string(id.english));
    }

    window.close();
    EXPECT_EQ(shell::TRegedit(kConverterKey).ReadInteger("LanguageIndex", 0), 2);
}

// The program itself: the run mark is held while it runs and it ends with
// 0 after its window closes; an error at start-up is shown and the program
// ends with 1, not as if it had succeeded.
TEST_F(StartupTest, TheProgramEndsWithAStatusThatSaysHowItWent) {
    window_.reset();
    shell_.reset();
    shell::TRegedit(kConverterKey).WriteBool("FirstRun", false);
    ProgramSetup setup;
    setup.libraryFolder = fs::path(VOBRIX_LIB).parent_path().string();
    bool marked = false;
    auto closeWhenShown = [&] {
        OnNextModal([&](QWidget* welcome) {
            qobject_cast<QDialog*>(welcome)->reject();
            QTimer::singleShot(100, [&] {
                marked = fs::exists(shell::InstanceMarker::Path());
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->objectName() == "frmMain")
                        top->close();
            });
        });
    };
    closeWhenShown();
    EXPECT_EQ(RunConverterProgram(*qApp, setup), 0);
    EXPECT_TRUE(marked);
    EXPECT_TRUE(messages.empty());

    // Component libraries that are not there stop the start.
    ProgramSetup broken = setup;
    broken.libraryFolder = "/nonexistent/ambrel-libraries";
    EXPECT_EQ(RunConverterProgram(*qApp, broken), kExitStartFailed);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, shell::MessageKind::Error);
    EXPECT_NE(messages[0].text.find("is missing"), std::string::npos) << messages[0].text;

    // A damaged settings file is kept aside with a warning, and the program
    // starts with the default settings.
    messages.clear();
    const std::string settings = registry::HiveFolder(registry::Root::CurrentUser) + "/user.db";
    registry::CloseHives();
    ASSERT_TRUE(fs::is_regular_file(settings));
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
    fs::remove(settings + "-wal");
    fs::remove(settings + "-shm");
    closeWhenShown();
    EXPECT_EQ(RunConverterProgram(*qApp, setup), 0);
    ASSERT_EQ(MessageIds(), std::vector<shell::TextId>{texts::kSettingsDamaged})
        << messages[0].text;
    EXPECT_EQ(messages[0].kind, shell::MessageKind::Warning);
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(settings).parent_path()))
        kept += entry.path().filename().string().rfind("user.db.damaged-", 0) == 0 ? 1 : 0;
    EXPECT_EQ(kept, 1);
}

} // namespace
} // namespace morvane::converter::gui::test
