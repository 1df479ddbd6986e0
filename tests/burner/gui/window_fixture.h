// The burner's windows in this process on the offscreen platform: a private
// home and registry, the shell started as the program starts it, scripted
// recorders (or pseudo-drives) behind the real engine, the real DVD folder
// fixture, and every message the windows show recorded and answered.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include "burner/gui/main_window.h"
#include "burner/texts.h"
#include "components/burnengine/scripted_device.h"
#include "shell/qt/message_dialog.h"
#include "shell/qt/process_window.h"
#include "shell/qt/shell_application.h"
#include "shell/regedit.h"
#include "shell/translation/language_dispatcher.h"
#include "tests/components/burnengine/dvd_fixture.h"
#include "tests/shell/qt/qt_test_support.h"

namespace morvane::shell {
inline void PrintTo(const TextId& id, std::ostream* os) {
    *os << id.window << "/" << id.key << " \"" << id.english << "\"";
}
} // namespace morvane::shell

namespace morvane::burner::gui::test {

using shell::qt::test::Click;
using shell::qt::test::OnNextModal;

class BurnerWindowTest : public shell::qt::test::ShellQtTest {
protected:
    BurnerWindowTest() {
        dvd = morvane::testing::DvdFixtureFolder();
        // The update check meets a closed port and ends at once.
        shell::qt::test::SetMachineString("SOFTWARE\\Morvane", "UpdateServer",
                                          "http://127.0.0.1:9");
        User().WriteBool("FirstRun", false);
    }
    ~BurnerWindowTest() override {
        window.reset();
        shell.reset();
    }

    static shell::TRegedit User() {
        return shell::TRegedit("SOFTWARE\\Morvane\\Torvesk", shell::TRegedit::Root::CurrentUser);
    }

    // The window on these scripted recorders (engine indexes 0, 1, ...).
    void Make(std::vector<burnengine::DeviceScript> scripts = {{}}) {
        shell = std::make_unique<shell::qt::ShellApplication>(shell::qt::ApplicationSetup{
            "Torvesk", "SOFTWARE\\Morvane\\Torvesk",
            std::string(shell::translation::kBurnerBuiltInLanguage), QString()});
        MainWindowOptions options;
        options.burner.scanDrives = false;
        options.burner.decimalSeparator = ".";
        for (auto& script : scripts) {
            if (script.outputFile.empty())
                script.outputFile = Folder() / ("disc" + std::to_string(devices.size()) + ".iso");
            devices.push_back(std::make_shared<burnengine::ScriptedDevice>(script));
            options.burner.extraDevices.push_back(devices.back());
        }
        window = std::make_unique<TfrmMain>(*shell, options);
        window->ProgressWindow().SetAnimationFolder(QString());
        window->show();
    }

    // Makes the window and runs its start with ARGUMENTS.
    void Start(const QStringList& arguments, std::vector<burnengine::DeviceScript> scripts = {{}}) {
        Make(std::move(scripts));
        window->Start(arguments);
    }

    // Runs the window's loop until the burn job has ended.
    void WaitForJob() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // The job may start from tmShow.
        QTest::qWait(80);
        while (window->Core().Job().Running()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the job did not end";
            QTest::qWait(20);
        }
    }

    template <class T> T* Find(QWidget* parent, const char* name) {
        T* found = parent->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QProgressBar* Bar() { return Find<QProgressBar>(&window->ProgressWindow(), "pbProgress"); }
    QPushButton* StopButton() { return Find<QPushButton>(&window->ProgressWindow(), "btnClose"); }
    QLineEdit* Field() { return Find<QLineEdit>(window.get(), "edInput"); }

    std::vector<shell::TextId> MessageIds() const {
        std::vector<shell::TextId> ids;
        for (const auto& m : messages)
            ids.push_back(m.id);
        return ids;
    }

    std::string dvd;
    // Every message and question, in order; questions are answered with
    // `answer`; `onMessage` sees each as it is shown.
    std::vector<shell::Message> messages;
    shell::MessageButton answer = shell::MessageButton::Yes;
    std::function<void(const shell::Message&)> onMessage;
    shell::qt::ScopedMessagePresenter presenter{[this](QWidget*, const shell::Message& message) {
        messages.push_back(message);
        if (onMessage)
            onMessage(message);
        return message.kind == shell::MessageKind::Confirmation ? answer : shell::MessageButton::Ok;
    }};
    std::vector<std::shared_ptr<burnengine::ScriptedDevice>> devices;
    std::unique_ptr<shell::qt::ShellApplication> shell;
    std::unique_ptr<TfrmMain> window;
};

// A DVD-RW that holds data, in a recorder that can rewrite it.
inline burnengine::DeviceScript RewritableWithData() {
    burnengine::DeviceScript script;
    script.mediaType = burnengine::kMediaDvdRw;
    script.erasable = true;
    script.holdsData = true;
    return script;
}

} // namespace morvane::burner::gui::test
