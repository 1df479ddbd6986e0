// The update check's question crosses from the checker's thread to the
// windows' thread: it is shown there and answered back, and a question the
// checker no longer waits for is not shown at all.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtWidgets/QWidget>

#include "converter/gui/update_asker.h"
#include "shell/qt/message_dialog.h"

namespace morvane::converter::gui::test {
namespace {

TEST(UpdateAsker, AsksOnTheWindowsThreadAndDropsWithdrawnQuestions) {
    QWidget window;
    auto* asker = new QueuedUpdateAsker(&window);
    std::vector<QThread*> shownOn;
    shell::qt::ScopedMessagePresenter presenter([&](QWidget* parent, const shell::Message&) {
        EXPECT_EQ(parent, &window);
        shownOn.push_back(QThread::currentThread());
        return shell::MessageButton::Yes;
    });
    const shell::Message question{shell::MessageKind::Confirmation,
                                  shell::MessageButton::Yes | shell::MessageButton::No,
                                  {},
                                  "A newer version?",
                                  {}};

    auto withdrawn = std::make_shared<shell::net::UpdateAnswer>();
    auto wanted = std::make_shared<shell::net::UpdateAnswer>();
    std::atomic<bool> posted = false;
    std::atomic<bool> answered = false;
    std::optional<shell::MessageButton> answer;
    std::thread checker([&] {
        asker->Ask(question, withdrawn);
        withdrawn->Withdraw(); // before the windows' thread gets to it
        asker->Ask(question, wanted);
        posted = true;
        answer = wanted->Wait();
        answered = true;
    });
    while (!posted)
        std::this_thread::yield();
    while (!answered) {
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
    checker.join();

    ASSERT_EQ(shownOn.size(), 1u);
    EXPECT_EQ(shownOn[0], window.thread());
    EXPECT_EQ(answer, shell::MessageButton::Yes);
}

} // namespace
} // namespace morvane::converter::gui::test
