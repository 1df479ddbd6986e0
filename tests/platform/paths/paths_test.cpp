// Folder and name parts, resolution through links and dot-dots, and which
// paths count as inside a folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/paths/paths.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using namespace morvane::paths;

TEST(PathsTest, SplitsFolderAndName) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/a/b/c.mpg", "/a/b", "c.mpg"},
        {"c.mpg", ".", "c.mpg"},
        {"/c.mpg", "/", "c.mpg"},
        {"a/", "a", ""},
        {"", ".", ""},
    };
    // A path without a slash has the folder ".", and a trailing slash leaves an empty name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderOf(c.path), c.folder);
        EXPECT_EQ(FileNameOf(c.path), c.name);
    }
}

TEST(PathsTest, InsideComparesWholeParts) {
    struct Case {
        const char* path;
        const char* folder;
        bool inside;
        bool strictly;
    } cases[] = {
        {"/a/b/c", "/a/b", true, true},  {"/a/b", "/a/b", true, false},
        {"/a/b/", "/a/b", true, false},  {"/a/b", "/a/b/", true, false},
        {"/a/bc", "/a/b", false, false}, {"/a", "/a/b", false, false},
        {"/x/y", "/", true, true},       {"/a/b", "", false, false},
    };
    // Inside accepts the folder itself, ignoring trailing slashes, while StrictlyInside needs at
    // least one more part. Parts compare whole, so "/a/bc" is not inside "/a/b", and an empty
    // folder contains nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in " + c.folder);
        EXPECT_EQ(Inside(c.path, c.folder), c.inside);
        EXPECT_EQ(StrictlyInside(c.path, c.folder), c.strictly);
    }
}

TEST(PathsTest, ResolvedFollowsLinksAndDotDotsAndKeepsWhatDoesNotExist) {
    morvane::test::TempFolder temp;
    // Made canonical so the expected paths carry no links from the temporary folder's own
    // location.
    const fs::path root = fs::canonical(temp.Path());
    fs::create_directories(root / "real" / "sub");
    fs::create_directory_symlink(root / "real", root / "link");

    EXPECT_EQ(Resolved(root / "link" / "sub"), root / "real" / "sub");
    EXPECT_EQ(Resolved(root / "real" / "sub" / ".." / "sub"), root / "real" / "sub");
    // "new" does not exist, yet its dot-dot still cancels it, and later.mpg is kept though it is
    // absent.
    EXPECT_EQ(Resolved(root / "link" / "new" / ".." / "later.mpg"), root / "real" / "later.mpg");
    // Both sides are resolved, so the link and the real folder compare as one.
    EXPECT_TRUE(Inside(Resolved(root / "link" / "sub" / "v.mpg"), Resolved(root / "real")));
}
