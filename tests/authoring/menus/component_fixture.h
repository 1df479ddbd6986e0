// A fresh registry folder per test with the authoring component (and the
// converter component its titles use) registered into it, and the calling
// thread initialised for class creation.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "authoring/interfaces.h"
#include "platform/com/bstr.h"
#include "platform/com/comptr.h"
#include "platform/com/registration.h"
#include "platform/com/runtime.h"
#include "tests/authoring/menus/temp_folder.h"

namespace morvane::authoring::menus::test {

using morvane::com::Bstr;
using morvane::com::ComPtr;

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::setenv("MORVANE_REGISTRY_DIR", registry_.Path().c_str(), 1), 0);
        ASSERT_EQ(CoInitialize(), S_OK);
        initialized_ = true;
        ASSERT_EQ(morvane::com::RegisterLibrary(VOBRIX_LIB, false), S_OK);
        ASSERT_EQ(morvane::com::RegisterLibrary(PELLIMORE_LIB, false), S_OK);
    }
    void TearDown() override {
        if (initialized_) {
            CoUninitialize();
        }
    }

    template <class I> ComPtr<I> Create(const CLSID& clsid) {
        ComPtr<I> object;
        EXPECT_EQ(morvane::com::CreateInstance(clsid, object), S_OK);
        return object;
    }

private:
    TempFolder registry_;
    bool initialized_ = false;
};

} // namespace morvane::authoring::menus::test
