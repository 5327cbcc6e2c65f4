#include <gtest/gtest.h>

#include <cstring>
#include <sys/resource.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "libQLN.h"
#include "captured_output.h"
#include "exit_output.h"
#include "registered_names.h"
#include "test_temp_dir.h"

namespace {

typedef char Row[QLN_PATH];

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
             std::string *out = nullptr, int rows = 16)
    {
        std::vector<Row> table(static_cast<size_t>(rows));
        for (Row &r : table) {
            memset(r, '#', QLN_PATH - 1);
            r[QLN_PATH - 1] = '\0';
        }
        int n = 0;
        const std::string printed =
            captured([&] { n = list_dir_unix3(max, dir, select, table.data()); });
        if (out != nullptr)
            *out = printed;
        got.assign(table.begin(), table.end());
        return n;
    }
    // The rows of a listing of *.sac in data and the listing file, for
    // `names` listed in order.
    void expect_listed(const std::vector<std::string> &names, std::string *out)
    {
        std::vector<std::string> got;
        EXPECT_EQ(list(16, data.path().c_str(), "*.sac", got, out), static_cast<int>(names.size()));
        std::string listing;
        for (size_t i = 0; i < names.size(); i++) {
            EXPECT_EQ(got[i], names[i]) << i;
            listing += names[i] + "\n";
        }
        EXPECT_EQ(got[names.size()], std::string(QLN_PATH - 1, '#'));
        EXPECT_EQ(read_file(tmp.file("wkx_lst_dir.txt")), listing);
    }
};

const std::string untouched(QLN_PATH - 1, '#');

TEST_F(ListerFixture, MatchingNamesSortedThroughListingFile)
{
    make({"b.sac", "a.sac", "c.txt", ".hidden.sac", "noext", "d.sac"});
    std::string out;
    expect_listed({"a.sac", "b.sac", "d.sac"}, &out);
    EXPECT_NE(out.find("**cmd:  ls -1 -d " + data.path() + "/*.sac > " + tmp.path()
                       + "/wkx_lst_dir.txt \n"),
              std::string::npos);
    EXPECT_NE(out.find("a.sac \nb.sac \nd.sac \n number of files: 3 for *.sac\n"),
              std::string::npos)
        << out;
}

// Only regular files whose names the listing file carries whole are listed:
// a directory, a FIFO (which would block its reader) and names holding
// white space or control characters are left out with one message each.
TEST_F(ListerFixture, EntriesThatAreNotReadableTraceFilesAreLeftOut)
{
    make({"a.sac", "my file.sac", "tab\tx.sac", "nl\nx.sac", "z.sac"});
    ASSERT_EQ(mkdir(data.file("d.sac").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(data.file("f.sac").c_str(), 0600), 0);
    ASSERT_EQ(symlink(data.file("z.sac").c_str(), data.file("l.sac").c_str()), 0);
    std::string out;
    expect_listed({"a.sac", "l.sac", "z.sac"}, &out);
    for (const char *line : {" d.sac: not a regular file, left out\n",
                             " f.sac: not a regular file, left out\n",
                             " \"my?file.sac\": name holds white space or a control character",
                             " \"tab?x.sac\": name holds", " \"nl?x.sac\": name holds"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    // Matching names read once are checked the same way.
    const std::vector<std::string> entries =
        dir_entries(data.path().c_str(), nullptr, LISTING_NAMES);
    Row table[16];
    const std::string again = captured(
        [&] { EXPECT_EQ(list_dir_entries(16, data.path().c_str(), entries, "*.sac", table), 3); });
    EXPECT_NE(again.find(" f.sac: not a regular file, left out\n"), std::string::npos);
    // The same test without a word: what a check ahead of the listing uses.
    const std::string quiet = captured([&] {
        for (const char *name : {"d.sac", "f.sac", "my file.sac", "nl\nx.sac"})
            EXPECT_EQ(listable_entry(data.path().c_str(), name, 0), 0) << name;
        EXPECT_EQ(listable_entry(data.path().c_str(), "l.sac", 0), 1);
    });
    EXPECT_EQ(quiet, "");
}

// A link planted at the listing name is replaced, never written through;
// the listing leaves no file of its own behind.
TEST_F(ListerFixture, ListingFileIsNeverWrittenThroughALink)
{
    make({"a.sac"});
    TempDir elsewhere;
    const std::string victim = elsewhere.file("victim");
    ASSERT_TRUE(write_file(victim, "precious\n"));
    ASSERT_EQ(symlink(victim.c_str(), tmp.file("wkx_lst_dir.txt").c_str()), 0);
    std::vector<std::string> got;
    EXPECT_EQ(list(16, data.path().c_str(), "*.sac", got), 1);
    EXPECT_EQ(read_file(victim), "precious\n");
    struct stat st;
    ASSERT_EQ(lstat(tmp.file("wkx_lst_dir.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_file(tmp.file("wkx_lst_dir.txt")), "a.sac\n");
    const std::vector<std::string> left = dir_entries(tmp.path().c_str(), nullptr, LISTING_NAMES);
    EXPECT_EQ(left, std::vector<std::string>{"wkx_lst_dir.txt"});
}

// A name the run cannot replace (here a directory; in a shared /tmp,
// another user's file): the listing is read from the run's own file, which
// stands where a line says until the run ends, and the name is never
// opened.
TEST_F(ListerFixture, AListingNameThatCannotBeReplacedLeavesTheRunsOwnFile)
{
    make({"a.sac", "b.sac"});
    ASSERT_EQ(mkdir(tmp.file("wkx_lst_dir.txt").c_str(), 0700), 0);
    std::vector<std::string> got;
    std::string out;
    EXPECT_EQ(list(16, data.path().c_str(), "*.sac", got, &out), 2);
    EXPECT_EQ(got[1], "b.sac");
    std::string own;
    for (const std::string &n : directory_entries(tmp.path()))
        if (n != "wkx_lst_dir.txt")
            own = n;
    ASSERT_EQ(own.size(), strlen(".wkx_lst_dir.txt.XXXXXX"));
    EXPECT_EQ(own.compare(0, 17, ".wkx_lst_dir.txt."), 0) << own;
    EXPECT_EQ(read_file(tmp.file(own)), "a.sac\nb.sac\n");
    EXPECT_NE(out.find("the listing is in " + tmp.file(own)), std::string::npos) << out;
    unlink(tmp.file(own).c_str());

    // A run that ends, normally or by a give-up, takes its file with it.
    for (const int status : {0, 255}) {
        fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            program_start();
            std::vector<std::string> rows;
            list(16, data.path().c_str(), "*.sac", rows);
            exit(status);
        }
        int wstatus = 0;
        ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
        EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == status) << wstatus;
        EXPECT_EQ(directory_entries(tmp.path()), std::vector<std::string>{"wkx_lst_dir.txt"});
    }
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
    // What a full table left out, counted as the listing counts.
    EXPECT_EQ(list_dir_left_out(max, max, data.path().c_str(), "*.sac"), 5);
    EXPECT_EQ(list_dir_left_out(max - 1, max, data.path().c_str(), "*.sac"), 0);
}

// In the directory it is written in, the listing file and the fresh files
// made for it (a run's private name beside it, or its name, a dot, six
// characters) are never listed, not even by a pattern for hidden names;
// names that only look alike, or the same names elsewhere, are.
TEST_F(ListerFixture, TheListingFileIsNeverListed)
{
    const std::string listing = data.file("wkx_lst_dir.txt");
    // A run's private listing, and a name of its form that no run made.
    const std::string own = registered(".wkx_lst_dir.txt.", "a1B2c");
    std::string unmade = own;
    unmade.back() = unmade.back() == 'x' ? 'y' : 'x';
    const struct {
        std::string name;
        int own;
    } cases[] = {{"wkx_lst_dir.txt", 1},        {"wkx_lst_dir.txt.a1B2c3", 1},
                 {"wkx_lst_dir.txt.a1B2c", 0},  {"wkx_lst_dir.txt.a1B2c3d", 0},
                 {"wkx_lst_dir.txtXa1B2c3", 0}, {"xwkx_lst_dir.txt", 0},
                 {"wkx_lst_dir.tx", 0},         {own, 1},
                 {unmade, 0},                   {".wkx_lst_dir.txt.a1B2c", 0},
                 {".wkx_lst_dir.txt.a1-2c3", 0}};
    for (const auto &c : cases) {
        const char *name = c.name.c_str();
        EXPECT_EQ(own_listing_entry(data.path().c_str(), name, listing.c_str()), c.own) << name;
        EXPECT_EQ(own_listing_entry(tmp.path().c_str(), name, listing.c_str()), 0) << name;
        EXPECT_EQ(own_listing_entry(data.path().c_str(), name, nullptr), 0) << name;
    }
    // TMP naming the listed directory: only the traces come back.
    make({"a.sac", "wkx_lst_dir.txt.a1B2c3", "wkx_lst_dir.txt",
          registered(".wkx_lst_dir.txt.", "x1Y2z"), ".a.sac"});
    ScopedEnv here{"TMP", data.path().c_str()};
    std::vector<std::string> got;
    EXPECT_EQ(list(16, data.path().c_str(), "*", got), 1);
    EXPECT_EQ(got[0], "a.sac");
    EXPECT_EQ(count_listable(data.path().c_str(), "*", listing.c_str()), 1);
    EXPECT_EQ(list(16, data.path().c_str(), ".*", got), 1);
    EXPECT_EQ(got[0], ".a.sac");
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
                memset(r, '#', QLN_PATH - 1);
                r[QLN_PATH - 1] = '\0';
            }
            EXPECT_EQ(captured([&] {
                          EXPECT_EQ(list_dir_entries(max, data.path().c_str(), entries, select,
                                                     table.data()),
                                    n);
                      }),
                      listed_out);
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
        EXPECT_EQ(list(16, data.path().c_str(), v.c_str(), got, &out), -1) << v;
        EXPECT_EQ(got[0], untouched) << v;
        EXPECT_NE(out.find(" listing refused: "), std::string::npos) << v;
        EXPECT_EQ(out.find("**cmd:"), std::string::npos) << v;
        const std::string dir = data.path() + "/" + v;
        EXPECT_EQ(list(16, dir.c_str(), "*.sac", got), -1) << v;
        EXPECT_FALSE(file_exists(X)) << v;
        // The check alone says the same, without listing.
        const std::string said =
            captured([&] { EXPECT_EQ(listing_allowed(data.path().c_str(), v.c_str()), 0) << v; });
        EXPECT_EQ(said.rfind(" listing refused: ", 0), 0u) << v;
    }
    EXPECT_EQ(listing_allowed(data.path().c_str(), "*.sac"), 1);
    // The listing-file path is checked too.
    ScopedEnv bad("TMP", (tmp.path() + ";touch " + X).c_str());
    std::vector<std::string> got;
    EXPECT_EQ(list(16, data.path().c_str(), "*.sac", got), -1);
    captured([&] { EXPECT_EQ(listing_allowed(data.path().c_str(), "*.sac"), 0); });
    EXPECT_FALSE(file_exists(X));
}

// An empty TMP counts as unset: the working directory, never the root.
TEST_F(ListerFixture, ListingFileInWorkingDirectoryWithoutTmp)
{
    make({"a.sac"});
    for (const char *value : {static_cast<const char *>(nullptr), ""}) {
        ScopedEnv unset("TMP", value);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(tmp.path().c_str()), 0);
        std::vector<std::string> got;
        const int n = list(16, data.path().c_str(), "*.sac", got);
        ASSERT_EQ(chdir(cwd), 0);
        EXPECT_EQ(n, 1);
        EXPECT_EQ(read_file(tmp.file("wkx_lst_dir.txt")), "a.sac\n");
        remove(tmp.file("wkx_lst_dir.txt").c_str());
    }
}

// A directory that cannot be read for want of a descriptor is no empty
// one: the run ends, saying why.
TEST_F(ListerFixture, ADirectoryThatCannotBeReadEndsTheProgram)
{
    make({"a.sac"});
    EXPECT_EXIT(
        {
            if (freopen(tmp.file("out.txt").c_str(), "w", stdout) == nullptr)
                _exit(3);
            Row table[2];
            int spare = -1;
            while (true) {
                const int fd = dup(STDERR_FILENO);
                if (fd < 0)
                    break;
                spare = fd;
            }
            // One descriptor for the listing file, none for the directory.
            close(spare);
            // Out of descriptors, the give-up ends the child at once, not
            // through the test framework's own clean-up.
            qln_set_fatal_hook([] { _exit(255); });
            list_dir_unix3(2, data.path().c_str(), "*.sac", table);
        },
        testing::ExitedWithCode(255), "");
    const std::string out = read_file(tmp.file("out.txt"));
    EXPECT_NE(out.find(" pb to open directory " + data.path() + ": Too many open files\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("number of files"), std::string::npos) << out;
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
    const std::string long_name(QLN_PATH, 'n');          // 260 characters: no room
    const std::string longest(QLN_PATH - 1, 'm');        // 259: fits exactly
    ASSERT_TRUE(write_file(path, "dir/sub/a.sac\r\n" + long_name + "\n" + longest
                                     + "\n/x/" + long_name + "\nb.sac\n"));
    Row table[4];
    int n = 0;
    const std::string out = captured([&] { n = read_listing_names(path.c_str(), 4, table); });
    EXPECT_EQ(n, 3);
    EXPECT_STREQ(table[0], "a.sac");
    EXPECT_EQ(std::string(table[1]), longest);
    EXPECT_STREQ(table[2], "b.sac");
    EXPECT_NE(out.find(" name longer than 259 characters, skipped: " + long_name + "\n"),
              std::string::npos);
    EXPECT_EQ(read_listing_names(t.file("none").c_str(), 4, table), -1);
}

// A listing file whose write fails (a file-size limit below its size)
// ends the run after one message that says so, with the system's reason:
// never a " pb to open" of a file that was made.
TEST_F(ListerFixture, AListingThatCannotBeWrittenIsSaidOnce)
{
    std::vector<std::string> names;
    for (int i = 0; i < 120; i++)
        names.push_back(std::string(60, 'a') + std::to_string(1000 + i) + ".sac");
    make(names);
    const std::string out = output_of_exit(data.file("out.txt"), [&] {
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        Row rows[4];
        list_dir_unix3(4, data.path().c_str(), "*.sac", rows);
    });
    EXPECT_NE(out.find(" pb to write " + tmp.file("wkx_lst_dir.txt") + ": File too large\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find(" pb to open"), std::string::npos) << out;
    EXPECT_EQ(directory_entries(tmp.path()), std::vector<std::string>{});
}

} // namespace
