#include <gtest/gtest.h>

#include "shell/fileversion.h"

using morvane::shell::GetFileVersionText;

namespace {

TEST(GetFileVersionText, ShowsTheBuiltInVersionOrZeros) {
    EXPECT_EQ(GetFileVersionText(MORVANE_REG_TOOL), MORVANE_PROJECT_FILE_VERSION);
    EXPECT_EQ(GetFileVersionText(MORVANE_REGISTRY_LIB), MORVANE_PROJECT_FILE_VERSION);
    EXPECT_EQ(GetFileVersionText("/nonexistent/program"), "0.0.0.0");
    EXPECT_EQ(GetFileVersionText("/proc/self/exe"), "0.0.0.0"); // this test has none
}

} // namespace
