// The commit's plan and its steps, on a commit of two directories made by
// hand as a run makes one: a commit stopped after any number of its steps
// (or of the steps undoing it, or of those completing it) ends, when its
// completion or its undoing is run again, in one of the two whole states.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "korma_commit.h"
#include "path_names.h"
#include "stop_cleanup.h"
#include "test_temp_dir.h"

namespace {

// Final directories "event" and "logs", each with a staging directory,
// the commit point in "event". Earlier files: event/t1, event/t3 (removed
// by the commit), logs/l1; the run wrote event/t1, event/t2 (new) and
// logs/l1.
struct Commit {
    TempDir root;
    std::string event, logs;
    commit_plan plan;

    Commit()
    {
        char abs[PATH_MAX];
        EXPECT_NE(realpath(root.path().c_str(), abs), nullptr);
        event = std::string(abs) + "/event";
        logs = std::string(abs) + "/logs";
        for (const std::string &d : {logs, event}) {
            mkdir(d.c_str(), 0700);
            const std::string stage = d + "/.KORMA_stage.test";
            mkdir(stage.c_str(), 0700);
            plan.stages.push_back(stage);
        }
        for (const auto &f : earlier())
            write_file(f.first, f.second);
        add(1, 'R', "t1", "new t1\n");
        add(1, 'R', "t2", "new t2\n");
        add(1, 'D', "t3", "");
        add(0, 'R', "l1", "new l1\n");
        for (const std::string &s : plan.stages)
            EXPECT_TRUE(write_plan(plan, s));
        const std::string point = plan.stages.back();
        EXPECT_EQ(rename((point + "/" + kPlanName).c_str(), (point + "/" + kGoName).c_str()), 0);
    }

    std::map<std::string, std::string> earlier() const
    {
        return {{event + "/t1", "old t1\n"}, {event + "/t3", "old t3\n"}, {logs + "/l1", "old l1\n"}};
    }
    std::map<std::string, std::string> written() const
    {
        return {{event + "/t1", "new t1\n"}, {event + "/t2", "new t2\n"}, {logs + "/l1", "new l1\n"}};
    }

    // One entry as a run's commit makes it: the staged file written, the
    // earlier file kept under a second name.
    void add(int stage, char action, const std::string &name, const std::string &text)
    {
        commit_entry e;
        e.stage = stage;
        e.action = action;
        e.name = name;
        if (action == 'R') {
            write_file(plan.staged_path(e), text);
            identify(plan.staged_path(e), &e.staged);
        }
        e.earlier = identify(plan.final_path(e), &e.earlier_id);
        if (e.earlier) {
            EXPECT_EQ(link(plan.final_path(e).c_str(), plan.kept_path(e).c_str()), 0);
            identify(plan.kept_path(e), &e.kept);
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
};

// Killed after any number of its steps, a commit is completed by running
// its completion again (twice changes nothing more), and the staging then
// goes: the final files are all the run's.
TEST(Commit, CompletedFromEveryPoint)
{
    for (size_t k = 0; k <= 4; k++) {
        SCOPED_TRACE(k);
        Commit c;
        std::string failed;
        ASSERT_TRUE(roll_forward(c.first_steps(k), &failed)) << failed;
        commit_plan read;
        ASSERT_TRUE(read_plan(c.plan.stages.back() + "/" + kGoName, &read));
        ASSERT_EQ(commit_decision(read), commit_state::forward);
        for (int again = 0; again < 2; again++)
            ASSERT_TRUE(roll_forward(read, &failed)) << failed;
        EXPECT_EQ(c.finals(), c.written());
        remove_staging(read);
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
            std::string failed;
            ASSERT_TRUE(roll_forward(c.first_steps(k), &failed));
            ASSERT_TRUE(decide_undo(c.plan));
            EXPECT_EQ(commit_decision(c.plan), commit_state::undo);
            ASSERT_TRUE(roll_back(c.first_steps(j), &failed)) << failed;
            ASSERT_TRUE(roll_back(c.plan, &failed)) << failed;
            ASSERT_TRUE(roll_back(c.plan, &failed)) << failed;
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
        ASSERT_EQ(unlink((c.plan.stages[1] + "/t2").c_str()), 0);
        std::string failed;
        errno = 0;
        EXPECT_FALSE(roll_forward(c.plan, &failed));
        EXPECT_EQ(failed, c.event + "/t2");
        EXPECT_EQ(errno, ENOENT);
        ASSERT_TRUE(roll_back(c.plan, &failed)) << failed;
        EXPECT_EQ(c.finals(), c.earlier());
    }
    {
        Commit c;
        std::string failed;
        commit_plan logs_only = c.plan;
        logs_only.entries = {c.plan.entries[3]};
        ASSERT_TRUE(roll_forward(logs_only, &failed));
        remove_tree(c.plan.stages[0].c_str());
        ASSERT_TRUE(roll_forward(c.plan, &failed)) << failed;
        EXPECT_EQ(c.finals(), c.written());
    }
}

// The plan reads back as written, whatever bytes its paths hold; one cut
// anywhere, or anything but a plan, is not read. Without commit.go or
// commit.undo the commit is not decided.
TEST(Commit, PlanReadsBackWholeOrNotAtAll)
{
    Commit c;
    commit_plan odd = c.plan;
    odd.stages[0] = c.logs + "/.KORMA_stage.a\nb \x01";
    ASSERT_EQ(mkdir(odd.stages[0].c_str(), 0700), 0);
    ASSERT_TRUE(write_plan(odd, odd.stages[0]));
    const std::string path = odd.stages[0] + "/" + kPlanName;
    commit_plan read;
    ASSERT_TRUE(read_plan(path, &read));
    EXPECT_EQ(read.stages, odd.stages);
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
        EXPECT_FALSE(read_plan(path, &read)) << n;
    }
    ASSERT_TRUE(write_file(path, text + "x"));
    EXPECT_FALSE(read_plan(path, &read));
    EXPECT_FALSE(read_plan(c.event + "/t1", &read));

    ASSERT_EQ(rename((c.plan.stages.back() + "/" + kGoName).c_str(),
                     (c.plan.stages.back() + "/" + kPlanName).c_str()),
              0);
    EXPECT_EQ(commit_decision(c.plan), commit_state::undecided);
}

} // namespace
