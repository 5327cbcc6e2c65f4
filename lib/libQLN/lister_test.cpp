#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "libQLN.h"
#include "test_temp_dir.h"

namespace {

typedef char Row[LISTER_ROW];

// A directory of entries to list and a separate directory for TMP.
struct ListerFixture : ::testing::Test {
    TempDir data, tmp;
    ScopedEnv env{"TMP", tmp.path().c_str()};

    void make(const std::vector<std::string> &names)
    {
        for (const std::string &n : names)
            ASSERT_TRUE(write_file(data.file(n), "x"));
    }
    // Runs the lister on a table of `rows` rows filled with '#'.
    int list(int max, const char *dir, const char *select, std::vector<std::string> &got,
             std::string *out = nullptr, int rows = 16,
             lister_edition edition = LISTER_LIBRARY)
    {
        std::vector<Row> table(static_cast<size_t>(rows));
        for (Row &r : table) {
            memset(r, '#', LISTER_ROW - 1);
            r[LISTER_ROW - 1] = '\0';
        }
        fflush(stdout);
        testing::internal::CaptureStdout();
        const int n = list_dir_unix3_ed(max, dir, select, table.data(), edition);
        fflush(stdout);
        const std::string printed = testing::internal::GetCapturedStdout();
        if (out != nullptr)
            *out = printed;
        got.assign(table.begin(), table.end());
        return n;
    }
};

const std::string untouched(LISTER_ROW - 1, '#');

TEST_F(ListerFixture, MatchingNamesSortedThroughListingFile)
{
    make({"b.sac", "a.sac", "c.txt", ".hidden.sac", "noext"});
    ASSERT_EQ(mkdir(data.file("d.sac").c_str(), 0700), 0);
    std::vector<std::string> got;
    std::string out;
    EXPECT_EQ(list(16, data.path().c_str(), "*.sac", got, &out), 3);
    EXPECT_EQ(got[0], "a.sac");
    EXPECT_EQ(got[1], "b.sac");
    EXPECT_EQ(got[2], "d.sac");
    EXPECT_EQ(got[3], untouched);
    EXPECT_EQ(read_file(tmp.file("wkx_lst_dir.txt")), "a.sac\nb.sac\nd.sac\n");
    EXPECT_NE(out.find("**cmd:  ls -1 -d " + data.path() + "/*.sac > " + tmp.path()
                       + "/wkx_lst_dir.txt \n"),
              std::string::npos);
    EXPECT_NE(out.find("a.sac \nb.sac \nd.sac \n number of files: 3 for *.sac\n"),
              std::string::npos)
        << out;
}

TEST_F(ListerFixture, StarDotStarMeansEveryEntry)
{
    make({"noext", "x.sac", "Y.SAC", ".hidden"});
    std::vector<std::string> got;
    EXPECT_EQ(list(16, data.path().c_str(), "*.*", got), 3);
    EXPECT_EQ(got[0], "Y.SAC");
    EXPECT_EQ(got[1], "noext");
    EXPECT_EQ(got[2], "x.sac");
    // Matching is case-sensitive, as file names are here.
    EXPECT_EQ(list(16, data.path().c_str(), "*.sac", got), 1);
    EXPECT_EQ(got[0], "x.sac");
    EXPECT_EQ(list(16, data.path().c_str(), "?.SAC", got), 1);
    EXPECT_EQ(got[0], "Y.SAC");
}

TEST_F(ListerFixture, MaxBoundLeavesOtherRowsUntouched)
{
    const int max = 4;
    std::vector<std::string> names;
    for (int i = 0; i < max + 5; i++)
        names.push_back("f" + std::to_string(i) + ".sac");
    make(names);
    std::vector<std::string> got;
    std::string out;
    EXPECT_EQ(list(max, data.path().c_str(), "*.sac", got, &out, 12), max);
    for (int i = 0; i < max; i++)
        EXPECT_EQ(got[static_cast<size_t>(i)], names[static_cast<size_t>(i)]);
    for (size_t i = max; i < got.size(); i++)
        EXPECT_EQ(got[i], untouched) << i;
    EXPECT_NE(out.find(" number of files: 4 for *.sac\n"), std::string::npos);
    // A table of no rows is never written.
    EXPECT_EQ(list(0, data.path().c_str(), "*.sac", got, nullptr, 1), 0);
    EXPECT_EQ(got[0], untouched);
}

// Matching entries read once gives what listing the directory gives: the
// same names (words, a short word stopping the reading, the bound) and the
// same console lines; the listing file is left as it was.
TEST_F(ListerFixture, EntriesReadOnceMatchLikeTheListing)
{
    make({"b.sac", "a.sac", "c.txt", ".hidden.sac", "my file.sac", "q", "z.sac", "[x].sac"});
    const std::vector<std::string> entries =
        dir_entries(data.path().c_str(), nullptr, LISTING_NAMES);
    ASSERT_EQ(entries.size(), 8u);
    for (const char *select : {"*.sac", "*", "*.*", "?.sac", "*.none", ".*", "b.s*", "*.s?c",
                               "\\[x].sac", "[ab].sac", "*e.sa*"}) {
        for (int max : {16, 2}) {
            SCOPED_TRACE(std::string(select) + " max " + std::to_string(max));
            std::vector<std::string> listed, matched;
            std::string listed_out;
            const int n = list(max, data.path().c_str(), select, listed, &listed_out);
            ASSERT_TRUE(write_file(tmp.file("wkx_lst_dir.txt"), "kept\n"));
            std::vector<Row> table(16);
            for (Row &r : table) {
                memset(r, '#', LISTER_ROW - 1);
                r[LISTER_ROW - 1] = '\0';
            }
            fflush(stdout);
            testing::internal::CaptureStdout();
            EXPECT_EQ(list_dir_entries(max, data.path().c_str(), entries, select, table.data()), n);
            fflush(stdout);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), listed_out);
            matched.assign(table.begin(), table.end());
            EXPECT_EQ(matched, listed);
            EXPECT_EQ(read_file(tmp.file("wkx_lst_dir.txt")), "kept\n");
        }
    }
}

TEST_F(ListerFixture, ShortWordStopsTheReading)
{
    make({"a.sac", "b", "c.sac"});
    std::vector<std::string> got;
    EXPECT_EQ(list(16, data.path().c_str(), "*", got), 1);
    EXPECT_EQ(got[0], "a.sac");
    EXPECT_EQ(got[1], untouched);
}

TEST_F(ListerFixture, BlankSplitsANameIntoWords)
{
    make({"my file.sac"});
    std::vector<std::string> got;
    EXPECT_EQ(list(16, data.path().c_str(), "*.sac", got), 2);
    EXPECT_EQ(got[0], "my");
    EXPECT_EQ(got[1], "file.sac");
}

TEST_F(ListerFixture, NoMatchOrNoDirectoryGivesZero)
{
    make({"a.txt"});
    std::vector<std::string> got;
    std::string out;
    EXPECT_EQ(list(16, data.path().c_str(), "*.sac", got, &out), 0);
    EXPECT_NE(out.find(" number of files: 0 for *.sac\n"), std::string::npos);
    EXPECT_EQ(read_file(tmp.file("wkx_lst_dir.txt")), "");
    EXPECT_EQ(list(16, data.file("none").c_str(), "*", got, &out), 0);
    EXPECT_NE(out.find(" pb to open directory "), std::string::npos);
    EXPECT_EQ(got[0], untouched);
}

TEST_F(ListerFixture, InjectionIsRefusedAndNothingRuns)
{
    make({"a.sac"});
    const std::string X = data.file("X");
    const std::string values[] = {
        "*.sac; touch " + X,  "$(touch " + X + ")", "`touch " + X + "`",
        "*.sac | touch " + X, "*.sac > " + X,       "*.sac < " + X,
        "*.sac && touch " + X, "*.sac & touch " + X, "'*.sac'",
        "\"*.sac\"",          "*.sac\ntouch " + X,  "${HOME}",
        "*.[sS]ac",           "~/x",                "a\\b",
    };
    for (const std::string &v : values) {
        std::vector<std::string> got;
        std::string out;
        EXPECT_EQ(list(16, data.path().c_str(), v.c_str(), got, &out), 0) << v;
        EXPECT_EQ(got[0], untouched) << v;
        EXPECT_NE(out.find(" listing refused: "), std::string::npos) << v;
        EXPECT_EQ(out.find("**cmd:"), std::string::npos) << v;
        const std::string dir = data.path() + "/" + v;
        EXPECT_EQ(list(16, dir.c_str(), "*.sac", got), 0) << v;
        EXPECT_FALSE(file_exists(X)) << v;
    }
    // The listing-file path is checked too.
    ScopedEnv bad("TMP", (tmp.path() + ";touch " + X).c_str());
    std::vector<std::string> got;
    EXPECT_EQ(list(16, data.path().c_str(), "*.sac", got), 0);
    EXPECT_FALSE(file_exists(X));
}

TEST_F(ListerFixture, ListingFileInWorkingDirectoryWithoutTmp)
{
    make({"a.sac"});
    ScopedEnv unset("TMP", nullptr);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    std::vector<std::string> got;
    const int n = list(16, data.path().c_str(), "*.sac", got);
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(read_file(tmp.file("wkx_lst_dir.txt")), "a.sac\n");
}

TEST_F(ListerFixture, TyvoldEditionPrintsItsDebugLine)
{
    make({"a.sac"});
    std::vector<std::string> got;
    std::string out;
    EXPECT_EQ(list(16, data.path().c_str(), "*.sac", got, &out, 16, LISTER_TYVOLD), 1);
    EXPECT_EQ(out.rfind("in list_dir_unix3: MAX_PATH:260 select: " + data.path() + "  *.sac getenv: "
                        + tmp.path() + " \n", 0),
              0u)
        << out;
    EXPECT_EQ(read_file(tmp.file("wkx_lst_dir.txt")), "a.sac\n");
}

TEST_F(ListerFixture, UnwritableListingFileEndsTheProgram)
{
    make({"a.sac"});
    ScopedEnv bad("TMP", tmp.file("missing").c_str());
    Row table[2];
    EXPECT_EXIT(list_dir_unix3(2, data.path().c_str(), "*.sac", table),
                testing::ExitedWithCode(255), "");
}

TEST(ListingRead, LongNamesSkippedPathsStripped)
{
    TempDir t;
    const std::string path = t.file("listing.txt");
    const std::string long_name(LISTER_ROW, 'n');          // 260 characters: no room
    const std::string longest(LISTER_ROW - 1, 'm');        // 259: fits exactly
    ASSERT_TRUE(write_file(path, "dir/sub/a.sac\r\n" + long_name + "\n" + longest
                                     + "\n/x/" + long_name + "\nb.sac\n"));
    Row table[4];
    fflush(stdout);
    testing::internal::CaptureStdout();
    const int n = read_listing_names(path.c_str(), 4, table);
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(n, 3);
    EXPECT_STREQ(table[0], "a.sac");
    EXPECT_EQ(std::string(table[1]), longest);
    EXPECT_STREQ(table[2], "b.sac");
    EXPECT_NE(out.find(" name longer than 259 characters, skipped: " + long_name + "\n"),
              std::string::npos);
    EXPECT_EQ(read_listing_names(t.file("none").c_str(), 4, table), -1);
}

} // namespace
