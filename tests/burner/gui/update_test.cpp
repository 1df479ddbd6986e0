// The update check the burner starts 50 ms after its window shows: against a
// real HTTP server on 127.0.0.1, its question comes to the window's thread,
// and the answer goes back to the check.
#include <thread>

#include "platform/maker/addresses.h"
#include "tests/burner/gui/window_fixture.h"
#include "tests/shell/net/test_server.h"

namespace morvane::burner::gui::test {
namespace {

// An update file whose version list names VERSION for the burner (number 6).
std::string UpdateFileFor(const std::string& version) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZEMUpdate>\n  <Versions>\n";
    for (int i = 0; i < 11; ++i)
        xml += "    <Version>" + (i == 6 ? version : std::string("0.0.0.0")) + "</Version>\n";
    return xml + "  </Versions>\n</ZEMUpdate>\n";
}

TEST_F(BurnerWindowTest, ANewerVersionIsAskedAboutOnTheWindowsThread) {
    shell::net::test::TestServer server;
    server.Serve("/update/ZEMUpdate.xml", {.body = UpdateFileFor("99.0.0.0")});
    shell::qt::test::SetMachineString("SOFTWARE\\Morvane", "UpdateServer", server.Base());
    const auto windowThread = std::this_thread::get_id();
    std::thread::id askedOn;
    onMessage = [&](const shell::Message&) { askedOn = std::this_thread::get_id(); };
    answer = shell::MessageButton::Yes;
    OnNextModal([](QWidget* welcome) { welcome->close(); });
    Start({QString::fromStdString(dvd)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }, 20000));
    window->WaitForUpdateCheck();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, shell::MessageKind::Confirmation);
    EXPECT_EQ(askedOn, windowThread);
    // The page opens on the window's thread too, once it gets to it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 5000));
    EXPECT_EQ(opened, std::vector<std::string>{std::string(maker::kDownloadPage)});
    EXPECT_EQ(server.Requests().front(), "/update/ZEMUpdate.xml");
}

// Started by the converter, the burner asks the server nothing.
TEST_F(BurnerWindowTest, StartedByTheConverterItChecksNothing) {
    shell::net::test::TestServer server;
    server.Serve("/update/ZEMUpdate.xml", {.body = UpdateFileFor("99.0.0.0")});
    shell::qt::test::SetMachineString("SOFTWARE\\Morvane", "UpdateServer", server.Base());
    Start({QString::fromStdString(dvd), "fromapp"});
    QTest::qWait(300);
    EXPECT_FALSE(window->UpdateCheckStarted());
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(messages.empty());
}

} // namespace
} // namespace morvane::burner::gui::test
