// The commit's plan and its steps, on a commit of two directories made by
// hand as a run makes one: a commit stopped after any number of its steps
// (or of the steps undoing it, or of those completing it) ends, when its
// completion or its undoing is run again, in one of the two whole states;
// and a step never replaces a file other than the one the plan recorded.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dir_handle.h"
#include "korma_commit.h"
#include "stop_cleanup.h"
#include "test_temp_dir.h"

namespace {

// Final directories "logs" and "event", each with a staging directory,
// the commit point in "event". Earlier files: event/t1, event/t3 (removed
// by the commit), logs/l1; the run wrote event/t1, event/t2 (new) and
// logs/l1.
struct Commit {
    TempDir root;
    std::string event = root.file("event"), logs = root.file("logs");
    dir_handle home[2], stage[2];
    commit_plan plan;
    commit_dirs dirs;

    Commit()
    {
        const std::string finals[] = {logs, event};
        for (int i = 0; i < 2; i++) {
            mkdir(finals[i].c_str(), 0700);
            EXPECT_TRUE(home[i].open(finals[i].c_str()));
            EXPECT_TRUE(stage[i].make_in(home[i], ".KORMA_stage.test0"));
            commit_stage s;
            s.role = i == 0 ? kLogDir : kEventDir;
            s.name = ".KORMA_stage.test0";
            s.id = id_of(stage[i].status());
            s.home = id_of(home[i].status());
            plan.stages.push_back(s);
            dirs.home.push_back(home[i].fd());
            dirs.stage.push_back(stage[i].fd());
        }
        for (const auto &f : earlier())
            write_file(f.first, f.second);
        add(1, commit_action::replace, "t1", "new t1\n");
        add(1, commit_action::replace, "t2", "new t2\n");
        add(1, commit_action::remove, "t3", "");
        add(0, commit_action::replace, "l1", "new l1\n");
        for (int i = 0; i < 2; i++)
            EXPECT_TRUE(write_plan(plan, stage[i].fd()));
        EXPECT_TRUE(decide_forward(dirs));
    }

    std::map<std::string, std::string> earlier() const
    {
        return {{event + "/t1", "old t1\n"}, {event + "/t3", "old t3\n"}, {logs + "/l1", "old l1\n"}};
    }
    std::map<std::string, std::string> written() const
    {
        return {{event + "/t1", "new t1\n"}, {event + "/t2", "new t2\n"}, {logs + "/l1", "new l1\n"}};
    }
    std::string staged(int s, const std::string &name) const
    {
        return stage[s].path() + "/" + name;
    }
    std::string final(int s, const std::string &name) const
    {
        return home[s].path() + "/" + name;
    }

    // One entry as a run's commit makes it: the staged file written, the
    // earlier file kept under a second name.
    void add(int s, commit_action action, const std::string &name, const std::string &text)
    {
        commit_entry e;
        e.stage = s;
        e.action = action;
        e.name = name;
        if (action == commit_action::replace) {
            write_file(staged(s, name), text);
            identify_at(stage[s].fd(), name, &e.staged);
        }
        e.earlier = identify_at(home[s].fd(), name, &e.earlier_id);
        if (e.earlier) {
            EXPECT_EQ(link(final(s, name).c_str(), staged(s, kKeptPrefix + name).c_str()), 0);
            identify_at(stage[s].fd(), kKeptPrefix + name, &e.kept);
        }
        plan.entries.push_back(e);
    }

    // The files of the final directories, the staging left out.
    std::map<std::string, std::string> finals() const
    {
        std::map<std::string, std::string> files;
        for (const std::string &d : {event, logs})
            for (const std::string &name : directory_entries(d))
                if (name[0] != '.')
                    files[d + "/" + name] = read_file(d + "/" + name);
        return files;
    }

    // The plan with its first n steps only: running it stops the commit
    // after them, as a kill there would.
    commit_plan first_steps(size_t n) const
    {
        commit_plan p = plan;
        p.entries.resize(n);
        return p;
    }

    // The plan as the commit point holds it.
    commit_plan read_back() const
    {
        commit_plan p;
        const int fd = openat(stage[1].fd(), kGoName, O_RDONLY);
        EXPECT_TRUE(read_plan(fd, &p));
        close(fd);
        return p;
    }
};

// Killed after any number of its steps, a commit is completed by running
// its completion again (twice changes nothing more), and the staging then
// goes: the final files are all the run's.
TEST(Commit, CompletedFromEveryPoint)
{
    for (size_t k = 0; k <= 4; k++) {
        SCOPED_TRACE(k);
        Commit c;
        commit_failure failed;
        ASSERT_TRUE(roll_forward(c.first_steps(k), c.dirs, &failed, nullptr)) << failed.name;
        const commit_plan read = c.read_back();
        ASSERT_EQ(commit_decision(c.dirs), commit_state::forward);
        std::vector<commit_failure> newer;
        for (int again = 0; again < 2; again++)
            ASSERT_TRUE(roll_forward(read, c.dirs, &failed, &newer)) << failed.name;
        EXPECT_TRUE(newer.empty());
        EXPECT_EQ(c.finals(), c.written());
        remove_staging(read, c.dirs);
        EXPECT_EQ(directory_entries(c.event), (std::vector<std::string>{"t1", "t2"}));
        EXPECT_EQ(directory_entries(c.logs), std::vector<std::string>{"l1"});
    }
}

// Undone after any number of its steps, and the undoing itself stopped
// after any number of its own: every earlier file is back, byte for byte
// and as the same file, and a file the run added is gone.
TEST(Commit, UndoneFromEveryPoint)
{
    for (size_t k = 0; k <= 4; k++) {
        for (size_t j = 0; j <= 4; j++) {
            SCOPED_TRACE(std::to_string(k) + " steps made, " + std::to_string(j) + " undone");
            Commit c;
            struct stat was;
            ASSERT_EQ(stat((c.event + "/t1").c_str(), &was), 0);
            commit_failure failed;
            ASSERT_TRUE(roll_forward(c.first_steps(k), c.dirs, &failed, nullptr));
            ASSERT_TRUE(decide_undo(c.dirs));
            EXPECT_EQ(commit_decision(c.dirs), commit_state::undo);
            ASSERT_TRUE(roll_back(c.first_steps(j), c.dirs, &failed)) << failed.name;
            ASSERT_TRUE(roll_back(c.plan, c.dirs, &failed)) << failed.name;
            ASSERT_TRUE(roll_back(c.plan, c.dirs, &failed)) << failed.name;
            EXPECT_EQ(c.finals(), c.earlier());
            struct stat now;
            ASSERT_EQ(stat((c.event + "/t1").c_str(), &now), 0);
            EXPECT_EQ(now.st_ino, was.st_ino);
        }
    }
}

// A staged file taken away before its step (another run's sweep) is never
// read as "not written": the completion stops there, naming the final
// file, and the commit is undone. A staging directory gone once all its
// steps were made does not stop the completion.
TEST(Commit, AStagedFileTakenAwayStopsTheCompletion)
{
    {
        Commit c;
        ASSERT_EQ(unlink(c.staged(1, "t2").c_str()), 0);
        commit_failure failed;
        EXPECT_FALSE(roll_forward(c.plan, c.dirs, &failed, nullptr));
        EXPECT_EQ(failed.stage, 1);
        EXPECT_EQ(failed.name, "t2");
        EXPECT_EQ(failed.error, ENOENT);
        ASSERT_TRUE(roll_back(c.plan, c.dirs, &failed)) << failed.name;
        EXPECT_EQ(c.finals(), c.earlier());
    }
    {
        Commit c;
        commit_failure failed;
        commit_plan logs_only = c.plan;
        logs_only.entries = {c.plan.entries[3]};
        ASSERT_TRUE(roll_forward(logs_only, c.dirs, &failed, nullptr));
        remove_tree_at(c.home[0].fd(), ".KORMA_stage.test0", c.stage[0].fd());
        commit_dirs gone = c.dirs;
        gone.stage[0] = -1;
        ASSERT_TRUE(roll_forward(c.plan, gone, &failed, nullptr)) << failed.name;
        EXPECT_EQ(c.finals(), c.written());
    }
}

// A file another run put at a final name after the plan was made (a run
// that could not lock the directory) stands: completing the commit
// neither replaces nor removes it, and says which; undoing it leaves it
// too.
TEST(Commit, ANewerFileStands)
{
    for (const bool undo : {false, true}) {
        SCOPED_TRACE(undo ? "undone" : "completed");
        Commit c;
        const std::string t1 = c.final(1, "t1"), t3 = c.final(1, "t3");
        ASSERT_EQ(unlink(t1.c_str()), 0);
        ASSERT_TRUE(write_file(t1, "newer t1\n"));
        ASSERT_EQ(unlink(t3.c_str()), 0);
        ASSERT_TRUE(write_file(t3, "newer t3\n"));
        commit_failure failed;
        std::vector<commit_failure> newer;
        if (undo) {
            ASSERT_TRUE(decide_undo(c.dirs));
            ASSERT_TRUE(roll_back(c.plan, c.dirs, &failed)) << failed.name;
        } else {
            ASSERT_TRUE(roll_forward(c.plan, c.dirs, &failed, &newer)) << failed.name;
            ASSERT_EQ(newer.size(), 2u);
            EXPECT_EQ(newer[0].name, "t1");
            EXPECT_EQ(newer[1].name, "t3");
            EXPECT_EQ(read_file(c.final(1, "t2")), "new t2\n");
            EXPECT_EQ(read_file(c.final(0, "l1")), "new l1\n");
        }
        EXPECT_EQ(read_file(t1), "newer t1\n");
        EXPECT_EQ(read_file(t3), "newer t3\n");
    }
}

// The plan reads back as written, whatever bytes its names hold; one cut
// anywhere, or anything but a plan, is not read. Without commit.go or
// commit.undo the commit is not decided.
TEST(Commit, PlanReadsBackWholeOrNotAtAll)
{
    Commit c;
    commit_plan odd = c.plan;
    odd.stages[0].name = ".KORMA_stage.a\nb \x01";
    odd.entries[0].name = "t\x80\x01";
    dir_handle scratch;
    ASSERT_TRUE(scratch.make_in(c.home[0], "scratch"));
    ASSERT_TRUE(write_plan(odd, scratch.fd()));
    const std::string path = scratch.path() + "/" + kPlanName;
    const auto read_at = [&](commit_plan *p) {
        const int fd = open(path.c_str(), O_RDONLY);
        const bool ok = fd >= 0 && read_plan(fd, p);
        if (fd >= 0)
            close(fd);
        return ok;
    };
    commit_plan read;
    ASSERT_TRUE(read_at(&read));
    ASSERT_EQ(read.stages.size(), odd.stages.size());
    for (size_t i = 0; i < read.stages.size(); i++) {
        const commit_stage &a = read.stages[i], &b = odd.stages[i];
        EXPECT_TRUE(a.role == b.role && a.name == b.name && a.id == b.id && a.home == b.home) << i;
    }
    ASSERT_EQ(read.entries.size(), odd.entries.size());
    for (size_t i = 0; i < read.entries.size(); i++) {
        const commit_entry &a = read.entries[i], &b = odd.entries[i];
        EXPECT_TRUE(a.stage == b.stage && a.action == b.action && a.name == b.name
                    && a.staged == b.staged && a.earlier == b.earlier
                    && a.earlier_id == b.earlier_id && a.kept == b.kept)
            << i;
    }
    const std::string text = read_file(path);
    for (size_t n = 0; n < text.size(); n++) {
        ASSERT_TRUE(write_file(path, text.substr(0, n)));
        EXPECT_FALSE(read_at(&read)) << n;
    }
    ASSERT_TRUE(write_file(path, text + "x"));
    EXPECT_FALSE(read_at(&read));
    // Names that are more than one entry of a directory are no plan's.
    for (const char *name : {"../t1", "a/b", "..", ""}) {
        commit_plan bad = c.plan;
        bad.entries[0].name = name;
        ASSERT_EQ(unlinkat(scratch.fd(), kPlanName, 0), 0);
        ASSERT_TRUE(write_plan(bad, scratch.fd()));
        EXPECT_FALSE(read_at(&read)) << name;
    }

    ASSERT_EQ(renameat(c.stage[1].fd(), kGoName, c.stage[1].fd(), kPlanName), 0);
    EXPECT_EQ(commit_decision(c.dirs), commit_state::undecided);
}

} // namespace
