// A fresh registry folder per test, the calling thread initialised, and the
// test component registered into that registry.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "tests/support/component_environment.h"
#include "tests/support/temp_folder.h"

namespace morvane::com::test {

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::setenv("MORVANE_REGISTRY_DIR", registry_.Path().c_str(), 1), 0);
        runtime_.emplace();
        ASSERT_EQ(runtime_->Result(), S_OK);
        if (RegisterComponent()) {
            ASSERT_TRUE(morvane::test::RegisterComponents(registry_.Path(), {TEST_COMPONENT}));
        }
    }
    void TearDown() override { runtime_.reset(); }
    virtual bool RegisterComponent() const { return true; }

private:
    morvane::test::TempFolder registry_;

protected:
    const std::filesystem::path registryDir_ = registry_.Path();

private:
    std::optional<morvane::test::RuntimeScope> runtime_;
};

} // namespace morvane::com::test
