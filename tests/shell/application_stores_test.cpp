/*
 * Checks ApplicationStores, built from one application key path in a temporary registry. It opens
 * four keys: user and application under the same path in different roots, plus fixed maker and
 * links keys. The test then checks what it reads from them. Links fall back to the maker's home
 * page and the editor path to an empty string until the keys hold values. The first-run flag
 * counts only when it is stored with the type that MarkFirstRunDone writes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/maker/addresses.h"
#include "shell/application_stores.h"
#include "tests/platform/registry/test_support.h"

namespace morvane::shell {
namespace {

const char* const kTorvesk = "SOFTWARE\\Morvane\\Torvesk";

class ApplicationStoresTest : public ::testing::Test {
protected:
    // Declared before stores so the temporary registry exists while stores is built, and is
    // destroyed after it.
    registry::test::TempRegistry registry;
    ApplicationStores stores{kTorvesk};
};

TEST_F(ApplicationStoresTest, OpensTheApplicationsTheMakersAndTheLinkKeys) {
    EXPECT_EQ(stores.user.KeyPath(), kTorvesk);
    EXPECT_EQ(stores.user.RootKey(), TRegedit::Root::CurrentUser);
    EXPECT_EQ(stores.application.KeyPath(), kTorvesk);
    EXPECT_EQ(stores.application.RootKey(), TRegedit::Root::LocalMachine);
    EXPECT_EQ(stores.maker.KeyPath(), "SOFTWARE\\Morvane");
    EXPECT_EQ(stores.maker.RootKey(), TRegedit::Root::LocalMachine);
    EXPECT_EQ(stores.links.KeyPath(), "SOFTWARE\\Morvane\\Links");
    EXPECT_EQ(stores.links.RootKey(), TRegedit::Root::LocalMachine);
}

TEST_F(ApplicationStoresTest, LinksAreTheHomePageUntilTheInstallationNamesThem) {
    const std::string home(maker::kHomePage);
    EXPECT_EQ(stores.GuideLink(), home);
    EXPECT_EQ(stores.FreeOffersLink(), home);
    EXPECT_EQ(stores.HowToTranslateLink(), home);
    EXPECT_EQ(stores.PathToEditor(), "");

    // Each value is read from a particular key. GuideLink comes from application, the two links
    // from links, and PathToEditor from maker.
    stores.application.WriteString("GuideLink", "https://guide.example/");
    stores.links.WriteString("FreeOffersLink", "https://offers.example/");
    stores.links.WriteString("HowToTranslateLink", "https://translate.example/");
    stores.maker.WriteString("PathToEditor", "/opt/editor");
    EXPECT_EQ(stores.GuideLink(), "https://guide.example/");
    EXPECT_EQ(stores.FreeOffersLink(), "https://offers.example/");
    EXPECT_EQ(stores.HowToTranslateLink(), "https://translate.example/");
    EXPECT_EQ(stores.PathToEditor(), "/opt/editor");
}

// A "FirstRun" stored with the wrong type counts as a first run; marking
// the first run done stores the right type.
TEST_F(ApplicationStoresTest, FirstRunUntilMarkedDone) {
    EXPECT_TRUE(stores.FirstRun());
    stores.user.WriteString("FirstRun", "no");
    EXPECT_TRUE(stores.FirstRun());
    EXPECT_TRUE(stores.MarkFirstRunDone().Ok());
    EXPECT_FALSE(stores.FirstRun());
    // A new object on the same path sees the flag as done, while another application's path still
    // reports a first run.
    EXPECT_FALSE(ApplicationStores("SOFTWARE\\Morvane\\Torvesk").FirstRun());
    EXPECT_TRUE(ApplicationStores("SOFTWARE\\Morvane\\Ambrel").FirstRun());
}

} // namespace
} // namespace morvane::shell
