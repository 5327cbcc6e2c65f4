// What killed runs left in the directories that receive the event's
// tables and logs, settled by the next run: removed only under the
// directory's lock and only when it is this user's staging; an
// interrupted commit acted on only when its plan is the run's own, in its
// own directories, naming its own files; anything else named once, with
// how to remove it, and left as it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "captured_output.h"
#include "dir_locks.h"
#include "korma_commit.h"
#include "korma_settle.h"
#include "registered_names.h"
#include "test_temp_dir.h"

namespace {

const std::string kStage = registered(".KORMA_stage.", "Test0");

// An event directory and a log directory under `top` in root, with an
// interrupted commit: earlier event/Mm_R_result.txt (replaced),
// event/ALLPARAM.LOG (removed) and logs/run.log (replaced); the run wrote
// Mm_R_result.txt, Mm_L_result.txt (new) and run.log. The commit point
// is the event directory's staging.
struct Tree {
    TempDir root;
    std::string top = root.file("top"), outside = root.file("outside");

    std::string event() const { return top + "/event"; }
    std::string logs() const { return top + "/logs"; }
    std::string stage(const std::string &dir) const { return dir + "/" + kStage; }

    Tree()
    {
        for (const std::string &d : {top, event(), logs(), outside})
            mkdir(d.c_str(), 0700);
        write_file(outside + "/kept", "outside\n");
        for (const auto &f : earlier())
            write_file(f.first, f.second);
    }

    std::map<std::string, std::string> earlier() const
    {
        return {{event() + "/Mm_R_result.txt", "old R\n"},
                {event() + "/ALLPARAM.LOG", "old A\n"},
                {logs() + "/run.log", "old log\n"}};
    }
    std::map<std::string, std::string> written() const
    {
        return {{event() + "/Mm_R_result.txt", "new R\n"},
                {event() + "/Mm_L_result.txt", "new L\n"},
                {logs() + "/run.log", "new log\n"}};
    }

    // The homes as a run of this tree opens them.
    std::vector<korma_home> homes() const
    {
        std::vector<korma_home> h(2);
        EXPECT_TRUE(h[0].dir.open(logs().c_str()));
        h[0].role = kLogDir;
        EXPECT_TRUE(h[1].dir.open(event().c_str()));
        h[1].role = kEventDir;
        return h;
    }

    // Makes the interrupted commit; decided unless told otherwise.
    // tamper changes the plan before it is written.
    commit_plan make_commit(bool decided = true,
                            const std::function<void(commit_plan *)> &tamper = nullptr) const
    {
        std::vector<korma_home> h = homes();
        dir_handle stages[2];
        commit_plan plan;
        commit_dirs dirs;
        for (int i = 0; i < 2; i++) {
            EXPECT_TRUE(stages[i].make_in(h[i].dir, kStage.c_str()));
            plan.stages.push_back({h[i].role, kStage, id_of(stages[i].status()),
                                   id_of(h[i].dir.status())});
            dirs.home.push_back(h[i].dir.fd());
            dirs.stage.push_back(stages[i].fd());
        }
        const auto add = [&](int s, commit_action a, const std::string &name,
                             const std::string &text) {
            commit_entry e;
            e.stage = s;
            e.action = a;
            e.name = name;
            const std::string staged = stages[s].path() + "/" + name,
                              final = h[s].dir.path() + "/" + name;
            if (a == commit_action::replace) {
                write_file(staged, text);
                identify_at(stages[s].fd(), name, &e.staged);
            }
            e.earlier = identify_at(h[s].dir.fd(), name, &e.earlier_id);
            if (e.earlier) {
                EXPECT_EQ(link(final.c_str(), (stages[s].path() + "/" + kKeptPrefix + name).c_str()),
                          0);
                identify_at(stages[s].fd(), kKeptPrefix + name, &e.kept);
            }
            plan.entries.push_back(e);
        };
        add(1, commit_action::replace, "Mm_R_result.txt", "new R\n");
        add(1, commit_action::replace, "Mm_L_result.txt", "new L\n");
        add(1, commit_action::remove, "ALLPARAM.LOG", "");
        add(0, commit_action::replace, "run.log", "new log\n");
        if (tamper)
            tamper(&plan);
        for (int i = 0; i < 2; i++)
            EXPECT_TRUE(write_plan(plan, stages[i].fd()));
        if (decided) {
            EXPECT_TRUE(decide_forward(dirs));
        }
        return plan;
    }

    // What a run of this tree's event settles, with what it says.
    std::string settle() const
    {
        const std::vector<korma_home> h = homes();
        dir_locks locks;
        return captured([&] { lock_and_settle(&locks, {event(), logs()}, h); });
    }

    // The files of the two homes, the staging left out.
    std::map<std::string, std::string> finals() const
    {
        std::map<std::string, std::string> files;
        for (const std::string &d : {event(), logs()})
            for (const std::string &name : directory_entries(d))
                if (name[0] != '.')
                    files[d + "/" + name] = read_file(d + "/" + name);
        return files;
    }
    bool staged_left() const
    {
        return file_exists(stage(event())) || file_exists(stage(logs()));
    }
};

// Staging directories of this user without a plan are removed under the
// lock; another user's, and entries of a staging name that are no
// directory of their own (a link to one, a file), stay; without the lock
// nothing is touched.
TEST(Settle, RemovesOnlyThisUsersStagingUnderTheLock)
{
    Tree t;
    const std::string mine = t.event() + "/" + registered(".KORMA_stage.", "mine0"),
                      other = t.event() + "/" + registered(".KORMA_stage.", "othr0"),
                      link = t.event() + "/" + registered(".KORMA_stage.", "link0"),
                      file = t.event() + "/.KORMA_stage.file01";
    for (const std::string &d : {mine, other})
        mkdir(d.c_str(), 0700);
    write_file(mine + "/run.log", "x\n");
    symlink(t.outside.c_str(), link.c_str());
    write_file(file, "x\n");
    const bool other_user = geteuid() == 0 && chown(other.c_str(), 65534, 65534) == 0;
    const std::vector<korma_home> h = t.homes();
    dir_locks none;
    EXPECT_EQ(captured([&] { lock_and_settle(&none, {}, h); }), "");
    EXPECT_TRUE(file_exists(mine));

    const std::string out = t.settle();
    EXPECT_NE(out.find(" " + mine + " removed: left by a run that was killed\n"), std::string::npos)
        << out;
    EXPECT_FALSE(file_exists(mine));
    EXPECT_EQ(file_exists(other), other_user);
    struct stat st;
    EXPECT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(file_exists(file));
    EXPECT_EQ(read_file(t.outside + "/kept"), "outside\n");
}

// A decided commit is completed, an undecided one's staging removed, each
// saying so; the same tree moved elsewhere (its files the same) settles
// the same way in its new place.
TEST(Settle, DecidedCompletedUndecidedRemovedAlsoInAMovedTree)
{
    for (const bool moved : {false, true}) {
        for (const bool decided : {true, false}) {
            SCOPED_TRACE(std::string(moved ? "moved " : "") + (decided ? "decided" : "undecided"));
            Tree t;
            t.make_commit(decided);
            if (moved) {
                const std::string to = t.root.file("moved");
                ASSERT_EQ(rename(t.top.c_str(), to.c_str()), 0);
                t.top = to;
            }
            const std::string out = t.settle();
            EXPECT_NE(out.find(decided ? " commit of a killed run completed" : " removed: left by"),
                      std::string::npos)
                << out;
            EXPECT_EQ(t.finals(), decided ? t.written() : t.earlier());
            EXPECT_FALSE(t.staged_left());
        }
    }
}

// A plan that is not the run's own is never acted on: the tables stay as
// they are, nothing outside changes, and the run names the staging once,
// with the reason and how to remove it.
TEST(Settle, APlanThatIsNotTheRunsOwnIsNamedAndLeft)
{
    const struct {
        const char *what;
        std::function<void(commit_plan *)> tamper;
        const char *why;
    } cases[] = {
        {"a file KORMA does not write",
         [](commit_plan *p) { p->entries[0].name = "kept"; },
         "its plan names a file that KORMA does not write there: kept"},
        {"a log name in the event directory",
         [](commit_plan *p) { p->entries[0].name = "run.log"; },
         "its plan names a file that KORMA does not write there: run.log"},
        {"a staging directory of another name",
         [](commit_plan *p) { p->stages[0].name = "outside"; },
         "its plan names a directory that is not one of this run's"},
        {"a role this run has not",
         [](commit_plan *p) { p->stages[0].role = kEventDir | kLogDir; },
         "its plan names a directory that is not one of this run's"},
        {"a name that is no entry",
         [](commit_plan *p) { p->entries[0].name = "../outside/kept"; },
         "its plan cannot be read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        t.make_commit(true, c.tamper);
        const std::string out = t.settle();
        // A plan that reads names its directories at once; one that does
        // not is named in each.
        const std::string head = ": an interrupted commit is left as it is: " + std::string(c.why)
                                 + "; remove it with: rm -r -- ";
        const std::string logs = t.stage(t.logs()), event = t.stage(t.event());
        const std::string said =
            std::string(c.why) == "its plan cannot be read"
                ? " " + logs + head + logs + "\n " + event + head + event + "\n"
                : " " + logs + head + logs + " " + event + "\n";
        EXPECT_EQ(out, said);
        EXPECT_EQ(t.finals(), t.earlier());
        EXPECT_TRUE(t.staged_left());
        EXPECT_EQ(directory_entries(t.outside), std::vector<std::string>{"kept"});
    }
}

// A plan that is a link, or another user's, is not read at all.
TEST(Settle, APlanThatIsALinkIsNotFollowed)
{
    Tree t;
    t.make_commit();
    const std::string go = t.stage(t.event()) + "/commit.go", aside = t.outside + "/plan";
    ASSERT_EQ(rename(go.c_str(), aside.c_str()), 0);
    ASSERT_EQ(symlink(aside.c_str(), go.c_str()), 0);
    const std::string out = t.settle();
    EXPECT_NE(out.find(": an interrupted commit is left as it is: its commit point holds commit.go "
                       "that is not a regular file of this user"),
              std::string::npos)
        << out;
    EXPECT_EQ(t.finals(), t.earlier());
    EXPECT_TRUE(file_exists(aside));
}

// A copy of the tree (cp -a) holds files its plan did not record: a
// decided commit there is named and left, an undecided one's staging is
// removed; the original tree is never touched from the copy.
TEST(Settle, ACopiedTreeNeverChangesTheOriginal)
{
    for (const bool decided : {true, false}) {
        SCOPED_TRACE(decided ? "decided" : "undecided");
        Tree t;
        t.make_commit(decided);
        const std::string copy = t.root.file("copy");
        ASSERT_EQ(system(("cp -a " + t.top + " " + copy).c_str()), 0);
        std::map<std::string, std::string> original;
        for (const std::string &d : {t.event(), t.logs(), t.stage(t.event()), t.stage(t.logs())})
            for (const std::string &n : directory_entries(d))
                original[d + "/" + n] = read_file(d + "/" + n);
        const std::string top = t.top;
        t.top = copy;
        const std::string out = t.settle();
        if (decided) {
            EXPECT_NE(out.find(" " + t.stage(t.logs())
                               + ": an interrupted commit is left as it is: its files are not "
                                 "those its plan recorded"),
                      std::string::npos)
                << out;
            EXPECT_TRUE(t.staged_left());
        } else {
            EXPECT_NE(out.find(" " + t.stage(t.event()) + " removed: left by a run that was killed"),
                      std::string::npos)
                << out;
            EXPECT_FALSE(t.staged_left());
        }
        EXPECT_EQ(t.finals(), t.earlier());
        t.top = top;
        for (const auto &f : original)
            EXPECT_EQ(read_file(f.first), f.second) << f.first;
        EXPECT_TRUE(t.staged_left());
    }
}

} // namespace
