// The burner's main window driven like a user drives it: the folder from the
// command line, a drop and Browse; the size bar; the options; the start
// rules; the burn with its erase, its progress window and its end.
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "burner/gui/burning_options.h"
#include "tests/burner/gui/window_fixture.h"

namespace morvane::burner::gui::test {
namespace {

namespace fs = std::filesystem;

// Drops the files on the window as the desktop does: the drag enters, then
// the drop.
void DropFiles(QWidget* window, const std::vector<std::string>& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& file : files)
        urls << QUrl::fromLocalFile(QString::fromStdString(file));
    data.setUrls(urls);
    const QPoint where(window->width() / 2, 60);
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
}

// The window and its burning options dialog (339 x 219) have their sizes.
TEST_F(BurnerWindowTest, HasTheDesignedControlsAndSizeBar) {
    Start({QString::fromStdString(dvd), "fromapp"});
    EXPECT_EQ(window->objectName(), "frmMain");
    EXPECT_EQ(window->size(), QSize(503, 209));
    EXPECT_EQ(window->windowTitle(), shell->MainCaption());
    EXPECT_EQ(window->Options().size(), QSize(339, 219));
    for (const char* name : {"frToolBar1", "lblInput", "edInput", "btnInput", "lblEstimation",
                             "shTotal", "shSize", "shDVD", "shDLDVD", "lblDVD", "lblDLDVD",
                             "lblSize", "btnPreferences", "btnOptions", "btnBurn"})
        EXPECT_NE(window->findChild<QWidget*>(name), nullptr) << name;
    auto* total = Find<QFrame>(window.get(), "shTotal");
    auto* fill = Find<QFrame>(window.get(), "shSize");
    EXPECT_EQ(total->geometry().size(), QSize(481, 21));
    EXPECT_EQ(fill->x(), total->x() + 1);
    EXPECT_EQ(Find<QFrame>(window.get(), "shDVD")->x() - fill->x(), 218);
    EXPECT_EQ(Find<QFrame>(window.get(), "shDLDVD")->x() - fill->x(), 397);
    EXPECT_EQ(fill->palette().color(QPalette::Window), QColor(132, 170, 213));
    // The size in the label and the hints, as the core computes it.
    const auto bar = ComputeSizeBar(window->Core().Image().GetImageSizeBytes(), ".");
    ASSERT_NE(bar.text, "0.00 Mb");
    EXPECT_EQ(Find<QLabel>(window.get(), "lblSize")->text().toStdString(), bar.text);
    EXPECT_EQ(total->toolTip().toStdString(), bar.text);
    EXPECT_EQ(fill->width(), bar.fillWidth);
    EXPECT_EQ(window->findChild<QPushButton*>("btnBurn")->text(), "Burn");
}

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments; // "@" is the DVD folder, "@V" its VIDEO_TS
    std::string field;                  // same notation; "" empty
    bool fromApp;
    bool autostart;
    bool notAFolderMessage;
    friend void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }
};

class CommandLine : public BurnerWindowTest, public ::testing::WithParamInterface<CommandLineCase> {
protected:
    std::string Place(const std::string& word) {
        if (word == "@")
            return dvd;
        if (word == "@V")
            return dvd + "/VIDEO_TS";
        if (word == "@V/")
            return dvd + "/VIDEO_TS/";
        if (word == "@F")
            return dvd + "/VIDEO_TS/VIDEO_TS.IFO";
        if (word == "@missing")
            return Folder() / "no such folder";
        return word;
    }
};

TEST_P(CommandLine, LoadsTheFirstDvdFolderAndReadsTheWordsAfterIt) {
    QStringList arguments;
    for (const auto& word : GetParam().arguments)
        arguments << QString::fromStdString(Place(word));
    // Without "fromapp" the welcome window opens; it is closed like a user would.
    if (!GetParam().fromApp)
        OnNextModal([](QWidget* modal) { modal->close(); });
    Start(arguments, {{.holdsData = true, .outputFile = Folder() / "disc.iso"}});
    EXPECT_EQ(Field()->text().toStdString(),
              GetParam().field.empty() ? "" : Place(GetParam().field));
    EXPECT_EQ(window->Core().FromApp(), GetParam().fromApp);
    EXPECT_EQ(window->Core().Autostart(), GetParam().autostart);
    const auto ids = MessageIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), texts::kNotADvdFolder),
              GetParam().notAFolderMessage ? 1 : 0);
    // "fromapp" alone never starts a burn.
    QTest::qWait(100);
    if (!GetParam().autostart) {
        EXPECT_TRUE(devices[0]->Calls().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        CommandLineCase{"folder above VIDEO_TS", {"@", "fromapp"}, "@V", true, false, false},
        CommandLineCase{"VIDEO_TS itself", {"@V", "fromapp"}, "@V", true, false, false},
        CommandLineCase{"a file inside VIDEO_TS", {"@F", "fromapp"}, "@V/", true, false, false},
        CommandLineCase{"words before the folder are not read",
                        {"fromapp", "@missing", "@", "autostart"},
                        "@V",
                        false,
                        true,
                        false},
        CommandLineCase{"no DVD folder", {"@missing", "fromapp"}, "", false, false, true},
        CommandLineCase{"no arguments", {}, "", false, false, false}));

// A folder that is no DVD folder says so and leaves the field as it was; the
// image is empty then.
TEST_F(BurnerWindowTest, ARefusedDropKeepsTheFieldAndEmptiesTheImage) {
    Start({QString::fromStdString(dvd), "fromapp"});
    const QString loaded = Field()->text();
    ASSERT_EQ(loaded.toStdString(), dvd + "/VIDEO_TS");
    fs::create_directories(Folder() / "not a dvd");
    DropFiles(window.get(), {Folder() / "not a dvd"});
    ASSERT_EQ(MessageIds(), std::vector<shell::TextId>{texts::kNotADvdFolder});
    EXPECT_EQ(Field()->text(), loaded);
    EXPECT_EQ(window->Core().Image().GetImageSizeBytes(), 0.0);
    EXPECT_EQ(Find<QLabel>(window.get(), "lblSize")->text(), "0.00 Mb");
}

// A dropped name is taken whole, however long; the first DVD folder wins.
TEST_F(BurnerWindowTest, ADropTakesWholeLongPaths) {
    OnNextModal([](QWidget* welcome) { welcome->close(); });
    Start({});
    messages.clear();
    std::string deep = Folder() / (std::string(120, 'd') + "/" + std::string(120, 'e') + "/disc");
    fs::create_directories(deep);
    morvane::testing::CopyTree(dvd, deep);
    ASSERT_GT(deep.size(), 260u);
    DropFiles(window.get(), {Folder() / "nothing here", deep});
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Field()->text().toStdString(), deep + "/VIDEO_TS");
}

// Browse starts in the field's folder, else in LastInputFolder; the choice
// is kept there and loaded.
TEST_F(BurnerWindowTest, BrowseStartsInTheLastFolderAndKeepsTheChoice) {
    fs::create_directories(Folder() / "last");
    User().WriteString("LastInputFolder", Folder() / "last");
    OnNextModal([](QWidget* welcome) { welcome->close(); });
    Start({});
    QTest::qWait(200);
    QString shownFolder;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        shownFolder = dialog->directory().absolutePath();
        EXPECT_EQ(dialog->windowTitle().toStdString(), texts::kChooseFolderTitle.english);
        dialog->setDirectory(QString::fromStdString(dvd));
        static_cast<QDialog*>(dialog)->accept();
    });
    Click(window->findChild<QPushButton*>("btnInput"));
    EXPECT_EQ(shownFolder.toStdString(), Folder() / "last");
    EXPECT_EQ(User().ReadString("LastInputFolder", ""), dvd);
    EXPECT_EQ(Field()->text().toStdString(), dvd + "/VIDEO_TS");
}

// Esc and Ctrl+O open the burning options; a recorder picked there is the
// one used from then on.
TEST_F(BurnerWindowTest, EscAndCtrlOOpenTheOptionsWhereTheRecorderIsChosen) {
    Start({QString::fromStdString(dvd), "fromapp"},
          {{.name = "First", .driveLetter = "/dev/first"},
           {.name = "Second", .driveLetter = "/dev/second"}});
    EXPECT_EQ(window->Core().SelectedDevice()->GetDriveLetter(), "/dev/first");
    for (QKeySequence keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_O)}) {
        QString opened;
        OnNextModal([&](QWidget* modal) {
            opened = modal->objectName();
            auto* recorders = modal->findChild<QComboBox*>("cbRecorder");
            ASSERT_EQ(recorders->count(), 2);
            recorders->setCurrentIndex(1);
            emit recorders->activated(1);
            modal->close();
        });
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keySequence(window.get(), keys);
        EXPECT_EQ(opened, "frmBurningOptions") << keys.toString().toStdString();
        EXPECT_EQ(window->Core().SelectedDevice()->GetDriveLetter(), "/dev/second");
        window->Options().SelectRecorder(0);
        window->Core().SelectChosenRecorder();
    }
}

// Who sees what at start: the preferences on the first start, the welcome
// window later, nothing when the converter started the burner; the update
// check runs unless the converter started the burner.
struct StartCase {
    const char* name;
    bool fromApp;
    bool firstRun;
    const char* dialog; // objectName of the dialog shown, "" none
    friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};

class StartRules : public BurnerWindowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartRules, ShowTheRightDialogAndCheckForUpdates) {
    User().WriteBool("FirstRun", GetParam().firstRun);
    QString shown;
    // Waits for a dialog only where one is due (the wait would outlive the test).
    if (*GetParam().dialog)
        OnNextModal([&](QWidget* modal) {
            shown = modal->objectName();
            modal->close();
        });
    QStringList arguments{QString::fromStdString(dvd)};
    if (GetParam().fromApp)
        arguments << "fromapp";
    Start(arguments);
    QTest::qWait(150); // tmShow
    EXPECT_EQ(shown.toStdString(), GetParam().dialog);
    EXPECT_EQ(window->UpdateCheckStarted(), !GetParam().fromApp);
    EXPECT_EQ(User().ReadBool("FirstRun", true), GetParam().firstRun && GetParam().fromApp);
    window->WaitForUpdateCheck();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartRules,
    ::testing::Values(StartCase{"first start", false, true, "frmPreferences"},
                      StartCase{"later start", false, false, "frmWelcome"},
                      StartCase{"first start from the converter", true, true, ""},
                      StartCase{"later start from the converter", true, false, ""}));

// A rewritable disc with data: the erase fills at most the first tenth of
// the bar, the write 10 to 100; "Stop" is disabled and the window cannot be
// closed while erasing; after the write the disc is ejected before the
// completion message, and the window stays open with "Close".
TEST_F(BurnerWindowTest, EraseThenWriteChain) {
    User().WriteBool("EjectAfterBurning", true);
    Start({QString::fromStdString(dvd), "fromapp"}, {RewritableWithData()});
    struct Step {
        int value;
        bool stopEnabled;
        bool erasing;
    };
    std::vector<Step> steps;
    bool closedWhileErasing = false;
    QObject::connect(Bar(), &QProgressBar::valueChanged, [&](int value) {
        const bool erasing =
            !devices[0]->Calls().empty() && devices[0]->Calls().back().rfind("EraseDisc", 0) == 0;
        steps.push_back({value, StopButton()->isEnabled(), erasing});
        if (erasing && value > 0 && !closedWhileErasing) {
            window->ProgressWindow().close();
            closedWhileErasing = !window->ProgressWindow().isVisible();
        }
    });
    std::vector<std::string> callsAtMessage;
    onMessage = [&](const shell::Message&) { callsAtMessage = devices[0]->Calls(); };
    Click(window->findChild<QPushButton*>("btnBurn"));
    WaitForJob();

    ASSERT_EQ(MessageIds(),
              (std::vector<shell::TextId>{texts::kDiscHoldsData, texts::kBurnComplete}));
    EXPECT_FALSE(closedWhileErasing) << "the window closed while erasing";
    int erased = 0;
    int written = 0;
    for (const Step& step : steps) {
        if (step.value == 0 || step.value == 100)
            continue;
        if (step.erasing) {
            ++erased;
            EXPECT_LE(step.value, 8);
            EXPECT_FALSE(step.stopEnabled) << "Stop while erasing at " << step.value;
        } else {
            ++written;
            EXPECT_GE(step.value, 10);
            EXPECT_TRUE(step.stopEnabled) << "no Stop while writing at " << step.value;
        }
    }
    EXPECT_GT(erased, 0);
    EXPECT_GT(written, 0);
    ASSERT_FALSE(callsAtMessage.empty());
    EXPECT_EQ(callsAtMessage.back(), "Eject");
    // Success leaves the window open, the bar back at 0, with "Close".
    EXPECT_TRUE(window->ProgressWindow().isVisible());
    EXPECT_EQ(StopButton()->text(), "Close");
    EXPECT_EQ(Bar()->value(), 0);
    EXPECT_FALSE(window->isEnabled());
    Click(StopButton());
    EXPECT_FALSE(window->ProgressWindow().isVisible());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(window->windowTitle(), shell->MainCaption());
}

// With "autostart": a blank disc is written at once, without a question; a
// rewritable disc with data is erased only when the user agrees.
struct AutostartCase {
    const char* name;
    burnengine::DeviceScript disc;
    shell::MessageButton answer;
    std::vector<shell::TextId> messages;
    bool written;
    friend void PrintTo(const AutostartCase& c, std::ostream* os) { *os << c.name; }
};

class Autostart : public BurnerWindowTest, public ::testing::WithParamInterface<AutostartCase> {};

TEST_P(Autostart, BurnsAtOnceOrAsksFirst) {
    answer = GetParam().answer;
    Start({QString::fromStdString(dvd), "fromapp", "autostart"}, {GetParam().disc});
    WaitForJob();
    EXPECT_EQ(MessageIds(), GetParam().messages);
    const auto calls = devices[0]->Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Write"), GetParam().written ? 1 : 0);
    EXPECT_TRUE(window->isEnabled() || window->ProgressWindow().isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Autostart,
    ::testing::Values(
        AutostartCase{"blank disc", {}, shell::MessageButton::No, {texts::kBurnComplete}, true},
        AutostartCase{"rewritable with data, yes",
                      RewritableWithData(),
                      shell::MessageButton::Yes,
                      {texts::kDiscHoldsData, texts::kBurnComplete},
                      true},
        AutostartCase{"rewritable with data, no",
                      RewritableWithData(),
                      shell::MessageButton::No,
                      {texts::kDiscHoldsData},
                      false}));

// Stop during the write: the write ends, no message, the window closes by
// itself and the main window is usable again.
TEST_F(BurnerWindowTest, StopEndsTheWriteAndClosesTheWindow) {
    Start({QString::fromStdString(dvd), "fromapp"});
    // The image stream waits halfway until "Stop" has been pressed.
    std::mutex mutex;
    std::condition_variable changed;
    bool halfway = false;
    bool stopped = false;
    const auto half = static_cast<int64_t>(window->Core().Image().GetImageSizeBytes()) / 2;
    window->Core().Image().SetStreamHook([&](int64_t delivered) {
        if (delivered < half)
            return;
        std::unique_lock lock(mutex);
        halfway = true;
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return stopped; });
    });
    Click(window->findChild<QPushButton*>("btnBurn"));
    for (int i = 0; i < 6000; ++i) {
        {
            std::lock_guard lock(mutex);
            if (halfway)
                break;
        }
        QTest::qWait(10);
    }
    QTest::qWait(50);
    ASSERT_TRUE(StopButton()->isEnabled());
    ASSERT_EQ(StopButton()->text(), "Stop");
    Click(StopButton());
    {
        std::lock_guard lock(mutex);
        stopped = true;
    }
    changed.notify_all();
    WaitForJob();
    EXPECT_TRUE(messages.empty()) << messages.front().text;
    EXPECT_FALSE(window->ProgressWindow().isVisible());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(window->Core().Job().Succeeded());
    window->Core().Image().SetStreamHook(nullptr);
}

// The main window cannot be closed under a burn; closed otherwise, it keeps
// the folder, the eject choice and the language.
TEST_F(BurnerWindowTest, CloseIsRefusedDuringABurnAndStoresTheSettings) {
    Start({QString::fromStdString(dvd), "fromapp"}, {RewritableWithData()});
    bool closedDuringBurn = true;
    QObject::connect(Bar(), &QProgressBar::valueChanged, [&](int value) {
        if (value > 0 && window->Core().Job().Running() && closedDuringBurn)
            closedDuringBurn = window->close();
    });
    Click(window->findChild<QPushButton*>("btnBurn"));
    WaitForJob();
    EXPECT_FALSE(closedDuringBurn);
    window->ProgressWindow().close();
    window->Options().findChild<QCheckBox*>("chEject")->setChecked(false);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(User().ReadString("LastInputFolder", ""), dvd + "/VIDEO_TS");
    EXPECT_FALSE(User().ReadBool("EjectAfterBurning", true));
    EXPECT_EQ(User().ReadInteger("LanguageIndex", 0), 1);
}

// Minimising the progress window minimises the application.
TEST_F(BurnerWindowTest, MinimisingTheProgressWindowMinimisesTheApplication) {
    Start({QString::fromStdString(dvd), "fromapp"});
    window->Core().Progress().BeginRun("/dev/scripted0");
    ASSERT_TRUE(window->ProgressWindow().isVisible());
    window->ProgressWindow().showMinimized();
    QTest::qWait(20);
    EXPECT_TRUE(window->isMinimized());
    window->Core().Progress().EndRun(false);
    window->ProgressWindow().close();
}

} // namespace
} // namespace morvane::burner::gui::test
