/*
 * Tests the toolbar's programs menu and the program catalogue it is built from. Catalogue() yields
 * an XML list of two programs, and ToolBarWith() saves it to the test folder and builds a toolbar
 * that reads it, together with the program folder to search. The tests find the burner installed
 * when the AppPaths registry value names an executable file or an executable with its File name
 * lies in that folder. StandIn() makes such executables, which leave a marker file when run.
 * LoadProgramCatalogue is also called directly to check which entries it keeps and which problems
 * it reports.
 */
#include <sys/stat.h>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "shell/program_catalogue.h"
#include "shell/qt/shell_application.h"
#include "shell/qt/toolbar_frame.h"
#include "shell/translation/language_dispatcher.h"
#include "tests/shell/qt/qt_test_support.h"

namespace morvane::shell::qt::test {
namespace {

// A well-formed SHA256 value of 64 hex digits, unlike the "12" that the checksum case rejects.
const std::string kSha = std::string(64, 'a');

// The argument is spliced raw into the second element, so it must be whole attributes such as
// Installer and SHA256. The empty default yields an entry without an installer.
std::string Catalogue(const std::string& torveskInstaller = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Programs>\n"
           "  <Program Name=\"Ambrel\" Caption=\"Ambrel: video files to DVD\" AppPath=\"Ambrel\" "
           "File=\"ambrel\"/>\n"
           "  <Program Name=\"Torvesk\" Caption=\"Torvesk: DVD burner\" AppPath=\"Torvesk\" "
           "File=\"torvesk\" " +
           torveskInstaller + "/>\n</Programs>\n";
}

// A stand-in program: writes its arguments' count into MARKER and ends.
std::string StandIn(const TempFolder& folder, const std::string& name, const std::string& marker) {
    // The script only writes to the marker and exits, so the marker file's existence proves the
    // program was started.
    const std::string path = folder.Write(name, "#!/bin/sh\necho started > '" + marker + "'\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

class ProgramsMenu : public ShellQtTest {
protected:
    // Set up as the converter, so its menu lists only the other catalogue entry. The translation
    // file here is never written.
    ShellApplication shell{{"Ambrel", "SOFTWARE\\Morvane\\Ambrel",
                            std::string(translation::kConverterBuiltInLanguage),
                            QString::fromStdString(Folder() / "Translate.sib")}};

    std::unique_ptr<TfrToolBar> ToolBarWith(const std::string& catalogue,
                                            const std::string& programFolder) {
        auto toolbar = std::make_unique<TfrToolBar>(
            nullptr, shell.Languages(), "Ambrel",
            QString::fromStdString(Folder().Write("Programs.xml", catalogue)));
        // The folder searched for a program file of the catalogue's File name; the
        // BesideTheProgram case places one under bin.
        toolbar->SetProgramFolder(QString::fromStdString(programFolder));
        return toolbar;
    }
};

// One way for the burner to be found installed, or both ways at once.
struct InstalledCase {
    const char* what;
    bool registered; // AppPaths names the stand-in
    bool beside;     // the stand-in lies in the program folder as "torvesk"
    friend void PrintTo(const InstalledCase& c, std::ostream* os) { *os << c.what; }
};

class StartsTheOtherProgram : public ProgramsMenu,
                              public ::testing::WithParamInterface<InstalledCase> {};

// The converter's menu offers the burner (not itself); an installed burner
// is started by its entry.
TEST_P(StartsTheOtherProgram, WhenItIsInstalled) {
    const InstalledCase& c = GetParam();
    const std::string marker = Folder() / "started.txt";
    // The registered executable lies in a different folder, so only the registry can lead to it.
    if (c.registered)
        SetMachineString(kAppPathsKey, "Torvesk", StandIn(Folder(), "elsewhere/burner", marker));
    if (c.beside)
        StandIn(Folder(), "bin/torvesk", marker);
    auto toolbar = ToolBarWith(Catalogue(), Folder() / "bin");

    const QList<QAction*> entries = toolbar->ProgramsMenu()->actions();
    // One entry, because the converter's own catalogue line is left out.
    ASSERT_EQ(entries.size(), 1);
    QAction* burner = entries[0];
    EXPECT_EQ(burner->objectName(), "miProgramTorvesk");
    EXPECT_EQ(burner->text(), "Torvesk: DVD burner");
    EXPECT_TRUE(burner->isEnabled());
    // The installed property is set on the action apart from its enabled state; the next test
    // shows the two can differ.
    EXPECT_TRUE(burner->property("installed").toBool());
    burner->trigger();
    // The program runs as a separate process, so this polls for the marker for up to 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(marker); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(ProgramsMenu, StartsTheOtherProgram,
                         ::testing::Values(InstalledCase{"RegisteredPath", true, false},
                                           InstalledCase{"BesideTheProgram", false, true},
                                           InstalledCase{"Both", true, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ProgramsMenu, AProgramThatIsNotInstalledIsDisabledUntilItCanBeDownloaded) {
    // A registered path that is not an executable file does not count.
    SetMachineString(kAppPathsKey, "Torvesk", Folder().Write("notes.txt", "x"));
    // The entry now has an installer address and a well-formed checksum, but nothing is installed.
    auto toolbar = ToolBarWith(
        Catalogue("Installer=\"https://dl.example/torvesk.run\" SHA256=\"" + kSha + "\""),
        Folder() / "bin");
    QAction* burner = toolbar->ProgramsMenu()->actions().at(0);
    // Disabled, because the program is not installed and no download handler is set yet.
    EXPECT_FALSE(burner->isEnabled());
    EXPECT_FALSE(burner->property("installed").toBool());

    std::vector<std::string> downloads;
    // Setting the handler enables the entry. The action is looked up afresh below, so the test
    // does not depend on the earlier pointer.
    toolbar->SetDownloadHandler(
        [&](const CatalogueEntry& entry) { downloads.push_back(entry.installerUrl); });
    burner = toolbar->ProgramsMenu()->actions().at(0);
    ASSERT_TRUE(burner->isEnabled());
    burner->trigger();
    // Triggering passes the catalogue entry to the handler; nothing is started.
    EXPECT_EQ(downloads, std::vector<std::string>{"https://dl.example/torvesk.run"});
}

// One catalogue element and what loading it must yield. kept says whether an entry survives, and
// reported says whether exactly one problem is listed.
struct CatalogueCase {
    const char* what;
    std::string program;
    std::string installerUrl; // what the entry keeps
    bool kept;
    bool reported;
    friend void PrintTo(const CatalogueCase& c, std::ostream* os) { *os << c.what; }
};

class ReadsTheCatalogue : public ShellQtTest,
                          public ::testing::WithParamInterface<CatalogueCase> {};

TEST_P(ReadsTheCatalogue, KeepingOnlySoundEntries) {
    const CatalogueCase& c = GetParam();
    const std::string path =
        Folder().Write("Programs.xml", "<Programs>\n" + c.program + "\n</Programs>\n");
    std::string error;
    const std::optional<ProgramCatalogue> catalogue = LoadProgramCatalogue(path, &error);
    ASSERT_TRUE(catalogue) << error;
    ASSERT_EQ(catalogue->entries.size(), c.kept ? 1u : 0u);
    if (c.kept) {
        EXPECT_EQ(catalogue->entries[0].installerUrl, c.installerUrl);
        // The installer's file name is the address's last part.
        EXPECT_EQ(catalogue->entries[0].installerFile, c.installerUrl.empty() ? "" : "i");
    }
    EXPECT_EQ(catalogue->problems.size(), c.reported ? 1u : 0u);
    if (c.reported) {
        // rfind from position 0 checks that the problem text starts with the path and line.
        EXPECT_EQ(catalogue->problems[0].rfind(path + ":2: ", 0), 0u) << catalogue->problems[0];
    }
}

// A bad installer or File value costs the entry its installer (installerUrl empty, one problem)
// while the entry itself is kept. Only an element without a Name is dropped whole.
INSTANTIATE_TEST_SUITE_P(
    ProgramsMenu, ReadsTheCatalogue,
    ::testing::Values(
        CatalogueCase{"Plain", "<Program Name=\"Torvesk\"/>", "", true, false},
        CatalogueCase{"HttpsInstaller",
                      "<Program Name=\"T\" Installer=\"https://a.example/i\" SHA256=\"" + kSha +
                          "\"/>",
                      "https://a.example/i", true, false},
        // The download step checks the SHA-256 before it runs anything.
        CatalogueCase{"PlainHttpInstaller",
                      "<Program Name=\"T\" Installer=\"http://a.example/i\" SHA256=\"" + kSha +
                          "\"/>",
                      "http://a.example/i", true, false},
        CatalogueCase{"OtherScheme",
                      "<Program Name=\"T\" Installer=\"file:///bin/sh\" SHA256=\"" + kSha + "\"/>",
                      "", true, true},
        CatalogueCase{"InstallerFileWithAFolder",
                      "<Program Name=\"T\" Installer=\"https://a.example/i\" SHA256=\"" + kSha +
                          "\" InstallerFile=\"../i\"/>",
                      "", true, true},
        CatalogueCase{"InstallerWithoutChecksum",
                      "<Program Name=\"T\" Installer=\"https://a.example/i\" SHA256=\"12\"/>", "",
                      true, true},
        CatalogueCase{"FileWithAFolder", "<Program Name=\"T\" File=\"../../bin/sh\"/>", "", true,
                      true},
        CatalogueCase{"NoName", "<Program Caption=\"x\"/>", "", false, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ProgramsMenu, ACatalogueThatIsNotOneIsRefusedWithItsReason) {
    std::string error;
    // A root other than Programs is refused with a reason naming the expected element. An unclosed
    // document's reason names the file.
    EXPECT_FALSE(LoadProgramCatalogue(Folder().Write("a.xml", "<Other/>"), &error));
    EXPECT_NE(error.find("<Programs>"), std::string::npos);
    EXPECT_FALSE(LoadProgramCatalogue(Folder().Write("b.xml", "<Programs>"), &error));
    EXPECT_NE(error.find("b.xml"), std::string::npos);
    // A toolbar without a catalogue has an empty menu and works on.
    auto toolbar = ToolBarWith("not xml", Folder().Path());
    EXPECT_TRUE(toolbar->ProgramsMenu()->actions().isEmpty());
}

TEST_F(ProgramsMenu, TheShippedCatalogueListsBothPrograms) {
    std::string error;
    const auto catalogue = LoadProgramCatalogue(
        std::string(MORVANE_SOURCE_DIR) + "/shell/qt/data/Programs.xml", &error);
    ASSERT_TRUE(catalogue) << error;
    EXPECT_TRUE(catalogue->problems.empty());
    ASSERT_EQ(catalogue->entries.size(), 2u);
    EXPECT_EQ(catalogue->entries[0].name, "Ambrel");
    EXPECT_EQ(catalogue->entries[0].appPathName, "Ambrel");
    EXPECT_EQ(catalogue->entries[1].name, "Torvesk");
    EXPECT_EQ(catalogue->entries[1].appPathName, "Torvesk");
}

} // namespace
} // namespace morvane::shell::qt::test
