// The converter's main window on the offscreen platform with the real
// components (registered in a registry of the test's own), the
// installation's presets and translations of the build tree, and every
// message the window shows recorded and answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>

#include "converter/gui/main_window.h"
#include "converter/texts.h"
#include "platform/com/bstr.h"
#include "platform/com/comptr.h"
#include "shell/qt/message_dialog.h"
#include "shell/qt/shell_application.h"
#include "shell/translation/language_dispatcher.h"
#include "tests/converter/component_fixture.h"
#include "tests/converter/print_text_id.h"
#include "tests/shell/qt/qt_test_support.h"

namespace morvane::converter::gui::test {

using converter::test::ComponentTest;
using morvane::shell::qt::test::OnNextModal;
using morvane::shell::qt::test::SetMachineString;

// Waits (handling events) until DONE or a few seconds have passed.
inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QTest::qWait(10);
    }
    return true;
}

class WindowTest : public ComponentTest {
protected:
    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", work_.Path().c_str(), 1);
        // No update check leaves this machine: nothing listens there.
        SetMachineString("SOFTWARE\\Morvane", "UpdateServer", "http://127.0.0.1:9");
        // What the core hands the desktop itself (a link after refused
        // files) goes to an opener that only notes it: this machine has no
        // browser.
        const std::string opener =
            work_.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" +
                                            (work_ / "desktop-opened") + "'\n");
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        ::setenv("PATH", ((work_ / "bin") + ":" + std::getenv("PATH")).c_str(), 1);
        shell_ = std::make_unique<shell::qt::ShellApplication>(
            shell::qt::ApplicationSetup{"Ambrel",
                                        kConverterKey,
                                        std::string(shell::translation::kConverterBuiltInLanguage),
                                        {}});
    }

    void TearDown() override {
        window_.reset();
        shell_.reset();
    }

    // The window as the program makes it (not shown yet).
    TfrmMain& Make(std::vector<std::string> commandLine = {}) {
        window_ = std::make_unique<TfrmMain>(*shell_, std::move(commandLine));
        window_->Options().onOpticalDrive = [](const std::string&) { return false; };
        window_->Options().findBurner = [] { return std::string(); };
        window_->Options().playCompletionSound = [this] { ++chimes; };
        return *window_;
    }

    // Shows the window as at a later start: the welcome window comes first
    // and is closed with Continue; then the start timer runs.
    TfrmMain& Show(std::vector<std::string> commandLine = {}) {
        shell::TRegedit(kConverterKey).WriteBool("FirstRun", false);
        TfrmMain& window = window_ ? *window_ : Make(std::move(commandLine));
        OnNextModal([this](QWidget* modal) {
            welcomeShown = modal->objectName().toStdString();
            QTest::mouseClick(modal->findChild<QPushButton*>("btnContinue"), Qt::LeftButton);
        });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        EXPECT_TRUE(WaitUntil([&] { return !window.findChild<QTimer*>("tmShow")->isActive(); }));
        QTest::qWait(20);
        return window;
    }

    template <class T> T* Find(const char* name) const {
        T* found = window_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QTreeView* List() const { return Find<QTreeView>("lvFiles"); }

    // The project's titles, by file name, in order.
    std::vector<std::string> ProjectFiles() {
        std::vector<std::string> files;
        IDVDCreater* project = window_->Session().Project();
        int32_t count = 0;
        EXPECT_EQ(project->get_MovieCount(&count), S_OK);
        for (int32_t i = 0; i < count; ++i) {
            com::ComPtr<IMovieParams> movie;
            EXPECT_EQ(project->MovieGetAt(i, movie.Put()), S_OK);
            com::Bstr name;
            EXPECT_EQ(movie->get_FileName(name.Out()), S_OK);
            files.push_back(name.Utf8());
        }
        return files;
    }

    // The list's rows, by file name, in order.
    std::vector<std::string> RowFiles() const {
        std::vector<std::string> files;
        for (const TitleList::Row& row : window_->Session().Titles().Rows())
            files.push_back(row.path);
        return files;
    }

    std::vector<int> SelectedRows() const { return window_->Session().Titles().SelectedIndexes(); }

    // Copies of one short clip under different names.
    std::vector<std::string> Clips(int count, const std::string& prefix = "title") {
        std::vector<std::string> files;
        const std::string clip = ClipFile("clip.mp4");
        for (int i = 0; i < count; ++i) {
            const std::string file = work_ / (prefix + std::to_string(i) + ".mp4");
            std::filesystem::copy_file(clip, file,
                                       std::filesystem::copy_options::overwrite_existing);
            files.push_back(file);
        }
        return files;
    }

    // What the core handed the desktop's opener, in order (it runs on its
    // own: waits a little for COUNT lines).
    std::vector<std::string> DesktopOpened(size_t count = 0) const {
        std::vector<std::string> lines;
        WaitUntil(
            [&] {
                lines.clear();
                std::istringstream text(morvane::test::ReadFile(work_ / "desktop-opened"));
                for (std::string line; std::getline(text, line);)
                    lines.push_back(line);
                return lines.size() >= count;
            },
            5000);
        return lines;
    }

    std::vector<shell::TextId> MessageIds() const {
        std::vector<shell::TextId> ids;
        for (const shell::Message& message : messages)
            ids.push_back(message.id);
        return ids;
    }

    // Every message the window shows; questions get `answer`.
    std::vector<shell::Message> messages;
    shell::MessageButton answer = shell::MessageButton::No;
    shell::qt::ScopedMessagePresenter presenter{[this](QWidget*, const shell::Message& message) {
        messages.push_back(message);
        if (message.kind == shell::MessageKind::Confirmation)
            return answer;
        return shell::MessageButton::Ok;
    }};
    // What the window hands the desktop to open.
    std::vector<std::string> opened;
    shell::qt::ScopedDocumentOpener opener{
        [this](const std::string& text) { opened.push_back(text); }};

    int chimes = 0;
    std::string welcomeShown;
    std::unique_ptr<shell::qt::ShellApplication> shell_;
    std::unique_ptr<TfrmMain> window_;
};

} // namespace morvane::converter::gui::test
