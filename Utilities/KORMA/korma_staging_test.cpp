// What killed runs left in a directory that receives staging: removed
// only by a run holding the directory's lock, only when it is this user's
// staging directory.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "captured_output.h"
#include "dir_locks.h"
#include "korma_commit.h"
#include "korma_staging.h"
#include "test_temp_dir.h"

namespace {

// A stale staging directory of this user (one with a plan whose commit
// was never decided, one without), another user's, and entries of the
// staging name that are no directory of their own: a link to one, a file.
struct Leftovers {
    TempDir home;
    std::string mine = home.file(".KORMA_stage.mine01"), planned = home.file(".KORMA_stage.mine02"),
                other = home.file(".KORMA_stage.othr01"), link = home.file(".KORMA_stage.link01"),
                file = home.file(".KORMA_stage.file01"), aim = home.file("aim");

    Leftovers()
    {
        for (const std::string &d : {mine, planned, other, aim})
            mkdir(d.c_str(), 0700);
        write_file(mine + "/run.log", "x\n");
        write_file(aim + "/kept", "x\n");
        symlink(aim.c_str(), link.c_str());
        write_file(file, "x\n");
        commit_plan plan;
        plan.stages = {planned};
        write_plan(plan, planned);
    }
};

TEST(Settle, RemovesOnlyThisUsersStagingUnderTheLock)
{
    Leftovers l;
    const bool other_user = chown(l.other.c_str(), 65534, 65534) == 0;
    // Not locked: nothing is touched.
    dir_locks locks;
    std::string out = captured([&] { lock_and_settle(&locks, {}, {l.home.path()}); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(directory_entries(l.home.path()).size(), 6u);

    out = captured([&] { lock_and_settle(&locks, {l.home.path()}, {l.home.path()}); });
    EXPECT_EQ(out, " " + l.mine + " removed: left by a run that was killed\n " + l.planned
                       + " removed: left by a run that was killed\n"
                       + (other_user ? "" : " " + l.other + " removed: left by a run that was killed\n"));
    std::vector<std::string> left = {".KORMA_stage.file01", ".KORMA_stage.link01", "aim"};
    if (other_user)
        left.insert(left.begin() + 2, ".KORMA_stage.othr01");
    EXPECT_EQ(directory_entries(l.home.path()), left);
    EXPECT_EQ(read_file(l.aim + "/kept"), "x\n");
}

} // namespace
