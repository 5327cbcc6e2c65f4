/*
 * Settles the staging directories that killed KORMA runs left in the run's homes, once the run's
 * locks are taken. lock_and_settle locks the directories, then sweeps each locked home for entries
 * with the staging stem and hands each one to a settler. The settler reads the commit plan found
 * in a staging directory and opens every directory the plan names. It then removes a staging whose
 * commit was never decided, completes a commit decided forward, or rolls it back. Whatever it
 * cannot trust it leaves in place with an rm command, and its seen_ set, shared across homes,
 * makes each staging directory of a plan handled or reported once.
 */
#include "korma_settle.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "dir_locks.h"
#include "fatal.h"
#include "path_names.h"
#include "result_file.h"
#include "stale_sweep.h"
#include "stop_cleanup.h"
#include "text_fields.h"

namespace {

std::string shown(const std::string &path)
{
    // Printable form of a path, used for each path shown in the messages.
    return printable_text(path.c_str());
}

// A name a staging directory has.
bool stage_name(const std::string &name)
{
    // True only for names that start with kStageStem and whose remainder passes registered_name.
    // Other names are neither opened through a plan nor put into an rm command.
    const size_t stem = strlen(kStageStem);
    return name.compare(0, stem, kStageStem) == 0 && registered_name(name, stem);
}

// The settling of the staging directories of one home after another.
class settler {
public:
    // homes_ is held by reference, so the vector passed in must outlive the settler.
    explicit settler(const std::vector<korma_home> &homes) : homes_(homes) {}

    // The staging directory `name` of home h, held by the sweep: true when
    // it is to be removed with what it holds.
    bool settle(size_t h, const std::string &name);

private:
    // The plan's directories, open, with what they are to this run.
    struct opened {
        // The fds in dirs.stage are owned and closed by the destructor, with -1 where a stage is
        // already gone. The fds in dirs.home belong to homes_ and are not closed here.
        commit_dirs dirs;
        std::vector<size_t> home;   // index in homes_ of each stage's home
        bool foreign = false;       // a staging directory or home is not the one recorded
        ~opened()
        {
            for (int fd : dirs.stage)
                if (fd >= 0)
                    close(fd);
        }
    };

    std::string stage_path(size_t h, const std::string &name) const
    {
        return join_path(homes_[h].dir.path(), name);
    }
    // Says once why the interrupted commit of staging directory `name` of
    // home h is left as it is, and how to remove it; the other staging
    // directories its plan names in this run's homes are then passed over.
    void leave(size_t h, const std::string &name, const std::string &why,
               const commit_plan *plan = nullptr);
    void settle_plan(size_t h, const std::string &name, int stage, const char *plan_name);
    // Opens the plan's directories; false with *why when the plan is not
    // this run's.
    bool open_plan(const commit_plan &plan, opened *o, std::string *why) const;
    std::string homes_of(const commit_plan &plan, const opened &o) const;
    std::string final_of(const commit_failure &f, const opened &o) const;
    void removed_staging(const commit_plan &plan, const opened &o);

    const std::vector<korma_home> &homes_;
    // Staging directories already named or settled in this run.
    std::set<std::pair<size_t, std::string>> seen_;
};

void settler::leave(size_t h, const std::string &name, const std::string &why,
                    const commit_plan *plan)
{
    // Already named or settled: saying it again would repeat the rm command, so return without a
    // message.
    if (!seen_.insert({h, name}).second)
        return;
    std::string paths = shown(stage_path(h, name));
    // Every other staging directory of the plan that exists in a home of the same role and has a
    // stage name is added to the rm command and marked seen, so the sweep of that home stays
    // silent about it.
    for (size_t i = 0; plan != nullptr && i < plan->stages.size(); i++)
        for (size_t j = 0; j < homes_.size(); j++) {
            const std::string &other = plan->stages[i].name;
            file_id id;
            if (homes_[j].role != plan->stages[i].role || !stage_name(other)
                || !identify_at(homes_[j].dir.fd(), other, &id))
                continue;
            if (seen_.insert({j, other}).second)
                paths += " " + shown(stage_path(j, other));
        }
    printf(" %s: an interrupted commit is left as it is: %s; remove it with: rm -r -- %s\n",
           shown(stage_path(h, name)).c_str(), why.c_str(), paths.c_str());
}

bool settler::open_plan(const commit_plan &plan, opened *o, std::string *why) const
{
    for (const commit_stage &s : plan.stages) {
        // Searches the homes for the stage's role. With several homes of one role the last match
        // wins, and h == size means none matched.
        size_t h = homes_.size();
        for (size_t j = 0; j < homes_.size(); j++)
            if (homes_[j].role == s.role)
                h = j;
        if (h == homes_.size() || !stage_name(s.name)) {
            *why = "its plan names a directory that is not one of this run's";
            return false;
        }
        // A home or stage whose identity differs from the recorded one marks the whole set
        // foreign. This is not refused here, because an undecided staging is still removed.
        if (id_of(homes_[h].dir.status()) != s.home)
            o->foreign = true;
        const int fd =
            openat(homes_[h].dir.fd(), s.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        // ENOENT is accepted, since a stage may already have been removed; it stays as -1 in
        // dirs.stage.
        if (fd < 0 && errno != ENOENT) {
            *why = "its staging directory " + shown(s.name) + " cannot be opened: " + strerror(errno);
            return false;
        }
        // Only directories owned by the effective user are settled.
        if (fd >= 0 && (fstat(fd, &st) != 0 || st.st_uid != geteuid())) {
            close(fd);
            *why = "its staging directory " + shown(s.name) + " is not this user's";
            return false;
        }
        if (fd >= 0 && id_of(st) != s.id)
            o->foreign = true;
        o->home.push_back(h);
        o->dirs.home.push_back(homes_[h].dir.fd());
        o->dirs.stage.push_back(fd);
    }
    // The last stage is the commit point, which holds the decision, so it must still exist.
    if (o->dirs.stage.back() < 0) {
        *why = "its commit point " + shown(plan.stages.back().name) + " is gone";
        return false;
    }
    // Each entry must be a file KORMA commits for the role of its stage, so a plan cannot move
    // other files.
    for (const commit_entry &e : plan.entries)
        if (!korma_committed_name(e.name, plan.stages[e.stage].role)) {
            *why = "its plan names a file that KORMA does not write there: " + shown(e.name);
            return false;
        }
    return true;
}

std::string settler::homes_of(const commit_plan &plan, const opened &o) const
{
    // Joins the distinct home paths in stage order with ' and ': stages in /r, /r and /l give '/r
    // and /l'.
    std::string in;
    for (size_t i = 0; i < plan.stages.size(); i++) {
        const std::string p = shown(homes_[o.home[i]].dir.path());
        if (in.find(p) == std::string::npos)
            in += (in.empty() ? "" : " and ") + p;
    }
    return in;
}

std::string settler::final_of(const commit_failure &f, const opened &o) const
{
    // An empty failure name stands for the home itself.
    const std::string &home = homes_[o.home[f.stage]].dir.path();
    return shown(f.name.empty() ? home : join_path(home, f.name));
}

void settler::removed_staging(const commit_plan &plan, const opened &o)
{
    // Every stage of the plan is then marked seen, so the sweep does not settle them again as
    // leftovers.
    remove_staging(plan, o.dirs);
    for (size_t i = 0; i < plan.stages.size(); i++)
        seen_.insert({o.home[i], plan.stages[i].name});
}

void settler::settle_plan(size_t h, const std::string &name, int stage, const char *plan_name)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO found under the plan's name; the file type
    // is checked right after.
    const int fd = openat(stage, plan_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        if (fd >= 0)
            close(fd);
        leave(h, name, std::string("its plan ") + plan_name + " is not a regular file of this user");
        return;
    }
    commit_plan plan;
    const bool read = read_plan(fd, &plan);
    close(fd);
    if (!read) {
        leave(h, name, "its plan cannot be read");
        return;
    }
    opened o;
    std::string why;
    if (!open_plan(plan, &o, &why)) {
        leave(h, name, why, &plan);
        return;
    }
    // The plan must list the directory being settled in this same home, or a staging could be
    // settled by a plan that is not its own.
    bool own = false;
    for (size_t i = 0; i < plan.stages.size(); i++)
        own = own || (o.home[i] == h && plan.stages[i].name == name);
    if (!own) {
        leave(h, name, "its plan does not name its own directory", &plan);
        return;
    }
    for (size_t i = 0; i < plan.stages.size(); i++)
        if (seen_.count({o.home[i], plan.stages[i].name}) != 0)
            return; // named or settled with another of its directories
    // What the commit point holds decides: only files of this user.
    for (const char *n : {kGoName, kUndoName, kPlanName}) {
        // A missing file is allowed, but a present one must be a regular file of this user before
        // the decision is taken.
        struct stat st;
        if (fstatat(o.dirs.stage.back(), n, &st, AT_SYMLINK_NOFOLLOW) == 0
            && (!S_ISREG(st.st_mode) || st.st_uid != geteuid())) {
            leave(h, name,
                  std::string("its commit point holds ") + n
                      + " that is not a regular file of this user",
                  &plan);
            return;
        }
    }
    // held lives until settle_plan returns, so it spans the decision, the roll and the removal.
    const stops_held held;
    const commit_state state = commit_decision(o.dirs);
    if (state == commit_state::undecided) {
        // Nothing was renamed: the staging of a run killed before its
        // commit was decided.
        for (size_t i = 0; i < plan.stages.size(); i++)
            if (o.dirs.stage[i] >= 0)
                printf(" %s removed: left by a run that was killed\n",
                       shown(stage_path(o.home[i], plan.stages[i].name)).c_str());
        removed_staging(plan, o);
        return;
    }
    // This check comes after the undecided case: an undecided staging is removed even when copied
    // or moved, but a decided one is rolled neither way.
    if (o.foreign) {
        leave(h, name,
              "its files are not those its plan recorded (a copy of the directory, or one moved "
              "to another file system): the tables and logs beside it may be of two runs",
              &plan);
        return;
    }
    const std::string in = homes_of(plan, o);
    commit_failure failed;
    if (state == commit_state::forward) {
        std::vector<commit_failure> newer;
        // newer lists the files whose final place already holds a newer file; they are reported
        // and kept.
        const bool done = roll_forward(plan, o.dirs, &failed, &newer);
        for (const commit_failure &n : newer)
            printf(" %s: a newer file stands there: kept\n", final_of(n, o).c_str());
        if (done) {
            removed_staging(plan, o);
            if (newer.empty())
                printf(" commit of a killed run completed: its tables and logs are all in place "
                       "in %s\n",
                       in.c_str());
            else
                printf(" commit of a killed run completed but where a newer file stands (above): "
                       "its other tables and logs are in place in %s\n",
                       in.c_str());
            return;
        }
        printf(" commit of a killed run cannot be completed: pb to write %s: %s\n",
               final_of(failed, o).c_str(), strerror(failed.error));
        // A forward commit that cannot finish is switched to undo and falls through to roll_back.
        // If even that switch fails, the staging is kept and marked seen for the next run.
        if (!decide_undo(o.dirs)) {
            printf(" the commit cannot be undone (%s): the next run of the event completes it\n",
                   strerror(errno));
            seen_.insert({h, name});
            return;
        }
    }
    // Reached for a commit that is neither undecided nor forward, or for one just switched to
    // undo.
    if (!roll_back(plan, o.dirs, &failed)) {
        printf(" pb to put back %s: %s: the next run of the event puts it back\n",
               final_of(failed, o).c_str(), strerror(failed.error));
        seen_.insert({h, name});
        return;
    }
    removed_staging(plan, o);
    printf(" commit of a killed run undone: the earlier tables and logs are back in %s\n",
           in.c_str());
}

bool settler::settle(size_t h, const std::string &name)
{
    // Returning false keeps the entry, and true asks the sweep to remove it with what it holds.
    if (seen_.count({h, name}) != 0)
        return false;
    const int stage =
        openat(homes_[h].dir.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (stage < 0)
        return false;
    const char *plan_name = nullptr;
    // The first of kGoName, kUndoName and kPlanName that is present decides which file is read as
    // the plan.
    for (const char *n : {kGoName, kUndoName, kPlanName}) {
        file_id id;
        if (plan_name == nullptr && identify_at(stage, n, &id))
            plan_name = n;
    }
    // No plan file means nothing was planned, so the whole directory is handed back for removal.
    if (plan_name == nullptr) {
        close(stage);
        printf(" %s removed: left by a run that was killed\n", shown(stage_path(h, name)).c_str());
        return true;
    }
    settle_plan(h, name, stage, plan_name);
    close(stage);
    // settle_plan does its own removals, so the sweep keeps the entry.
    return false;
}

} // namespace

void lock_and_settle(dir_locks *locks, const std::vector<std::string> &lock_dirs,
                     const std::vector<korma_home> &homes)
{
    std::vector<const char *> names;
    for (const std::string &d : lock_dirs)
        names.push_back(d.c_str());
    // Every lock directory is taken before any home is swept.
    locks->take(names.data(), static_cast<int>(names.size()));
    settler s(homes);
    for (size_t h = 0; h < homes.size(); h++) {
        const korma_home &home = homes[h];
        // A home whose lock is not held is not swept. If its path now names a directory other than
        // the one opened, the run stops.
        if (!locks->holds(home.dir.status())) {
            struct stat now;
            const std::string &p = home.dir.path();
            // An empty path names the working directory.
            if (stat(p.empty() ? "." : p.c_str(), &now) == 0 && !home.dir.is(now))
                qln_fatal(" pb to open the directory %s: it was replaced while the run started\n",
                          shown(p).c_str());
            continue; // no lock there: nothing is taken for a killed run's
        }
        stale_entries stages;
        stages.dir = home.dir.path();
        stages.dirfd = home.dir.fd();
        stages.prefix = kStageStem;
        stages.directories = true;
        stages.locks = locks;
        // The sweep covers the directories in this home that start with kStageStem, and the
        // callback's true means remove.
        sweep_stale(stages, [&](int, const std::string &name) { return s.settle(h, name); });
    }
    // Private files are swept only in lock directories whose lock is held.
    for (const std::string &d : lock_dirs)
        if (!d.empty() && locks->holds(d.c_str()))
            sweep_private_files(d);
}
