/*
 * Checks how a pseudo-drive entry is parsed into a path and a capacity in bytes. An optional
 * "stdio:" prefix and surrounding spaces are dropped. The capacity is the text after the last '|'
 * when that text is a number, and 0 when absent, so "/a|b/c.iso" keeps its '|' as part of the
 * path. Relative paths, paths ending in '/', an empty or negative capacity, and an empty entry are
 * rejected.
 */
#include <gtest/gtest.h>

#include "components/burnengine/pseudo_drive.h"

namespace morvane::burnengine {
namespace {

TEST(PseudoDriveTest, EntriesNameAnAbsoluteFileAndAnOptionalCapacity) {
    struct Case {
        const char* entry;
        bool valid;
        const char* path;
        int64_t capacity;
    };
    const Case cases[] = {
        {"/srv/dvd.iso", true, "/srv/dvd.iso", 0},
        {"stdio:/srv/dvd.iso", true, "/srv/dvd.iso", 0},
        {"  /srv/dvd.iso|4700372992 ", true, "/srv/dvd.iso", 4700372992},
        {"/a|b/c.iso", true, "/a|b/c.iso", 0},
        {"/a|b/c.iso|100", true, "/a|b/c.iso", 100},
        {"relative.iso", false, "", 0},
        {"stdio:relative.iso", false, "", 0},
        {"/srv/dvd.iso|", false, "", 0},
        {"/srv/dvd.iso|-5", false, "", 0},
        {"/srv/", false, "", 0},
        {"", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        auto parsed = ParsePseudoDrive(c.entry);
        // ASSERT stops at the first case whose validity is wrong, before its fields are read.
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (parsed) {
            EXPECT_EQ(parsed->path, c.path);
            EXPECT_EQ(parsed->capacityBytes, c.capacity);
        }
    }
}

} // namespace
} // namespace morvane::burnengine
