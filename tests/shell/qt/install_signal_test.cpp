// The installed marks of the programs menu follow the session bus signal
// that morvane-regsvr sends after registering, on a private session bus
// this test starts.
#include <csignal>
#include <sstream>

#include <sys/stat.h>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "platform/process/process.h"
#include "shell/program_catalogue.h"
#include "shell/qt/install_notifier.h"
#include "shell/qt/shell_application.h"
#include "shell/qt/toolbar_frame.h"
#include "shell/translation/language_dispatcher.h"
#include "tests/shell/qt/qt_test_support.h"

namespace morvane::shell::qt::test {
namespace {

// A session bus of our own, ended with the object.
class PrivateSessionBus {
public:
    // Runs dbus-daemon so that it forks into the background and prints its address and pid to
    // standard output. On a failed spawn or a non-zero exit both members stay unset, and Running()
    // reports false.
    PrivateSessionBus() {
        process::SpawnOptions options;
        options.argv = {"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"};
        options.stdIn = process::Redirect::Null();
        const auto run = process::RunAndCapture(options, false);
        if (!run || !run->status.Success())
            return;
        // One line with the address, one with the daemon's process id.
        std::istringstream lines(run->output);
        // The address is the line holding a colon. A line made only of digits is the pid. Any
        // other line is ignored.
        for (std::string line; std::getline(lines, line);) {
            if (line.find(':') != std::string::npos)
                address_ = line;
            else if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                pid_ = std::atoi(line.c_str());
        }
    }
    // SIGTERM goes only to a daemon whose pid was parsed, so a failed start kills nothing.
    ~PrivateSessionBus() {
        if (pid_ > 0)
            ::kill(pid_, SIGTERM);
    }
    // Copying is forbidden so that two destructors cannot signal the same daemon.
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    const std::string& Address() const { return address_; }
    // The bus counts as running only when both the address and the pid were read.
    bool Running() const { return pid_ > 0 && !address_.empty(); }

private:
    std::string address_;
    pid_t pid_ = -1;
};

// Runs the registration tool on the test component and returns its exit status. A failed run is
// marked as a test failure and yields a default ExitStatus.
process::ExitStatus RunRegsvr(std::vector<std::string> extraEnv) {
    process::SpawnOptions options;
    options.argv = {MORVANE_REGSVR, MORVANE_TEST_COMPONENT};
    options.extraEnv = std::move(extraEnv);
    options.stdIn = process::Redirect::Null();
    const auto run = process::RunAndCapture(options);
    EXPECT_TRUE(run);
    return run ? run->status : process::ExitStatus{};
}

class InstallSignal : public ShellQtTest {
protected:
    // Writes a catalogue with one program and builds a toolbar from it. Programs are looked up in
    // the test folder's bin directory, so the menu holds exactly one entry.
    std::unique_ptr<TfrToolBar> ToolBar() {
        const std::string catalogue = Folder().Write(
            "Programs.xml", "<Programs><Program Name=\"Torvesk\" Caption=\"Torvesk\" "
                            "AppPath=\"Torvesk\" File=\"torvesk\"/></Programs>");
        auto toolbar = std::make_unique<TfrToolBar>(nullptr, shell->Languages(), "Ambrel",
                                                    QString::fromStdString(catalogue));
        toolbar->SetProgramFolder(QString::fromStdString(Folder() / "bin"));
        return toolbar;
    }
    // True only when the menu holds the single program and that entry is enabled.
    static bool BurnerEnabled(const TfrToolBar& toolbar) {
        const QList<QAction*> actions = toolbar.ProgramsMenu()->actions();
        return actions.size() == 1 && actions[0]->isEnabled();
    }
    // Writes a small shell script, makes it executable and records its path under the app paths
    // key, as an installer would.
    void InstallBurner() {
        const std::string burner = Folder().Write("opt/torvesk", "#!/bin/sh\n");
        ::chmod(burner.c_str(), 0755);
        SetMachineString(kAppPathsKey, "Torvesk", burner);
    }

    // Created inside each test after the bus variable is set or unset, so the application starts
    // under the intended environment.
    std::unique_ptr<ShellApplication> shell;
};

TEST_F(InstallSignal, RegisteringAProgramRebuildsTheMarksOfRunningPrograms) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.Running()) << "dbus-daemon could not be started";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    // The application is built after DBUS_SESSION_BUS_ADDRESS points at the private bus, so its
    // notifier connects to that bus.
    shell = std::make_unique<ShellApplication>(ApplicationSetup{
        "Ambrel", "SOFTWARE\\Morvane\\Ambrel", std::string(translation::kConverterBuiltInLanguage),
        QString::fromStdString(Folder() / "Translate.sib")});
    auto toolbar = ToolBar();
    // The rest of the test depends on the notifier listening, so the test stops here if it is not.
    ASSERT_TRUE(toolbar->Notifier().Listening());
    EXPECT_FALSE(BurnerEnabled(*toolbar));

    // The setup writes the program's path, then registers its component.
    InstallBurner();
    EXPECT_FALSE(BurnerEnabled(*toolbar)) << "nothing is rebuilt before the signal";
    // The tool's run sends the signal. The toolbar sees it only once events are processed.
    EXPECT_TRUE(RunRegsvr({}).Success());
    // qWaitFor runs the event loop for up to 5000 ms until the entry is enabled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return BurnerEnabled(*toolbar); }, 5000));
}

// With the bus variable unset, the tool still succeeds, the notifier does not listen and
// SendInstalled reports false.
TEST_F(InstallSignal, WithoutASessionBusNothingIsSentOrHeardAndNothingFails) {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    shell = std::make_unique<ShellApplication>(ApplicationSetup{
        "Ambrel", "SOFTWARE\\Morvane\\Ambrel", std::string(translation::kConverterBuiltInLanguage),
        QString::fromStdString(Folder() / "Translate.sib")});
    // The tool runs here before any toolbar exists.
    EXPECT_TRUE(RunRegsvr({}).Success());
    auto toolbar = ToolBar();
    EXPECT_FALSE(toolbar->Notifier().Listening());
    EXPECT_FALSE(InstallNotifier::SendInstalled());
    InstallBurner();
    // A toolbar built now sees the installed program all the same.
    EXPECT_TRUE(BurnerEnabled(*ToolBar()));
}

} // namespace
} // namespace morvane::shell::qt::test
