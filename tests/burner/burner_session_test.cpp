// The main window's core: the recorder list, the settings and the
// pseudo-drives named in them.
#include <filesystem>

#include "burner/settings.h"
#include "burner/texts.h"
#include "platform/registry/registry.h"
#include "tests/burner/burner_fixture.h"

namespace morvane::burner {
namespace {

namespace fs = std::filesystem;
using burnengine::DeviceScript;
using testing::BurnerFixture;

// Gives these tests their own suite name; every test gets the setup, temporary registry and DVD
// folder of BurnerFixture.
class BurnerMainTest : public BurnerFixture {};

// Only the name and the writer flag are set, so Start gives each such script its own output file,
// disc0.iso, disc1.iso and so on, in the order given.
DeviceScript Named(const std::string& name, bool writer) {
    DeviceScript s;
    s.name = name;
    s.writer = writer;
    return s;
}

// A reader stays out of the list but keeps its engine index: with the Reader at 0, the writers are
// listed as 1 and 2, and the first entry selected maps to Device(1).
TEST_F(BurnerMainTest, RecorderListHoldsTheWritersWithTheirEngineIndexes) {
    ASSERT_NO_FATAL_FAILURE(
        Start({Named("Reader", false), Named("Writer A", true), Named("Writer B", true)}));
    EXPECT_EQ(options_.recorders,
              (std::vector<std::pair<std::string, int>>{{"Writer A", 1}, {"Writer B", 2}}));
    EXPECT_EQ(options_.selected, 0);
    EXPECT_EQ(main_->SelectedDevice(), Device(1));
    EXPECT_TRUE(view_.messages.empty());
}

TEST_F(BurnerMainTest, NoWriterSaysSoAndSelectsNothing) {
    ASSERT_NO_FATAL_FAILURE(Start({Named("Reader", false)}));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{shell::Text(texts::kNoRecorder)});
    EXPECT_TRUE(options_.recorders.empty());
    EXPECT_EQ(main_->SelectedDevice(), nullptr);
}

// Not loading the folder leaves the image empty; the "." in "0.00 Mb" comes from the
// decimalSeparator that Start sets.
TEST_F(BurnerMainTest, EmptyImageShowsZeroMegabytes) {
    ASSERT_NO_FATAL_FAILURE(Start({DeviceScript{}}, false));
    EXPECT_EQ(view_.size.text, "0.00 Mb");
    EXPECT_EQ(view_.size.fillWidth, 0);
    EXPECT_FALSE(main_->FromApp());
    EXPECT_FALSE(main_->Autostart());
}

// After LoadDvdFolder the folder remembered is the VIDEO_TS folder inside dvd_; the number given
// to SaveSettings is what lands in LanguageIndex.
TEST_F(BurnerMainTest, SettingsRoundTrip) {
    ASSERT_NO_FATAL_FAILURE(Start({DeviceScript{}}));
    main_->LoadEjectOption();
    EXPECT_TRUE(options_.eject) << "ejecting is the default";

    options_.eject = false;
    main_->SaveSettings(3);
    shell::TRegedit user(kBurnerKey);
    EXPECT_EQ(user.ReadInteger("LanguageIndex", 1), 3);
    EXPECT_EQ(user.ReadString("LastInputFolder", ""), dvd_ + "/VIDEO_TS");
    EXPECT_FALSE(user.ReadBool("EjectAfterBurning", true));
    options_.eject = true;
    // Setting the view to true first shows that the false comes back from the registry, not from
    // the view.
    main_->LoadEjectOption();
    EXPECT_FALSE(options_.eject);

    // A field that names no folder is not remembered.
    view_.folder = tmp_.File("gone");
    // The saved value from before stays in place.
    main_->SaveSettings(1);
    EXPECT_EQ(user.ReadString("LastInputFolder", ""), dvd_ + "/VIDEO_TS");
}

TEST_F(BurnerMainTest, PseudoDrivesComeFromTheSettingsAfterTheRecorders) {
    auto key = registry::Key::Open(registry::Root::CurrentUser, kBurnerKey,
                                   registry::Key::Access::ReadWrite, true);
    ASSERT_TRUE(key);
    // Three entries: an absolute path, a relative one, and a "stdio:" one with "|" and a capacity
    // in bytes; only two drives come back, so the relative entry is not among them.
    key->SetMultiString("PseudoDrives", {tmp_.File("a.iso"), "relative.iso",
                                         "stdio:" + tmp_.File("b.iso") + "|4700000000"});
    auto drives = ReadPseudoDrives();
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].path, tmp_.File("a.iso"));
    EXPECT_EQ(drives[1].capacityBytes, 4700000000);

    // The pseudo-drives take engine indexes 0 and 1 ahead of the scripted recorder at 2, and the
    // label holds only the path, without the "stdio:" prefix or the capacity.
    ASSERT_NO_FATAL_FAILURE(Start({Named("Scripted", true)}));
    EXPECT_EQ(options_.recorders,
              (std::vector<std::pair<std::string, int>>{{"Pseudo-drive " + tmp_.File("a.iso"), 0},
                                                        {"Pseudo-drive " + tmp_.File("b.iso"), 1},
                                                        {"Scripted", 2}}));

    // A plain string with one path per line also gives two drives; with the value gone there are
    // none.
    key->SetString("PseudoDrives", tmp_.File("c.iso") + "\n" + tmp_.File("d.iso"));
    EXPECT_EQ(ReadPseudoDrives().size(), 2u);
    key->DeleteValue("PseudoDrives");
    EXPECT_TRUE(ReadPseudoDrives().empty());
}

TEST_F(BurnerMainTest, BurnOntoAPseudoDriveFromTheSettings) {
    auto key = registry::Key::Open(registry::Root::CurrentUser, kBurnerKey,
                                   registry::Key::Access::ReadWrite, true);
    key->SetMultiString("PseudoDrives", {tmp_.File("pseudo.iso")});
    // With no scripted recorders, the pseudo-drive from the settings is the only recorder to burn
    // onto.
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_NO_FATAL_FAILURE(Burn());
    EXPECT_TRUE(main_->Job().Succeeded()) << ::testing::PrintToString(MessageTexts());
    EXPECT_EQ(morvane::testing::LsdvdTitles(tmp_.File("pseudo.iso")),
              morvane::testing::LsdvdTitles(dvd_));

    // Burnt again: the disc now holds data, so the erase question comes.
    view_.messages.clear();
    // Agrees to erasing; the test expects exactly one question.
    view_.answer = true;
    ASSERT_NO_FATAL_FAILURE(Burn());
    EXPECT_EQ(view_.questions.size(), 1u);
    EXPECT_TRUE(main_->Job().Succeeded());
    EXPECT_EQ(morvane::testing::CheckWithPlayerLibraries(tmp_.File("pseudo.iso")).titles, 2);
}

} // namespace
} // namespace morvane::burner
