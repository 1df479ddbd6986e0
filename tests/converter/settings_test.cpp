/*
 * Tests ConverterSettings against a registry kept in files under a temporary folder of its own for
 * each test. The tests check the defaults read when nothing is stored, and that a stored value of
 * the wrong type reads as its default until a save replaces it. They also check the rules for
 * remembering an output folder, and how the stored preset choice is applied when presets load.
 * Tests plant values by writing straight through the user store, then read them back through the
 * settings accessors.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "converter/settings.h"
#include "shell/regedit.h"
#include "tests/support/temp_folder.h"

namespace morvane::converter {
namespace {

namespace fs = std::filesystem;
using shell::TRegedit;

class SettingsTest : public ::testing::Test {
protected:
    // The registry variable and home folder are pointed into this test's own folder, so stored
    // values and the default output folder never reach a real home or another test.
    void SetUp() override {
        ::setenv("MORVANE_REGISTRY_DIR", (folder / "registry").c_str(), 1);
        fs::create_directories(folder / "registry");
        test::UseHome(folder / "home");
    }
    // The user store is the one keyed under the application; the tests write raw values here to
    // act as an earlier run.
    const TRegedit& User() const { return settings.Stores().user; }

    test::TempFolder folder;
    ConverterSettings settings;
};

TEST_F(SettingsTest, DefaultsWhenNothingIsStored) {
    EXPECT_EQ(settings.LanguageIndex(), 1);
    EXPECT_EQ(settings.PresetIndex(), 1);
    EXPECT_TRUE(settings.FirstRun());
    EXPECT_EQ(settings.LaunchBurner(), 0);
    EXPECT_EQ(settings.LastOutputFolder(), "");
    // With nothing stored, the initial output folder falls back to "Morvane" under the home
    // folder, and the next check shows that asking for it also creates it.
    EXPECT_EQ(settings.InitialOutputFolder(), folder / "home/Morvane");
    EXPECT_TRUE(fs::is_directory(folder / "home/Morvane"));
    // The two stores differ in depth: the user store sits one key below the maker store.
    EXPECT_EQ(User().KeyPath(), "SOFTWARE\\Morvane\\Ambrel");
    EXPECT_EQ(settings.Stores().maker.KeyPath(), "SOFTWARE\\Morvane");
}

// A value stored with the wrong type reads as its default, and the next
// write puts a value of the right type in its place.
TEST_F(SettingsTest, WrongTypedValuesReadAsDefaultAndAreReplaced) {
    // Each value is stored with the other type from the one the accessor reads; the preset choice
    // lives under the key "Preset", not "PresetIndex".
    User().WriteString("Preset", "two");
    User().WriteInteger("LastOutputFolder", 7);
    User().WriteString("LanguageIndex", "en");
    User().WriteString("LaunchBurner", "1");
    User().WriteString("FirstRun", "no");
    EXPECT_EQ(settings.PresetIndex(), 1);
    EXPECT_EQ(settings.LastOutputFolder(), "");
    EXPECT_EQ(settings.LanguageIndex(), 1);
    EXPECT_EQ(settings.LaunchBurner(), 0);
    EXPECT_TRUE(settings.FirstRun());

    // The folder must exist before saving, since a save remembers only existing folders.
    const std::string out = folder / "out";
    fs::create_directories(out);
    ConverterSettings::Snapshot snapshot;
    snapshot.preset = 3;
    snapshot.launchBurner = 2;
    snapshot.languageIndex = 4;
    snapshot.outputFolder = out;
    // Save and MarkFirstRunDone return an empty string when they succeed; any other text is an
    // error to show.
    EXPECT_EQ(settings.Save(snapshot), "");
    EXPECT_EQ(settings.MarkFirstRunDone(), "");
    EXPECT_EQ(settings.PresetIndex(), 3);
    EXPECT_EQ(settings.LaunchBurner(), 2);
    EXPECT_EQ(settings.LanguageIndex(), 4);
    EXPECT_FALSE(settings.FirstRun());
    EXPECT_EQ(settings.LastOutputFolder(), out);
    EXPECT_EQ(settings.InitialOutputFolder(), out);
}

// Only a folder that exists is remembered; a remembered one that went away
// gives the default output folder.
TEST_F(SettingsTest, OutputFolderRules) {
    const std::string kept = folder / "kept";
    fs::create_directories(kept);
    ConverterSettings::Snapshot snapshot;
    // The trailing slash is stored as given, but InitialOutputFolder hands back the folder without
    // it.
    snapshot.outputFolder = kept + "/";
    EXPECT_EQ(settings.Save(snapshot), "");
    EXPECT_EQ(settings.InitialOutputFolder(), kept);

    // This folder does not exist, so Save keeps the earlier value, trailing slash included.
    snapshot.outputFolder = folder / "missing";
    EXPECT_EQ(settings.Save(snapshot), "");
    EXPECT_EQ(settings.LastOutputFolder(), kept + "/");

    fs::remove(kept);
    EXPECT_EQ(settings.InitialOutputFolder(), folder / "home/Morvane");
    // Unlike Save, StoreLastOutputFolder stores a folder that does not exist.
    EXPECT_EQ(settings.StoreLastOutputFolder(folder / "browsed"), "");
    EXPECT_EQ(settings.LastOutputFolder(), folder / "browsed");
}

TEST_F(SettingsTest, PresetsWithTheStoredChoice) {
    // MORVANE_SOURCE_DIR comes from the build, so the test reads the presets file shipped in the
    // source tree.
    const std::string presets = std::string(MORVANE_SOURCE_DIR) + "/converter/data/DVDProfile.xml";
    PresetList list;
    User().WriteInteger("Preset", 2);
    // The stored preset number 2 becomes the selected row of the loaded list.
    PresetsLoad load = settings.LoadPresets(list, presets);
    EXPECT_FALSE(load.missing);
    EXPECT_TRUE(load.result.ok) << load.result.error;
    EXPECT_EQ(list.SelectedIndex(), 2);

    User().WriteString("Preset", "2"); // wrong type: the default, 1
    load = settings.LoadPresets(list, presets);
    EXPECT_EQ(list.SelectedIndex(), 1);

    // For a file that is not there, the load reports it as missing, gives back the path it tried
    // and leaves the list empty.
    load = settings.LoadPresets(list, folder / "none.xml");
    EXPECT_TRUE(load.missing);
    EXPECT_EQ(load.path, folder / "none.xml");
    EXPECT_TRUE(list.Empty());
    // The last 23 characters of the installed presets path are exactly "Profiles/DVDProfile.xml".
    EXPECT_EQ(ConverterSettings::PresetsPath().substr(ConverterSettings::PresetsPath().size() - 23),
              "Profiles/DVDProfile.xml");
}

} // namespace
} // namespace morvane::converter
