// A real project (the authoring component's CDVDCreater) with a temporary
// folder and titles made from one small clip, for the wizards' tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/authoring/internal.h"
#include "components/authoring/menus/interfaces.h"
#include "tests/components/authoring/menus/component_fixture.h"
#include "tests/components/authoring/test_media.h"
#include "tests/support/temp_folder.h"

namespace morvane::authoring::menus::test {

using morvane::test::TempFolder;

// Shares one clip across all tests of a suite, while each test gets a new project whose temporary
// directory is its own TempFolder.
class ProjectTest : public ComponentTest {
protected:
    static void SetUpTestSuite() {
        media_ = std::make_unique<TempFolder>();
        // The clip is made once per suite; if this fails, every test of the suite fails.
        ASSERT_TRUE(authoring::test::MakeClip(media_->File("Holiday.mp4"), 1.0, false, false));
    }
    static void TearDownTestSuite() { media_.reset(); }

    void SetUp() override {
        ComponentTest::SetUp();
        // When the base SetUp has already failed fatally, no project is created.
        if (HasFatalFailure()) {
            return;
        }
        project_ = Create<IDVDCreater>(CLSID_CDVDCreater);
        ASSERT_TRUE(project_);
        ASSERT_EQ(project_->SetTempDirectory(Bstr(temp_.Path()).get()), S_OK);
    }
    void TearDown() override {
        project_.reset();
        ComponentTest::TearDown();
    }

    std::string ClipPath() const { return media_->File("Holiday.mp4"); }

    // Adds `count` titles; with `pal` the project's format is PAL first.
    void AddTitles(int count, bool pal = false) {
        if (pal) {
            // The format is set before any title is added, so the titles are added to a PAL
            // project.
            ASSERT_EQ(project_->SetVideoFormat(6000000, 720, 576, 25.0), S_OK);
        }
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(project_->MovieAdd(Bstr(ClipPath()).get()), S_OK);
        }
    }

    template <class I> ComPtr<I> Wizard(int32_t type) {
        ComPtr<IUnknown> unknown;
        // EXPECT rather than ASSERT, because a template returning a value cannot use ASSERT; on
        // failure the returned pointer is empty.
        EXPECT_EQ(project_->GetWizard(type, unknown.Put()), S_OK);
        ComPtr<I> wizard;
        EXPECT_EQ(unknown.As(wizard), S_OK);
        return wizard;
    }

    // The project's menu pages as the build reads them.
    std::vector<PageData> Pages() {
        ComPtr<IMenuCreater> menus;
        EXPECT_EQ(project_->GetMenuCreater(menus.Put()), S_OK);
        IVobrixMenuSetInternal* internal = nullptr;
        EXPECT_EQ(
            menus->QueryInterface(IID_IVobrixMenuSetInternal, reinterpret_cast<void**>(&internal)),
            S_OK);
        if (internal == nullptr) {
            return {};
        }
        // QueryInterface added a reference to the raw pointer; Adopt takes it over, so it is
        // released when owned goes out of scope.
        ComPtr<IVobrixMenuSetInternal> owned = ComPtr<IVobrixMenuSetInternal>::Adopt(internal);
        return owned->Pages();
    }

    // Static, so the clip outlives single tests and is freed by TearDownTestSuite.
    static inline std::unique_ptr<TempFolder> media_;
    TempFolder temp_;
    ComPtr<IDVDCreater> project_;
};

} // namespace morvane::authoring::menus::test
