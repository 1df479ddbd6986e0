// A fresh registry folder per test, the calling thread initialised, and the
// test component registered into that registry.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/com/registration.h"
#include "platform/com/runtime.h"

namespace morvane::com::test {

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "morvane-com-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        registryDir_ = pattern;
        ASSERT_EQ(setenv("MORVANE_REGISTRY_DIR", registryDir_.c_str(), 1), 0);
        ASSERT_EQ(CoInitialize(), S_OK);
        if (RegisterComponent()) {
            ASSERT_EQ(RegisterLibrary(TEST_COMPONENT, false), S_OK);
        }
    }
    void TearDown() override {
        CoUninitialize();
        std::error_code ec;
        std::filesystem::remove_all(registryDir_, ec);
    }
    virtual bool RegisterComponent() const { return true; }

    std::filesystem::path registryDir_;
};

} // namespace morvane::com::test
