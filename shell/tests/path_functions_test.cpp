/*
 * Checks functions that treat slash-separated paths as text: folding, splitting into names,
 * joining and resolving against a base. The paths need not exist for the results to hold.
 */
#include "path_functions.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quillorn;

TEST(PathFunctions, NormaliseFoldsDotsAndSlashes)
{
    // ".." removes the segment before it. When none is left, a relative path keeps the ".." and an
    // absolute one drops it: "a/b/../../.." becomes "..", while "/a/../../b/" becomes "/b".
    const std::pair<const char*, const char*> cases[] = {
        { "", "." },
        { ".", "." },
        { "a//b/./c/", "a/b/c" },
        { "a/b/../../..", ".." },
        { "../a/../../b", "../../b" },
        { "/..", "/" },
        { "/a/../../b/", "/b" },
        { "//a", "/a" },
    };
    for (auto [path, normal] : cases)
        EXPECT_EQ(paths::normalize(path), normal) << path;
}

TEST(PathFunctions, NamesOfAPath)
{
    struct Case {
        const char* path;
        const char* directory;
        const char* base;
        const char* extension;
    };
    // A slash at the end is ignored before splitting, so "/a/b/" is "b" in "/a". The extension
    // starts at the last dot, unless that dot begins the name: ".profile" has none, and "x." has
    // just ".".
    const Case cases[] = {
        { "/a/b.txt", "/a", "b.txt", ".txt" },
        { "/a/b/", "/a", "b", "" },
        { "b", ".", "b", "" },
        { "/", "/", "", "" },
        { "/b", "/", "b", "" },
        { "a/.profile", "a", ".profile", "" },
        { "a/x.tar.gz", "a", "x.tar.gz", ".gz" },
        { "a/x.", "a", "x.", "." },
    };
    for (const auto& test : cases) {
        EXPECT_EQ(paths::directory_name(test.path), test.directory) << test.path;
        EXPECT_EQ(paths::base_name(test.path), test.base) << test.path;
        EXPECT_EQ(paths::extension_name(test.path), test.extension) << test.path;
    }
    EXPECT_EQ(paths::base_name("/a/b.txt", ".txt"), "b");
    EXPECT_EQ(paths::base_name("/a/.txt", ".txt"), ".txt"); // never down to nothing
}

TEST(PathFunctions, JoinAndResolve)
{
    // The empty part is skipped, and the joined text is then folded: "a/b/../c/d.json" becomes
    // "a/c/d.json".
    EXPECT_EQ(paths::join(std::vector<std::string> { "a", "", "b/../c", "d.json" }), "a/c/d.json");
    EXPECT_EQ(paths::join(std::vector<std::string> {}), ".");
    EXPECT_EQ(paths::resolve("/data/app", "x/../y.json"), "/data/app/y.json");
    // An absolute path replaces the base instead of being appended to it.
    EXPECT_EQ(paths::resolve("/data/app", "/etc/passwd"), "/etc/passwd");
    // Two steps up from "/data/app" reach the root, and the third has no effect.
    EXPECT_EQ(paths::resolve("/data/app", "../../.."), "/");
    EXPECT_TRUE(paths::is_absolute("/x"));
    EXPECT_FALSE(paths::is_absolute("x/"));
    EXPECT_FALSE(paths::is_absolute(""));
}
