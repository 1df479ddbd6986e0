// A fresh registry folder per test with the authoring component (and the
// converter component its titles use) registered into it, and the calling
// thread initialised for class creation.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "components/authoring/interfaces.h"
#include "platform/com/bstr.h"
#include "platform/com/comptr.h"
#include "platform/com/registration.h"
#include "platform/com/runtime.h"
#include "tests/support/component_environment.h"
#include "tests/support/temp_folder.h"

namespace morvane::authoring::menus::test {

using morvane::com::Bstr;
using morvane::com::ComPtr;
using morvane::test::TempFolder;

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(runtime_.Result(), S_OK);
        ASSERT_TRUE(
            morvane::test::RegisterComponents(registry_.Path(), {VOBRIX_LIB, PELLIMORE_LIB}));
    }

    template <class I> ComPtr<I> Create(const CLSID& clsid) {
        ComPtr<I> object;
        EXPECT_EQ(morvane::com::CreateInstance(clsid, object), S_OK);
        return object;
    }

private:
    TempFolder registry_;
    morvane::test::RuntimeScope runtime_;
};

} // namespace morvane::authoring::menus::test
