// The one sweep of what killed runs left: a directory's entries of a given
// prefix and kind, this user's only, removed only when no live run can
// hold them (the caller's directory lock, or the entry's own free lock).
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dir_locks.h"
#include "stale_sweep.h"
#include "registered_names.h"
#include "test_temp_dir.h"

namespace {

// Scratch directories, each holding a file two levels down.
void make_scratch(const TempDir &dir, const std::vector<std::string> &names)
{
    for (const std::string &n : names) {
        ASSERT_EQ(mkdir(dir.file(n).c_str(), 0700), 0);
        ASSERT_EQ(mkdir(dir.file(n + "/sub").c_str(), 0700), 0);
        ASSERT_TRUE(write_file(dir.file(n + "/sub/f"), "x"));
    }
}

// Under the directory's lock: this user's directories of the prefix go
// (one the caller looks into and keeps stays); another user's, a file or
// a link of that name, a name that make_registered did not make, and other
// names stay. Without the lock (a file system that refuses it) nothing
// goes.
TEST(StaleSweep, DirectoriesGoOnlyUnderTheDirectorysLock)
{
    TempDir dir;
    const std::string dead = registered("run.", "AbC12"), keep = registered("run.", "Keep0"),
                      theirs = registered("run.", "Their"), file = registered("run.", "File0"),
                      link = registered("run.", "Link0"), other = registered("other.", "AbC12");
    std::string unmade = dead;
    unmade.back() = unmade.back() == 'x' ? 'y' : 'x';
    make_scratch(dir, {dead, keep, theirs, unmade, "run.Short", other});
    ASSERT_TRUE(write_file(dir.file(file), "x"));
    ASSERT_EQ(symlink(dir.file(dead).c_str(), dir.file(link).c_str()), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dir.file(theirs).c_str(), 65534, 65534), 0);
    }
    stale_entries what;
    what.dir = dir.path();
    what.prefix = "run.";
    what.directories = true;
    const auto keep_one = [&](int, const std::string &name) { return name != keep; };

    dir_locks none;
    what.locks = &none;
    EXPECT_TRUE(sweep_stale(what, keep_one).empty());
    EXPECT_TRUE(file_exists(dir.file(dead + "/sub/f")));

    dir_locks locks;
    const char *dirs[] = {dir.path().c_str()};
    ASSERT_TRUE(locks.take(dirs, 1));
    ASSERT_TRUE(locks.holds(dir.path().c_str()));
    what.locks = &locks;
    std::vector<std::string> gone = {dead};
    if (geteuid() != 0)
        gone.push_back(theirs);
    std::sort(gone.begin(), gone.end());
    std::vector<std::string> removed = sweep_stale(what, keep_one);
    EXPECT_EQ(removed, gone);
    EXPECT_FALSE(file_exists(dir.file(dead)));
    for (const std::string &n : {keep, unmade, std::string("run.Short"), other, file})
        EXPECT_TRUE(file_exists(dir.file(n))) << n;
    struct stat st;
    EXPECT_EQ(lstat(dir.file(link).c_str(), &st), 0);
    if (geteuid() == 0) {
        EXPECT_TRUE(file_exists(dir.file(theirs + "/sub/f")));
    }
    locks.release();
    EXPECT_FALSE(locks.holds(dir.path().c_str()));
}

// Without a directory lock, an entry whose own lock a live run holds
// stays; a free one goes.
TEST(StaleSweep, AnEntryHeldByALiveRunStays)
{
    TempDir dir;
    const std::string live = registered("stage.", "Live0"), dead = registered("stage.", "Dead0");
    make_scratch(dir, {live, dead});
    const int fd = open(dir.file(live).c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    stale_entries what;
    what.dir = dir.path();
    what.prefix = "stage.";
    what.directories = true;
    EXPECT_EQ(sweep_stale(what), std::vector<std::string>{dead});
    EXPECT_TRUE(file_exists(dir.file(live + "/sub/f")));
    close(fd);
}

} // namespace
