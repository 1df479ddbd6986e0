#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/runtime.h"
#include "platform/com/unknown.h"
#include "platform/registry/registry.h"
#include "shell/regedit.h"
#include "tests/platform/registry/test_support.h"
#include "tests/support/component_environment.h"

namespace reg = morvane::registry;

namespace {

constexpr CLSID kUnregistered = morvane::com::Guid("{5D0C3A52-1B7E-4C55-9A43-0D1E8F6B2C77}");

// The program, the component runtime and the components share one registry
// store: a damaged hive that the runtime finds while creating a class is
// kept aside once, and the program hears of it.
TEST(HiveNotices, ADamageTheComponentRuntimeFindsReachesTheProgram) {
    reg::test::TempRegistry registry;
    std::ofstream(registry.MachineHive(), std::ios::binary) << "damaged by a disk fault";
    morvane::test::RuntimeScope runtime;
    ASSERT_TRUE(SUCCEEDED(runtime.Result()));

    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(kUnregistered, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);

    const auto notices = reg::TakeHiveNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(registry.MachineHive()), std::string::npos) << notices[0];
    // The program's own settings then read from the same fresh store.
    const morvane::shell::TRegedit links("SOFTWARE\\Morvane\\Links",
                                         morvane::shell::TRegedit::Root::LocalMachine);
    EXPECT_EQ(links.ReadString("Converter", "home"), "home");
    EXPECT_TRUE(reg::TakeHiveNotices().empty());
}

} // namespace
