/*
 * Checks the path helpers against fixed cases. For each path, the split index and the name and
 * directory parts copied out are checked. The bounded join must fill a buffer exactly or leave it
 * empty. my_mkdir must return 1 for a new directory, for an existing one and for a missing parent.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "libQLN.h"
#include "test_temp_dir.h"

namespace {

TEST(PathNames, SplitAtLastSlash)
{
    // One row per path: the index get_name returns, then the name part and the directory part
    // expected.
    struct {
        const char *path;
        int index;
        const char *file, *dir;
    } cases[] = {
        {"a/b/c.sac", 4, "c.sac", "a/b/"},
        {"c.sac", 0, "c.sac", ""},
        {"dir/", 4, "", "dir/"},
        {"/data/x.sac", 6, "x.sac", "/data/"},
        {"/x", 1, "x", "/"},
        {"a\\b.sac", 0, "a\\b.sac", ""}, // a backslash is part of the name
        {"", 0, "", ""},
    };
    for (const auto &c : cases) {
        char buf[64];
        EXPECT_EQ(get_name(c.path), c.index) << c.path;
        // Filling buf with 'Z' first makes a missing terminator or a leftover byte fail the string
        // comparison.
        memset(buf, 'Z', sizeof buf);
        get_file_name(c.path, buf);
        EXPECT_STREQ(buf, c.file) << c.path;
        memset(buf, 'Z', sizeof buf);
        get_path(buf, c.path);
        EXPECT_STREQ(buf, c.dir) << c.path;
    }
}

TEST(PathNames, JoinIsBoundedNeverShortened)
{
    EXPECT_EQ(join_path(std::string("/data"), std::string("x.sac")), "/data/x.sac");
    char buf[12];
    // Eleven characters and the terminator fill the twelve-byte buffer exactly.
    EXPECT_EQ(join_path(buf, sizeof buf, "/data", "x.sac"), 1);
    EXPECT_STREQ(buf, "/data/x.sac");
    EXPECT_EQ(join_path(buf, sizeof buf, "/data", "xy.sac"), 0); // needs 13 bytes
    EXPECT_STREQ(buf, "");
}

TEST(PathNames, MkdirOneLevelAlwaysOne)
{
    TempDir t;
    ASSERT_FALSE(t.path().empty());
    const std::string d = t.file("new");
    EXPECT_EQ(my_mkdir(d.c_str()), 1);
    struct stat st;
    ASSERT_EQ(stat(d.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // An existing directory keeps its contents.
    ASSERT_TRUE(write_file(d + "/keep.txt", "x"));
    EXPECT_EQ(my_mkdir(d.c_str()), 1);
    EXPECT_EQ(read_file(d + "/keep.txt"), "x");
    // Missing parents are not created; the failure is silent.
    EXPECT_EQ(my_mkdir(t.file("no/such").c_str()), 1);
    EXPECT_FALSE(file_exists(t.file("no")));
}

} // namespace
