/*
 * Tests the update check end to end against a local TestServer that stands in for the update
 * server. SetUp points the installation's update-server setting at that server, and Settings
 * writes a fake program file that carries a version marker and records every address the check
 * asks to open. Each test serves an update file built by UpdateXml and runs a TCheckingUpdates to
 * its end. It then inspects the "Last" and "Next" day numbers in the user registry, the link-list
 * bytes read straight from the hive's SQLite file, the server's request log and the Morvane
 * documents folder. RecordingAsker stands in for the window and records each question the check
 * asks.
 */
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/maker/addresses.h"
#include "platform/registry/registry.h"
#include "platform/version/version.h"
#include "shell/folders.h"
#include "shell/net/checking_updates.h"
#include "shell/net/day_number.h"
#include "shell/net/link_lists.h"
#include "shell/net/update_check.h"
#include "shell/net/update_file.h"
#include "shell/net/update_server.h"
#include "tests/platform/registry/test_support.h"
#include "tests/shell/net/test_server.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace morvane::shell::net;
using morvane::shell::Message;
using morvane::shell::MessageButton;
using morvane::shell::MessageKind;
using morvane::shell::net::test::Gate;
using morvane::shell::net::test::Reply;
using morvane::shell::net::test::TestCertificate;
using morvane::shell::net::test::TestServer;
using morvane::test::ReadFile;
using morvane::test::TempFolder;
namespace reg = morvane::registry;
namespace fs = std::filesystem;
using namespace std::string_literals;

// Settings keys of the two programs under test; each program has its own "Last" and "Next" values.
constexpr const char* kTorvesk = "SOFTWARE\\Morvane\\Torvesk";
constexpr const char* kAmbrel = "SOFTWARE\\Morvane\\Ambrel";
// Each program's index into the update file's version list, so the Torvesk version is the seventh
// <Version> entry.
constexpr int kTorveskNumber = 6;
constexpr int kAmbrelNumber = 10;
// Path of the update file on the server; UpdateAddress appends it to the server base.
constexpr const char* kUpdateFile = "/update/ZEMUpdate.xml";

using Record = std::pair<std::string, std::string>;

// An update file whose version list, COUNT entries long, has the versions
// LATEST by program number ("0.0.0.0" elsewhere).
std::string UpdateXml(const std::map<int, std::string>& latest,
                      const std::vector<Record>& records = {}, int count = 11) {
    // Built by plain concatenation, so keys and links go in unescaped and a caller must escape '&'
    // itself.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZEMUpdate>\n  <Versions>\n";
    for (int i = 0; i < count; ++i) {
        const auto it = latest.find(i);
        xml += "    <Version>" + (it != latest.end() ? it->second : std::string("0.0.0.0")) +
               "</Version>\n";
    }
    xml += "  </Versions>\n";
    // Each record becomes one KeyRecord, in the order given.
    for (const auto& [key, link] : records)
        xml += "  <KeyRecord><Key>" + key + "</Key><Link>" + link + "</Link></KeyRecord>\n";
    return xml + "</ZEMUpdate>\n";
}

std::string UpdateXml(const std::string& latest, int index, const std::vector<Record>& records = {},
                      int count = 11) {
    return UpdateXml(std::map<int, std::string>{{index, latest}}, records, count);
}

// The window side of the tests: records questions; answers at once with
// `reply`, or never when it has none.
class RecordingAsker : public UpdateAsker {
public:
    // Answers No unless told otherwise; std::nullopt leaves every question open so a test can take
    // the answer with WaitForQuestion.
    explicit RecordingAsker(std::optional<MessageButton> reply = MessageButton::No)
        : reply_(reply) {}

    // Stores the question and its answer under the lock before notifying, so a waiter always finds
    // the answer in the list; the reply is given after the lock is released.
    void Ask(const Message& question, std::shared_ptr<UpdateAnswer> answer) override {
        {
            const std::lock_guard lock(mutex_);
            questions_.push_back(question);
            answers_.push_back(answer);
        }
        asked_.notify_all();
        if (reply_)
            answer->Give(*reply_);
    }

    std::vector<Message> Questions() const {
        const std::lock_guard lock(mutex_);
        return questions_;
    }
    // Blocks until at least one question has arrived and returns the first answer, not the latest.
    std::shared_ptr<UpdateAnswer> WaitForQuestion() {
        std::unique_lock lock(mutex_);
        // The predicate guards against spurious wakeups and against a question that arrived before
        // the wait began.
        asked_.wait(lock, [this] { return !answers_.empty(); });
        return answers_.front();
    }

private:
    std::optional<MessageButton> reply_;
    mutable std::mutex mutex_;
    std::condition_variable asked_;
    std::vector<Message> questions_;
    std::vector<std::shared_ptr<UpdateAnswer>> answers_;
};

// Members are destroyed in reverse order, so the server stops before the home folder and the
// temporary registry go away.
class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("no_proxy", "127.0.0.1", 1);
        morvane::test::UseHome(home.Path());
        SetUpdateServer(server.Base());
    }

    // Writes under LocalMachine and creates the installation key when it is missing, which the
    // tests need after they delete that key.
    static void SetUpdateServer(const std::string& address) {
        auto key = reg::Key::Open(reg::Root::LocalMachine, kInstallationKey,
                                  reg::Key::Access::ReadWrite, true);
        key->SetString(kUpdateServerValue, address);
    }

    // Settings for the burner, whose program file carries VERSION (none when
    // empty).
    UpdateCheckSettings Settings(const std::string& version, const char* key = kTorvesk,
                                 int number = kTorveskNumber) {
        // The marker, the version and a closing zero byte follow filler text. With an empty
        // VERSION the file has no marker at all.
        std::string contents = "not a program";
        if (!version.empty())
            contents += std::string(MORVANE_FILE_VERSION_MARKER) + version + '\0';
        UpdateCheckSettings settings;
        settings.settingsKey = key;
        settings.programNumber = number;
        // The counter gives each call a new file (program-1, program-2, ...), so cases never share
        // a program file.
        settings.programFile = home.Write("program-" + std::to_string(++programs_), contents);
        settings.transfer.stallTimeout = std::chrono::seconds(20);
        settings.transfer.connectTimeout = std::chrono::seconds(5);
        // Records each address the check opens, under the same mutex that Opened reads with.
        settings.openDocument = [this](const std::string& address) {
            const std::lock_guard lock(mutex_);
            opened_.push_back(address);
        };
        return settings;
    }

    std::vector<std::string> Opened() {
        const std::lock_guard lock(mutex_);
        return opened_;
    }

    // A DWORD setting of KEY, nullopt when missing.
    static std::optional<int32_t> Setting(const char* name, const char* key = kTorvesk) {
        // A missing key or a missing value both give nullopt; the DWORD is read back as signed,
        // like the day numbers SetSetting stores.
        auto open = reg::Key::Open(reg::Root::CurrentUser, key);
        if (!open || !open->HasValue(name))
            return std::nullopt;
        return static_cast<int32_t>(open->ReadDWord(name));
    }
    static void SetSetting(const char* name, int32_t value, const char* key = kTorvesk) {
        // Creates the key when needed and stores the signed value bit for bit as a DWORD.
        reg::Key::Open(reg::Root::CurrentUser, key, reg::Key::Access::ReadWrite, true)
            ->SetDWord(name, static_cast<uint32_t>(value));
    }

    // The bytes stored for a value of the link lists, read from the hive
    // file itself.
    static std::optional<std::string> StoredBytes(const char* valueName) {
        // Closes the registry's hives before opening the database file, so it is read with nothing
        // of the registry still open.
        reg::CloseHives();
        sqlite3* db = nullptr;
        const std::string file = reg::HiveFolder(reg::Root::CurrentUser) + "/user.db";
        std::optional<std::string> bytes;
        // Returns nullopt when the file cannot be opened or no row matches; the match on key path
        // and value name ignores case.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db,
                               "SELECT v.data FROM vals v JOIN keys k ON v.key = k.id "
                               "WHERE lower(k.path) = lower(?1) AND lower(v.name) = lower(?2)",
                               -1, &statement, nullptr);
            sqlite3_bind_text(statement, 1, kLinkListsKey, -1, SQLITE_STATIC);
            sqlite3_bind_text(statement, 2, valueName, -1, SQLITE_STATIC);
            if (statement && sqlite3_step(statement) == SQLITE_ROW) {
                // SQLite returns a null pointer for a zero-length blob, which is read here as an
                // empty string of the reported length.
                const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, 0));
                bytes = std::string(data ? data : "",
                                    static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return bytes;
    }

    std::string MorvaneDocuments() const { return home.Path() + "/Documents/Morvane"; }

    // Names in <documents>/Morvane (no update file may stay behind).
    std::vector<std::string> MorvaneDocumentsEntries() const {
        std::vector<std::string> names;
        // With the error_code overload, a missing folder gives an empty list instead of throwing.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(MorvaneDocuments(), error))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Runs one whole check to its end.
    void RunCheck(const UpdateCheckSettings& settings, UpdateAsker* asker) {
        // The checker starts on construction, as the requests the server sees before Wait in later
        // tests show; Wait blocks until the check has ended.
        TCheckingUpdates checker(settings, asker);
        checker.Wait();
    }

    // Deletes both trees so "Last" and "Next" start absent for the next case.
    void ForgetSettings() {
        reg::DeleteKeyTree(reg::Root::CurrentUser, "SOFTWARE\\Morvane\\Torvesk");
        reg::DeleteKeyTree(reg::Root::CurrentUser, "SOFTWARE\\Morvane\\Brannoc");
    }

    // Declared before the server so it outlives it; the same goes for home.
    reg::test::TempRegistry registry;
    TempFolder home;
    TestServer server;

private:
    // Counts program files so that each gets a new name.
    int programs_ = 0;
    std::mutex mutex_;
    std::vector<std::string> opened_;
};

TEST_F(UpdateCheckTest, IsDueOnceNextDaysHavePassedSinceLastEitherWay) {
    const int32_t today = TodayNumber();
    struct Case {
        std::optional<int32_t> last;
        std::optional<int32_t> next;
        bool due;
    };
    // Due when either value is missing, when the last check lies in the future, or when today
    // minus Last is at least Next. For example, 14 days against 15 is not due, 15 against 15 is
    // due, and 0 against 0 is due.
    const Case cases[] = {
        {std::nullopt, std::nullopt, true}, // a first start
        {0, 1, true},
        {today, 15, false},
        {today - 14, 15, false},
        {today - 15, 15, true},
        {today - 4, 5, false},
        {today - 5, 5, true},
        {today + 20, 15, true}, // the clock was set back
        {today, 0, true},
    };
    for (const auto& c : cases) {
        // Clears the values each time so one case's settings do not carry into the next.
        ForgetSettings();
        if (c.last)
            SetSetting("Last", *c.last);
        if (c.next)
            SetSetting("Next", *c.next);
        // IsDue only reads the settings; it makes no request. The failure message prints the day
        // offset and Next.
        EXPECT_EQ(UpdateCheck(Settings("1.0.0.0")).IsDue(), c.due)
            << (c.last ? *c.last - today : -1) << " " << c.next.value_or(-1);
    }
}

TEST_F(UpdateCheckTest, ADueCheckFetchesTheUpdateFileAndTheAnimationsAndOneNotDueNothing) {
    server.Serve(kUpdateFile, {200, UpdateXml("1.0.0.0", kTorveskNumber)});
    const std::vector<std::string> everything = {kUpdateFile, "/update/FMovie1.gif",
                                                 "/update/FMovie2.gif", "/update/FMovie3.gif",
                                                 "/update/FMovie4.gif"};
    struct Case {
        int32_t last;
        int32_t next;
        std::vector<std::string> requests;
    };
    // A check from today with 15 days to wait makes no request; a long-overdue check fetches the
    // update file and then the four animations, in that order.
    const Case cases[] = {
        {TodayNumber(), 15, {}},
        {0, 1, everything},
    };
    for (const auto& c : cases) {
        SetSetting("Last", c.last);
        SetSetting("Next", c.next);
        // The server's log keeps earlier cases' requests, so only the ones this run added are
        // compared.
        const size_t before = server.Requests().size();
        RecordingAsker asker;
        RunCheck(Settings("1.0.0.0"), &asker);
        const auto requests = server.Requests();
        EXPECT_EQ(
            std::vector<std::string>(requests.begin() + static_cast<long>(before), requests.end()),
            c.requests);
    }
}

TEST_F(UpdateCheckTest, AsksOnlyWhenTheLatestVersionIsNewer) {
    struct Case {
        std::string current; // empty: a program file without a version
        std::string latest;
        bool asked;
    };
    const Case cases[] = {
        {"1.2.3.4", "1.2.3.10", true},
        {"2.0.0.0", "1.9.9.9", false},
        {"", "1.0.0.0", true},
        {"", "0.0.0.0", false},
        {"1.2.3.4", "1.2.3.4", false},
        // A malformed version text ends the check without a question.
        {"1.2.3.4", "1.2.3", false},
        {"1.2.3.4", "2.x.0.0", false},
        {"1.2.3.4", "", false},
    };
    for (const auto& c : cases) {
        ForgetSettings();
        server.Serve(kUpdateFile, {200, UpdateXml(c.latest, kTorveskNumber)});
        RecordingAsker asker;

        RunCheck(Settings(c.current), &asker);

        const auto questions = asker.Questions();
        ASSERT_EQ(questions.size(), c.asked ? 1u : 0u) << c.current << " vs " << c.latest;
        if (c.asked) {
            EXPECT_TRUE(questions[0].Is(kNewerVersionQuestion));
            EXPECT_EQ(questions[0].kind, MessageKind::Confirmation);
            EXPECT_EQ(questions[0].buttons, MessageButton::Yes | MessageButton::No);
        }
        // Even a malformed version ends with Next at 15 and Last at today, so it counts as a file
        // read and not as a broken one.
        EXPECT_EQ(Setting("Next"), 15);
        EXPECT_EQ(Setting("Last"), TodayNumber());
    }
}

TEST_F(UpdateCheckTest, YesOpensTheDownloadPageAndNoDoesNothing) {
    server.Serve(kUpdateFile, {200, UpdateXml("9.0.0.0", kTorveskNumber)});
    struct Case {
        MessageButton answer;
        std::vector<std::string> opened;
    };
    // Only Yes opens anything, and what it opens is the maker's download page.
    const Case cases[] = {
        {MessageButton::No, {}},
        {MessageButton::Yes, {std::string(morvane::maker::kDownloadPage)}},
    };
    for (const auto& c : cases) {
        ForgetSettings();
        RecordingAsker asker(c.answer);
        const auto settings = Settings("1.0.0.0");
        RunCheck(settings, &asker);
        EXPECT_EQ(Opened(), c.opened);
    }
}

TEST_F(UpdateCheckTest, AVersionListWithoutThisProgramEndsTheCheckQuietly) {
    struct Case {
        const char* key;
        int number;
        int count; // entries in the version list
    };
    // Lists of 6 and 10 entries end just before index 6 and index 10, and the last case has no
    // entries at all, so no case holds this program's version.
    const Case cases[] = {
        {kTorvesk, kTorveskNumber, 6},
        {kAmbrel, kAmbrelNumber, 10},
        {kTorvesk, kTorveskNumber, 0},
    };
    for (const auto& c : cases) {
        // The newer version sits at the last present index (index -1 when the list is empty), so
        // the file is sound but has nothing for this program.
        server.Serve(kUpdateFile,
                     {200, UpdateXml("9.0.0.0", c.count - 1, {{"News", "https://n/"}}, c.count)});
        RecordingAsker asker;
        RunCheck(Settings("1.0.0.0", c.key, c.number), &asker);
        EXPECT_TRUE(asker.Questions().empty()) << c.key;
        // What comes before the version was done.
        EXPECT_EQ(Setting("Next", c.key), 15) << c.key;
        // The link lists are stored even though the version is missing, so storing them comes
        // before the version lookup.
        EXPECT_EQ(StoredBytes(kKeysValue), "News\0\0"s);
    }
}

TEST_F(UpdateCheckTest, RefreshesEachAnimationOnlyWhenItsDownloadSucceeds) {
    server.Serve(kUpdateFile, {200, UpdateXml("1.0.0.0", kTorveskNumber)});
    server.Serve("/update/FMovie1.gif", {200, "GIF89a new one"});
    server.Serve("/update/FMovie2.gif", {404, "<html>gone</html>"});
    server.Serve("/update/FMovie3.gif", {200, "GIF89a new three"});
    server.Serve("/update/FMovie4.gif", {500, "<html>broken</html>"});
    // The animations live in a FMovies folder under the Morvane documents folder, which
    // AnimationFolder returns with a trailing slash.
    const std::string animations = AnimationFolder();
    EXPECT_EQ(animations, MorvaneDocuments() + "/FMovies/");
    // Old copies of the first two animations exist; the third and fourth do not.
    home.Write("Documents/Morvane/FMovies/FMovie1.gif", "GIF89a old one");
    home.Write("Documents/Morvane/FMovies/FMovie2.gif", "GIF89a old two");

    RecordingAsker asker;
    RunCheck(Settings("1.0.0.0"), &asker);

    // A 200 replaces a copy or creates a new one; a 404 keeps the old copy, and a 500 with no old
    // copy leaves no file at all.
    EXPECT_EQ(ReadFile(animations + "FMovie1.gif"), "GIF89a new one");
    EXPECT_EQ(ReadFile(animations + "FMovie2.gif"), "GIF89a old two");
    EXPECT_EQ(ReadFile(animations + "FMovie3.gif"), "GIF89a new three");
    EXPECT_FALSE(fs::exists(animations + "FMovie4.gif"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(animations))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FMovie1.gif", "FMovie2.gif", "FMovie3.gif"}));
    // The update file was read and removed.
    EXPECT_EQ(MorvaneDocumentsEntries(), std::vector<std::string>{"FMovies"});
}

TEST_F(UpdateCheckTest, AMissingOrBrokenUpdateFileMeansTryAgainInFiveDays) {
    // The port of a server that existed only inside the block, so requests to it find no server
    // once it is destroyed.
    int closedPort = 0;
    {
        TestServer gone;
        closedPort = std::stoi(gone.Base().substr(gone.Base().rfind(':') + 1));
    }
    enum class Server { Test, Gone, Default };
    struct Case {
        const char* what;
        Reply reply;
        Server server;
    };
    // Every failure, whether HTTP error, bad content, refused connection or the built-in default
    // address, ends the same way.
    const Case cases[] = {
        {"missing", {404, "<html>Not found</html>"}, Server::Test},
        {"server error", {500, "<html><body>Internal error</body></html>"}, Server::Test},
        {"not XML", {200, "this is not XML"}, Server::Test},
        {"another document", {200, "<Other><Versions/></Other>"}, Server::Test},
        {"no connection", {}, Server::Gone},
        // The built-in server is no real one.
        {"default server", {}, Server::Default},
    };
    for (const auto& c : cases) {
        ForgetSettings();
        // Stores an old key list first, so the test can show that a failed check leaves the lists
        // untouched.
        StoreMultiString({"old key"}, kKeysValue);
        server.Serve(kUpdateFile, c.reply);
        // Deleting the installation key makes the Default case fall back to the built-in server;
        // the other cases set their address again.
        reg::DeleteKeyTree(reg::Root::LocalMachine, kInstallationKey);
        if (c.server == Server::Test)
            SetUpdateServer(server.Base());
        else if (c.server == Server::Gone)
            SetUpdateServer("http://127.0.0.1:" + std::to_string(closedPort));
        RecordingAsker asker;

        RunCheck(Settings("1.0.0.0"), &asker);

        // Five days until the next try, with Last set to today, for every kind of failure.
        EXPECT_EQ(Setting("Next"), 5) << c.what;
        EXPECT_EQ(Setting("Last"), TodayNumber()) << c.what;
        EXPECT_TRUE(asker.Questions().empty()) << c.what;
        EXPECT_EQ(StoredBytes(kKeysValue), "old key\0\0"s) << c.what;
        EXPECT_EQ(MorvaneDocumentsEntries(), std::vector<std::string>{"FMovies"}) << c.what;
    }
}

TEST_F(UpdateCheckTest, StoresKeysAndLinksAsMultiStrings) {
    struct Case {
        std::vector<Record> records;
        std::string keys;
        std::string links;
    };
    // Each string is stored followed by a zero byte, and the list ends with one more zero byte; an
    // empty list is that single closing zero byte.
    const Case cases[] = {
        {{{"News", "https://example.org/news"}, {"Forum", "https://example.org/forum"}},
         "News\0Forum\0\0"s,
         "https://example.org/news\0https://example.org/forum\0\0"s},
        {{{"Ünïcode & more", "https://example.org/?a=1&b=2"}},
         "Ünïcode & more\0\0"s,
         "https://example.org/?a=1&b=2\0\0"s},
        // No KeyRecord: each list is a single zero byte.
        {{}, "\0"s, "\0"s},
    };
    for (const auto& c : cases) {
        ForgetSettings();
        // UpdateXml pastes text raw, so '&' must become "&amp;". Searching again from at + 1 skips
        // the "amp;" just inserted, so "a=1&b=2" becomes "a=1&amp;b=2".
        std::vector<Record> escaped = c.records;
        for (auto& [key, link] : escaped) {
            for (auto* text : {&key, &link})
                for (size_t at = text->find('&'); at != std::string::npos;
                     at = text->find('&', at + 1))
                    text->replace(at, 1, "&amp;");
        }
        server.Serve(kUpdateFile, {200, UpdateXml("1.0.0.0", kTorveskNumber, escaped)});
        RecordingAsker asker;

        RunCheck(Settings("1.0.0.0"), &asker);

        EXPECT_EQ(StoredBytes(kKeysValue), c.keys);
        EXPECT_EQ(StoredBytes(kLinksValue), c.links);
        // The stored type must be a multi-string, not just bytes that look like one.
        EXPECT_EQ(reg::Key::Open(reg::Root::CurrentUser, kLinkListsKey)->GetValue(kKeysValue)->type,
                  reg::ValueType::MultiString);
    }
}

TEST_F(UpdateCheckTest, RefusesDocumentTypesWithoutExpandingOrFetchingEntities) {
    // The DOCTYPE declares entities that nest six levels deep, each level repeating the one below
    // 24 times.
    const std::string laughs = R"(<?xml version="1.0"?>
<!DOCTYPE ZEMUpdate [
  <!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
  <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
  <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
  <!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">
  <!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">
  <!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;">
]>
<ZEMUpdate><Versions><Version>9.0.0.0</Version><Version>9.0.0.0</Version>
<Version>9.0.0.0</Version><Version>9.0.0.0</Version><Version>9.0.0.0</Version>
<Version>9.0.0.0</Version><Version>9.0.0.0</Version></Versions>
<KeyRecord><Key>&f;</Key><Link>&f;</Link></KeyRecord></ZEMUpdate>
)";
    // The DOCTYPE declares an entity that names a local file.
    const std::string external = R"(<?xml version="1.0"?>
<!DOCTYPE ZEMUpdate [ <!ENTITY secret SYSTEM "file:///etc/hostname"> ]>
<ZEMUpdate><Versions><Version>9.0.0.0</Version><Version>9.0.0.0</Version>
<Version>9.0.0.0</Version><Version>9.0.0.0</Version><Version>9.0.0.0</Version>
<Version>9.0.0.0</Version><Version>9.0.0.0</Version></Versions>
<KeyRecord><Key>&secret;</Key><Link>x</Link></KeyRecord></ZEMUpdate>
)";
    // Both documents must be refused like a broken file: Next is 5, nothing is asked, the old keys
    // stay and no update file is left behind.
    for (const std::string& document : {laughs, external}) {
        ForgetSettings();
        StoreMultiString({"old key"}, kKeysValue);
        server.Serve(kUpdateFile, {200, document});
        RecordingAsker asker;

        RunCheck(Settings("1.0.0.0"), &asker);

        EXPECT_EQ(Setting("Next"), 5);
        EXPECT_TRUE(asker.Questions().empty());
        EXPECT_EQ(StoredBytes(kKeysValue), "old key\0\0"s);
        EXPECT_EQ(MorvaneDocumentsEntries(), std::vector<std::string>{"FMovies"});
    }
}

// The reading takes time in step with the file: an element crowded with
// attributes (147,000 in 1 MB) is refused at once as a broken file, and a
// megabyte of records is read whole.
TEST_F(UpdateCheckTest, ReadsAMegabyteFileInOnePass) {
    // A single element whose attributes fill the file to just under the size limit; it must be
    // refused as broken (Next is 5).
    std::string crowded = "<ZEMUpdate";
    for (int i = 0; crowded.size() < TXMLZEMUpdateType::kMaxBytes - 16; ++i)
        crowded += " a" + std::to_string(i) + "=''";
    crowded += "/>";
    ForgetSettings();
    server.Serve(kUpdateFile, {200, crowded});
    RecordingAsker asker;
    RunCheck(Settings("1.0.0.0"), &asker);
    EXPECT_EQ(Setting("Next"), 5);
    EXPECT_TRUE(asker.Questions().empty());
    EXPECT_EQ(MorvaneDocumentsEntries(), std::vector<std::string>{"FMovies"});

    // Some 60 bytes a record.
    std::vector<Record> records;
    // Records are added until 64 bytes each would reach 4096 bytes below the limit, so the file
    // stays within kMaxBytes.
    while (records.size() * 64 < TXMLZEMUpdateType::kMaxBytes - 4096)
        records.emplace_back("k" + std::to_string(records.size()), "l");
    ForgetSettings();
    server.Serve(kUpdateFile, {200, UpdateXml("9.0.0.0", kTorveskNumber, records)});
    // The same asker is reused, and the first run asked nothing, so the single question expected
    // below comes from this run.
    RunCheck(Settings("1.0.0.0"), &asker);
    EXPECT_EQ(Setting("Next"), 15);
    const std::string keys = StoredBytes(kKeysValue).value_or("");
    // One zero byte after each key plus the closing one gives the number of records plus one.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), '\0'),
              static_cast<std::ptrdiff_t>(records.size() + 1));
    // The last key is stored whole, which shows the file was read to its end.
    EXPECT_TRUE(keys.ends_with('\0' + records.back().first + "\0\0"s));
    EXPECT_EQ(asker.Questions().size(), 1u);
}

// Closing the window while the file is read ends the reading at once; a
// stopped check is no verdict on the file, so "Next" stays as it was.
TEST_F(UpdateCheckTest, AStopEndsTheReadingWithoutAVerdict) {
    ForgetSettings();
    const std::string path = home.Write("ZEMUpdate.xml", UpdateXml("9.0.0.0", kTorveskNumber));
    // The stop flag is set before the reading begins.
    std::atomic<bool> stop{true};
    UpdateCheck check(Settings("1.0.0.0"), &stop);
    // The stopped read gives no result and writes no "Next", but the file it was given is still
    // removed.
    EXPECT_EQ(check.ReadUpdateFile(path), std::nullopt);
    EXPECT_EQ(Setting("Next"), std::nullopt);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(UpdateCheckTest, TwoProgramsCheckingAtOnceEachReadTheirOwnCopy) {
    // One file for both: the burner's entry and the converter's.
    Reply held{200, UpdateXml({{kTorveskNumber, "9.0.0.0"}, {kAmbrelNumber, "9.0.0.0"}})};
    // The gate holds the update file back until both checks have asked for it.
    held.gate = std::make_shared<Gate>();
    server.Serve(kUpdateFile, held);
    RecordingAsker burnerAsker;
    RecordingAsker converterAsker;
    {
        TCheckingUpdates burner(Settings("1.0.0.0", kTorvesk, kTorveskNumber), &burnerAsker);
        TCheckingUpdates converter(Settings("1.0.0.0", kAmbrel, kAmbrelNumber), &converterAsker);
        // Both are waiting for the update file before either gets it.
        server.WaitForRequest(kUpdateFile, 2);
        held.gate->Open();
        burner.Wait();
        converter.Wait();
    }
    EXPECT_EQ(burnerAsker.Questions().size(), 1u);
    EXPECT_EQ(converterAsker.Questions().size(), 1u);
    EXPECT_EQ(Setting("Next", kTorvesk), 15);
    EXPECT_EQ(Setting("Next", kAmbrel), 15);
    // Each check's copy of the update file is gone, and only the animation folder remains.
    EXPECT_EQ(MorvaneDocumentsEntries(), std::vector<std::string>{"FMovies"});
}

TEST_F(UpdateCheckTest, DestroyingTheCheckerStopsAWaitingDownload) {
    Reply held{200, UpdateXml("9.0.0.0", kTorveskNumber)};
    // The server opens its gates when it stops, which happens only at the end of the test.
    held.gate = std::make_shared<Gate>(); // opened only when the server stops
    server.Serve(kUpdateFile, held);
    RecordingAsker asker;
    {
        TCheckingUpdates checker(Settings("1.0.0.0"), &asker);
        // Leaving the block destroys the checker while its download still waits at the gate.
        server.WaitForRequest(kUpdateFile);
    }
    EXPECT_TRUE(asker.Questions().empty());
    // A stopped check leaves the settings for the next start.
    EXPECT_EQ(Setting("Last"), std::nullopt);
    EXPECT_EQ(Setting("Next"), std::nullopt);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{kUpdateFile});
    // The check ended before anything was written to the documents folder, not even the animation
    // folder.
    EXPECT_EQ(MorvaneDocumentsEntries(), std::vector<std::string>{});
}

TEST_F(UpdateCheckTest, ADetachedAskerIsNeverAsked) {
    Reply held{200, UpdateXml("9.0.0.0", kTorveskNumber)};
    held.gate = std::make_shared<Gate>();
    server.Serve(kUpdateFile, held);
    // The asker would answer Yes, so an open document would show if the question got through.
    RecordingAsker asker(MessageButton::Yes);
    TCheckingUpdates checker(Settings("1.0.0.0"), &asker);
    server.WaitForRequest(kUpdateFile);

    // Detached while the download waits, before the check reaches its question.
    checker.DetachAsker();
    held.gate->Open();
    checker.Wait();

    EXPECT_TRUE(asker.Questions().empty());
    EXPECT_TRUE(Opened().empty());
    // Detaching ends only the question; the check still stores its days.
    EXPECT_EQ(Setting("Next"), 15); // the check itself went on
}

TEST_F(UpdateCheckTest, AQuestionStillOpenIsWithdrawnWhenTheCheckerGoes) {
    server.Serve(kUpdateFile, {200, UpdateXml("9.0.0.0", kTorveskNumber)});
    // The question stays unanswered, so the checker is still waiting on it when destroyed.
    RecordingAsker asker(std::nullopt); // the user has not answered yet
    std::shared_ptr<UpdateAnswer> answer;
    {
        TCheckingUpdates checker(Settings("1.0.0.0"), &asker);
        answer = asker.WaitForQuestion();
        // While the checker lives, the open question is still wanted.
        EXPECT_TRUE(answer->Wanted());
    }
    EXPECT_FALSE(answer->Wanted());
    // Answering after the checker has gone opens nothing.
    answer->Give(MessageButton::Yes); // too late: nobody listens
    EXPECT_TRUE(Opened().empty());
}

TEST_F(UpdateCheckTest, ChecksOverHttpsWithATrustedCertificate) {
    TempFolder certificates;
    const TestCertificate certificate = TestCertificate::Make(certificates.Path());
    TestServer secure(certificate);
    secure.Serve(kUpdateFile, {200, UpdateXml("9.0.0.0", kTorveskNumber)});
    secure.Serve("/update/FMovie1.gif", {200, "GIF89a secure"});
    SetUpdateServer(secure.Base());
    struct Case {
        bool trusted;
        int32_t next;
        size_t questions;
    };
    // Without a CA file the self-signed certificate fails like any connection error (Next is 5);
    // with it, the check succeeds and asks.
    const Case cases[] = {{false, 5, 0}, {true, 15, 1}};
    for (const auto& c : cases) {
        ForgetSettings();
        auto settings = Settings("1.0.0.0");
        if (c.trusted)
            settings.transfer.caFile = certificate.certificateFile;
        RecordingAsker asker;
        RunCheck(settings, &asker);
        EXPECT_EQ(Setting("Next"), c.next);
        EXPECT_EQ(asker.Questions().size(), c.questions);
    }
    // The animation is fetched over HTTPS as well.
    EXPECT_EQ(ReadFile(AnimationFolder() + "FMovie1.gif"), "GIF89a secure");
}

TEST_F(UpdateCheckTest, TheUpdateServerIsTheInstallationsSettingElseTheDefault) {
    struct Case {
        std::optional<std::string> setting;
        std::string server;
    };
    // A missing or empty setting gives the built-in server; a trailing slash is dropped, so paths
    // join with a single slash.
    const Case cases[] = {
        {std::nullopt, std::string(morvane::maker::kUpdateServer)},
        {"", std::string(morvane::maker::kUpdateServer)},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://updates.example.org/", "https://updates.example.org"},
    };
    for (const auto& c : cases) {
        reg::DeleteKeyTree(reg::Root::LocalMachine, kInstallationKey);
        if (c.setting)
            SetUpdateServer(*c.setting);
        EXPECT_EQ(UpdateServer(), c.server);
        EXPECT_EQ(UpdateAddress(kUpdateFile), c.server + kUpdateFile);
    }
}

// A value stored with the wrong type reads as absent: the check is due, runs,
// and stores the day number with the right type.
TEST_F(UpdateCheckTest, ASettingOfTheWrongTypeReadsAsAbsentAndIsRewritten) {
    // "Last" is written as a string, not a DWORD.
    reg::Key::Open(reg::Root::CurrentUser, kTorvesk, reg::Key::Access::ReadWrite, true)
        ->SetString("Last", "yesterday");
    server.Serve(kUpdateFile, {200, UpdateXml("9.0.0.0", kTorveskNumber)});
    RecordingAsker asker;

    RunCheck(Settings("1.0.0.0"), &asker);

    // The string value read as absent, so the check was due and fetched the file.
    EXPECT_FALSE(server.Requests().empty());
    EXPECT_EQ(asker.Questions().size(), 1u);
    auto key = reg::Key::Open(reg::Root::CurrentUser, kTorvesk);
    ASSERT_TRUE(key);
    // Read as a DWORD, which succeeds only once the value has been rewritten with that type.
    EXPECT_GT(key->ReadDWord("Last"), 0u);
}

} // namespace
