#include "shell/qt/update_check_start.h"

#include <atomic>
#include <memory>
#include <thread>

#include <QtCore/QThread>

#include "platform/maker/addresses.h"
#include "platform/version/version.h"
#include "shell/net/net_texts.h"
#include "shell/net/update_server.h"
#include "shell/qt/message_dialog.h"
#include "shell/qt/shell_application.h"
#include "shell/qt/window_update_asker.h"
#include "shell/translation/language_dispatcher.h"
#include "tests/shell/net/test_server.h"
#include "tests/shell/qt/qt_test_support.h"

namespace morvane::shell::qt::test {
namespace {

using net::test::Gate;
using net::test::Reply;
using net::test::TestServer;

constexpr const char* kTorveskKey = "SOFTWARE\\Morvane\\Torvesk";
constexpr int kTorveskNumber = 6;

// An update file naming VERSION for the burner.
std::string UpdateFile(const std::string& version) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZEMUpdate><Versions>";
    for (int i = 0; i <= 10; ++i)
        xml +=
            "<Version>" + (i == kTorveskNumber ? version : std::string("0.0.0.0")) + "</Version>";
    return xml + "</Versions></ZEMUpdate>\n";
}

// A question as the message dialog would have been given it.
struct Shown {
    QWidget* parent;
    bool onInterfaceThread;
    shell::Message message;
};

class UpdateQuestion : public ShellQtTest {
protected:
    UpdateQuestion() {
        ::setenv("no_proxy", "127.0.0.1", 1);
        SetMachineString(net::kInstallationKey, net::kUpdateServerValue, server.Base());
    }

    // The burner at version 1.1.1.113.
    net::UpdateCheckSettings Settings() {
        net::UpdateCheckSettings settings;
        settings.settingsKey = kTorveskKey;
        settings.programNumber = kTorveskNumber;
        settings.programFile = Folder().Write(
            "torvesk", std::string("program") + MORVANE_FILE_VERSION_MARKER + "1.1.1.113" + '\0');
        settings.transfer.connectTimeout = std::chrono::seconds(5);
        settings.transfer.stallTimeout = std::chrono::seconds(20);
        return settings;
    }

    shell::MessageButton answer = shell::MessageButton::Yes;
    std::vector<Shown> shown;
    ScopedMessagePresenter presenter{[this](QWidget* parent, const shell::Message& message) {
        shown.push_back({parent, QThread::currentThread() == qApp->thread(), message});
        return answer;
    }};
    ShellApplication shell{{"Torvesk", kTorveskKey,
                            std::string(translation::kBurnerBuiltInLanguage),
                            QString::fromStdString(Folder() / "Translate.sib")}};
    TestServer server;
};

struct AnswerCase {
    const char* what;
    shell::MessageButton answer;
    std::vector<std::string> opens;
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.what; }
};

class UpdateQuestionAnswer : public UpdateQuestion,
                             public ::testing::WithParamInterface<AnswerCase> {};

// The check runs on its own thread; its question is shown over the window
// on the user-interface thread, and after Yes the download page opens there.
TEST_P(UpdateQuestionAnswer, IsAskedOverTheWindowOnTheInterfaceThread) {
    server.Serve("/update/ZEMUpdate.xml", {200, UpdateFile("1.2.0.0")});
    answer = GetParam().answer;
    QWidget window;
    window.show();

    UpdateCheckRun* run = StartUpdateCheck(&window, Settings());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }, 20000));
    run->Checker().Wait();
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].parent, &window);
    EXPECT_TRUE(shown[0].onInterfaceThread);
    EXPECT_EQ(shown[0].message.kind, shell::MessageKind::Confirmation);
    EXPECT_TRUE(shown[0].message.Is(net::kNewerVersionQuestion));
    EXPECT_EQ(shown[0].message.text, std::string(net::kNewerVersionQuestion.english));
    EXPECT_EQ(opened, GetParam().opens);
    EXPECT_EQ(run->parent(), &window);
}

INSTANTIATE_TEST_SUITE_P(UpdateQuestion, UpdateQuestionAnswer,
                         ::testing::Values(AnswerCase{"Yes",
                                                      shell::MessageButton::Yes,
                                                      {std::string(maker::kDownloadPage)}},
                                           AnswerCase{"No", shell::MessageButton::No, {}}),
                         [](const auto& info) { return std::string(info.param.what); });

// The start timer's form: the program's key, number and question text.
TEST_F(UpdateQuestion, StartsWithTheProgramsKeyNumberAndQuestion) {
    constexpr shell::TextId kOwnQuestion{"Ambrel", "dmCommonData", "IDS_3", "Get the new one?"};
    const std::string newer = "99.0.0.0"; // newer than any program of ours
    server.Serve("/update/ZEMUpdate.xml", {200, UpdateFile(newer)});
    answer = shell::MessageButton::No;
    QWidget window;

    UpdateCheckRun* run = StartUpdateCheck(&window, kTorveskKey, kTorveskNumber, kOwnQuestion);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }, 20000));
    run->Checker().Wait();
    EXPECT_TRUE(shown[0].message.Is(kOwnQuestion));
    EXPECT_EQ(shown[0].message.text, "Get the new one?");
    // The check was the burner's: its key holds the next check.
    EXPECT_EQ(TRegedit(kTorveskKey).ReadInteger("Next", 0), 15);
}

enum class Gone { Window, Asker, Interest };

struct GoneCase {
    const char* what;
    Gone gone;
    friend void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.what; }
};

class UpdateQuestionGone : public UpdateQuestion, public ::testing::WithParamInterface<GoneCase> {};

// A question posted from the check's thread is not shown when, before the
// user-interface thread gets to it, its window was destroyed, the asker went
// or the check stopped waiting. A question whose window is gone counts as No.
TEST_P(UpdateQuestionGone, IsNeverShown) {
    auto* window = new QWidget;
    auto asker = std::make_unique<WindowUpdateAsker>(window);
    auto answer = std::make_shared<net::UpdateAnswer>();
    std::thread check([&] {
        asker->Ask(shell::MakeMessage(shell::MessageKind::Confirmation, net::kNewerVersionQuestion),
                   answer);
    });
    check.join();

    switch (GetParam().gone) {
    case Gone::Window:
        delete window;
        window = nullptr;
        break;
    case Gone::Asker:
        asker.reset();
        break;
    case Gone::Interest:
        answer->Withdraw();
        break;
    }
    QTest::qWait(50);

    EXPECT_TRUE(shown.empty());
    if (GetParam().gone == Gone::Window) {
        EXPECT_FALSE(answer->Wanted());
        EXPECT_EQ(answer->Wait(), shell::MessageButton::No);
    }
    delete window;
}

INSTANTIATE_TEST_SUITE_P(UpdateQuestion, UpdateQuestionGone,
                         ::testing::Values(GoneCase{"WindowDestroyed", Gone::Window},
                                           GoneCase{"AskerDestroyed", Gone::Asker},
                                           GoneCase{"CheckStoppedWaiting", Gone::Interest}),
                         [](const auto& info) { return std::string(info.param.what); });

// Closing the window while the check still downloads stops it at once; no
// question follows, not even when the server answers afterwards.
TEST_F(UpdateQuestion, ClosingTheWindowEndsTheCheckWithoutAQuestion) {
    auto gate = std::make_shared<Gate>();
    Reply held{200, UpdateFile("9.0.0.0")};
    held.gate = gate;
    server.Serve("/update/ZEMUpdate.xml", held);
    auto* window = new QWidget;
    StartUpdateCheck(window, Settings());
    server.WaitForRequest("/update/ZEMUpdate.xml");

    delete window; // waits for the check's thread

    gate->Open();
    QTest::qWait(100);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(opened.empty());
}

} // namespace
} // namespace morvane::shell::qt::test
