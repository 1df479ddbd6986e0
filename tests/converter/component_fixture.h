// Tests that use the real components: a registry, home and documents folder
// of their own (per test process), both component libraries registered in
// that registry, and the component runtime entered for the whole process.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <dlfcn.h>

#include "platform/com/registration.h"
#include "platform/com/runtime.h"
#include "tests/converter/media.h"
#include "tests/support/component_environment.h"
#include "tests/support/temp_folder.h"

namespace morvane::converter::test {

using morvane::test::UseHome;

using morvane::test::ReadFile;
using morvane::test::TempFolder;

class ComponentTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        environment_ = std::make_unique<TempFolder>();
        std::filesystem::create_directories(*environment_ / "registry");
        morvane::test::UseHome(*environment_ / "home");
        ::setenv("XDG_CONFIG_HOME", (*environment_ / "config").c_str(), 1);
        ASSERT_TRUE(morvane::test::RegisterComponents(*environment_ / "registry",
                                                      {PELLIMORE_LIB, VOBRIX_LIB}, true));
        clips_.clear();
        // The runtime is entered once and never left: the component
        // libraries stay loaded until the process ends (unloading them is
        // not what these tests are about).
        static const HRESULT entered = CoInitialize();
        ASSERT_TRUE(SUCCEEDED(entered));
    }
    static void TearDownTestSuite() { environment_.reset(); }

    // A generated clip, made once per test process.
    static std::string ClipFile(const std::string& name, const Clip& clip = {}) {
        auto found = clips_.find(name);
        if (found != clips_.end())
            return found->second;
        const std::string path = *environment_ / ("clips/" + name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(MakeClip(path, clip)) << path;
        clips_[name] = path;
        return path;
    }

    static const TempFolder& Environment() { return *environment_; }

protected:
    TempFolder work_;

private:
    static inline std::unique_ptr<TempFolder> environment_;
    static inline std::map<std::string, std::string> clips_;
};

} // namespace morvane::converter::test
