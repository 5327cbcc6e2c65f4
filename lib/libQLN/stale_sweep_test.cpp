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
// a link of that name, and other names stay. Without the lock (a file
// system that refuses it) nothing goes.
TEST(StaleSweep, DirectoriesGoOnlyUnderTheDirectorysLock)
{
    TempDir dir;
    make_scratch(dir, {"run.AbC123", "run.Keep01", "run.Their1", "run.Short", "other.AbC123"});
    ASSERT_TRUE(write_file(dir.file("run.File01"), "x"));
    ASSERT_EQ(symlink(dir.file("run.AbC123").c_str(), dir.file("run.Link01").c_str()), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dir.file("run.Their1").c_str(), 65534, 65534), 0);
    }
    stale_entries what;
    what.dir = dir.path();
    what.prefix = "run.";
    what.directories = true;
    const auto keep_one = [](const std::string &path) {
        return path.compare(path.size() - 6, 6, "Keep01") != 0;
    };

    dir_locks none;
    what.locks = &none;
    EXPECT_TRUE(sweep_stale(what, keep_one).empty());
    EXPECT_TRUE(file_exists(dir.file("run.AbC123/sub/f")));

    dir_locks locks;
    const char *dirs[] = {dir.path().c_str()};
    ASSERT_TRUE(locks.take(dirs, 1));
    ASSERT_TRUE(locks.holds(dir.path().c_str()));
    what.locks = &locks;
    std::vector<std::string> gone = {"run.AbC123"};
    if (geteuid() != 0)
        gone.push_back("run.Their1");
    std::vector<std::string> removed = sweep_stale(what, keep_one);
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, gone);
    EXPECT_FALSE(file_exists(dir.file("run.AbC123")));
    for (const char *n : {"run.Keep01", "run.Short", "other.AbC123", "run.File01"})
        EXPECT_TRUE(file_exists(dir.file(n))) << n;
    struct stat st;
    EXPECT_EQ(lstat(dir.file("run.Link01").c_str(), &st), 0);
    if (geteuid() == 0) {
        EXPECT_TRUE(file_exists(dir.file("run.Their1/sub/f")));
    }
    locks.release();
    EXPECT_FALSE(locks.holds(dir.path().c_str()));
}

// Without a directory lock, an entry whose own lock a live run holds
// stays; a free one goes.
TEST(StaleSweep, AnEntryHeldByALiveRunStays)
{
    TempDir dir;
    make_scratch(dir, {"stage.Live01", "stage.Dead01"});
    const int live = open(dir.file("stage.Live01").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(live, LOCK_EX), 0);
    stale_entries what;
    what.dir = dir.path();
    what.prefix = "stage.";
    what.directories = true;
    EXPECT_EQ(sweep_stale(what), std::vector<std::string>{"stage.Dead01"});
    EXPECT_TRUE(file_exists(dir.file("stage.Live01/sub/f")));
    close(live);
}

} // namespace
