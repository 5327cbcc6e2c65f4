#include "korma_staging.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CUtil.h"
#include "dir_locks.h"
#include "file_copy.h"
#include "path_names.h"
#include "safe_files.h"
#include "shown_name.h"
#include "stale_sweep.h"
#include "stop_cleanup.h"
#include "text_fields.h"

namespace {

// Name stem of a staging directory; no listing pattern without a leading
// dot matches it.
const char kStageStem[] = ".KORMA_stage.";
// The table every run of the event appends to: copied in first.
const char kAppendedTable[] = "Res_R_linear_fit.txt";

std::string shown(const std::string &path)
{
    return printable_text(path.c_str());
}

// File name of a path: what follows its last "/".
std::string base_name(const std::string &path)
{
    return path.substr(static_cast<size_t>(get_name(path.c_str())));
}

// The plan file in a staging directory, "" when it holds none.
std::string plan_in(const std::string &stage)
{
    for (const char *name : {kGoName, kUndoName, kPlanName}) {
        const std::string path = join_path(stage, name);
        struct stat st;
        if (lstat(path.c_str(), &st) == 0)
            return path;
    }
    return std::string();
}

std::string joined(const std::vector<std::string> &dirs)
{
    std::string s;
    for (const std::string &d : dirs)
        s += (s.empty() ? "" : " and ") + shown(d);
    return s;
}

// Undoes a commit whose completion failed or was decided against, and
// removes its staging when every earlier file is back. False when one
// cannot be put back: the staging stays for the next run to finish the
// undoing.
bool undo_commit(const commit_plan &plan)
{
    std::string failed;
    if (!roll_back(plan, &failed)) {
        printf(" pb to put back %s: %s: the next run of the event puts it back from %s\n",
               shown(failed).c_str(), strerror(errno), shown(plan.stages.back()).c_str());
        return false;
    }
    remove_staging(plan);
    return true;
}

// Settles the interrupted commit whose plan lies in stage: completed when
// it was decided, undone when it was being undone or cannot be completed,
// its staging removed when it was not decided. A directory of the commit
// whose lock this run does not hold goes into *needed, unless it is in
// asked (its lock was asked for and not had): the commit is then left.
void settle_commit(const std::string &stage, const dir_locks &locks,
                   const std::vector<std::string> &asked, std::vector<std::string> *needed)
{
    commit_plan plan;
    if (!read_plan(plan_in(stage), &plan)) {
        printf(" %s: an interrupted commit whose plan cannot be read is left as it is\n",
               shown(stage).c_str());
        return;
    }
    const std::vector<std::string> dirs = plan.final_dirs();
    for (const std::string &d : dirs) {
        if (locks.holds(d.c_str()))
            continue;
        if (std::find(asked.begin(), asked.end(), d) != asked.end())
            printf(" %s: an interrupted commit is left as it is: %s cannot be locked\n",
                   shown(stage).c_str(), shown(d).c_str());
        else
            needed->push_back(d);
        return;
    }
    const stops_held held;
    switch (commit_decision(plan)) {
    case commit_state::undecided:
        // Nothing was renamed: the staging of a run killed before its
        // commit was decided.
        for (const std::string &s : plan.stages) {
            struct stat st;
            if (lstat(s.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()) {
                remove_tree(s.c_str());
                printf(" %s removed: left by a run that was killed\n", shown(s).c_str());
            }
        }
        return;
    case commit_state::forward: {
        std::string failed;
        if (roll_forward(plan, &failed)) {
            remove_staging(plan);
            printf(" commit of a killed run completed: its tables and logs are all in place in "
                   "%s\n",
                   joined(dirs).c_str());
            return;
        }
        printf(" commit of a killed run cannot be completed: pb to write %s: %s\n",
               shown(failed).c_str(), strerror(errno));
        decide_undo(plan);
        break;
    }
    case commit_state::undo:
        break;
    }
    if (undo_commit(plan))
        printf(" commit of a killed run undone: the earlier tables and logs are back in %s\n",
               joined(dirs).c_str());
}

} // namespace

run_staging::~run_staging()
{
    remove_stages();
}

void run_staging::remove_stages()
{
    for (const stage_dir &d : stages_) {
        remove_tree(d.path.c_str());
        stop_cleanup_release(d.handle);
        forget_private_dir(d.path);
    }
    stages_.clear();
    final_dirs_.clear();
}

int run_staging::stage_for(const char *dir)
{
    struct stat st;
    const bool known = stat(dir, &st) == 0;
    for (size_t i = 0; i < final_dirs_.size(); i++) {
        struct stat other;
        if (final_dirs_[i] == dir
            || (known && stat(final_dirs_[i].c_str(), &other) == 0 && other.st_dev == st.st_dev
                && other.st_ino == st.st_ino))
            return static_cast<int>(i);
    }
    const std::string stem = join_path(std::string(dir), kStageStem);
    if (stem.size() + 6 >= QLN_PATH) {
        printf(" pb: path too long for a staging directory in %s\n", shown(dir).c_str());
        return -1;
    }
    std::string path;
    int handle = -1;
    if (make_registered(stem, true, [](const char *name) { return mkdir(name, 0700); }, &path,
                        &handle)
        < 0) {
        printf(" pb to create a staging directory in %s: %s\n", shown(dir).c_str(),
               strerror(errno));
        return -1;
    }
    // Messages name the final files, never the staged ones.
    show_private_dir_as(path, dir);
    final_dirs_.push_back(dir);
    stages_.push_back({path, handle});
    return static_cast<int>(stages_.size()) - 1;
}

bool run_staging::stage(char *field, const char *dir, const char *name, bool emptied_each_run)
{
    const int s = stage_for(dir);
    if (s < 0)
        return false;
    char final[QLN_PATH];
    if (!join_path(final, sizeof final, dir, name)
        || !join_path(field, QLN_PATH, stages_[s].path.c_str(), name)) {
        printf(" pb: path too long for a staged file: %s/%s\n", shown(dir).c_str(), name);
        return false;
    }
    files_.push_back({field, final, s, emptied_each_run});
    return true;
}

bool run_staging::make_staged_files()
{
    for (const staged_file &f : files_) {
        struct stat st;
        const bool there = lstat(f.final.c_str(), &st) == 0;
        const bool regular = there && S_ISREG(st.st_mode);
        if (base_name(f.final) == kAppendedTable && there) {
            // The linear fits of earlier runs, which this run's line follows.
            if (!regular) {
                printf(" pb to open %s: %s\n", shown(f.final).c_str(),
                       open_failure(S_ISLNK(st.st_mode) ? ELOOP : EINVAL));
                return false;
            }
            if (!copy_file(f.final.c_str(), f.staged.c_str(), st.st_mode)) {
                printf(" pb to write %s: %s\n", shown(f.final).c_str(), strerror(errno));
                return false;
            }
            continue;
        }
        // The mode of the file it replaces, else 0666 under the umask.
        const int fd = open(f.staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            regular ? 0600 : 0666);
        bool ok = fd >= 0 && (!regular || fchmod(fd, st.st_mode & 07777) == 0);
        int e = errno;
        if (fd >= 0 && close(fd) != 0 && ok) {
            ok = false;
            e = errno;
        }
        if (!ok) {
            printf(" pb to write %s: %s\n", shown(f.final).c_str(), strerror(e));
            return false;
        }
    }
    return true;
}

bool run_staging::begin(mm_config *cfg)
{
    final_ = *cfg;
    const std::string event = cfg->result_dir, logs = cfg->log_dir;
    const struct {
        char *field;
        const std::string &dir;
        const char *name;
        bool emptied_each_run;
    } files[] = {
        {cfg->run_log, logs, "run.log", true},
        {cfg->debug_log, logs, "debug.log", true},
        {nullptr, logs, "tps_surface.log", true},
        // The log of the last path traced is rewritten, not removed.
        {nullptr, logs, "cobloc.log", false},
        {cfg->mm_r_result, event, "Mm_R_result.txt", true},
        {cfg->mm_l_result, event, "Mm_L_result.txt", true},
        {cfg->mm_r_all_res, event, "Mm_R_all_res.txt", true},
        {cfg->mm_l_all_res, event, "Mm_L_all_res.txt", true},
        {cfg->mm_r_vs_period, event, "Mm_R_vs_period.txt", true},
        {cfg->mm_l_vs_period, event, "Mm_L_vs_period.txt", true},
        {cfg->mm_r_vs_azim, event, "Mm_R_vs_azim.txt", true},
        {cfg->mm_l_vs_azim, event, "Mm_L_vs_azim.txt", true},
        {nullptr, event, "ALLPARAM.LOG", true},
        // Appended to by every run of the event.
        {cfg->res_r_linear_fit, event, kAppendedTable, false},
    };
    for (const auto &f : files) {
        char unused[QLN_PATH];
        if (!stage(f.field != nullptr ? f.field : unused, f.dir.c_str(), f.name,
                   f.emptied_each_run))
            return false;
    }
    // The directories the logs and ALLPARAM.LOG are formed in.
    copy_text(cfg->result_dir, sizeof cfg->result_dir,
              stages_[stage_for(event.c_str())].path.c_str());
    copy_text(cfg->log_dir, sizeof cfg->log_dir, stages_[stage_for(logs.c_str())].path.c_str());
    return make_staged_files();
}

bool run_staging::prepare(commit_plan *plan)
{
    for (const stage_dir &d : stages_) {
        char abs[PATH_MAX];
        if (realpath(d.path.c_str(), abs) == nullptr) {
            printf(" pb to write %s: %s\n", shown(final_dirs_[plan->stages.size()]).c_str(),
                   strerror(errno));
            return false;
        }
        plan->stages.push_back(abs);
    }
    for (const staged_file &f : files_) {
        struct stat staged, final;
        if (lstat(f.staged.c_str(), &staged) != 0 || !S_ISREG(staged.st_mode)) {
            printf(" pb to write %s: its staged copy is gone\n", shown(f.final).c_str());
            return false;
        }
        const bool there = lstat(f.final.c_str(), &final) == 0;
        if (there && S_ISDIR(final.st_mode)) {
            printf(" pb to write %s: %s\n", shown(f.final).c_str(), strerror(EISDIR));
            return false;
        }
        // A staged file the run left empty was not written.
        const char action = staged.st_size > 0 ? 'R' : f.emptied_each_run && there ? 'D' : 0;
        if (action == 0)
            continue;
        commit_entry e;
        e.stage = f.stage;
        e.action = action;
        e.name = base_name(f.final);
        identify(f.staged, &e.staged);
        if (action == 'R' && !sync_path(f.staged)) {
            printf(" pb to write %s: %s\n", shown(f.final).c_str(), strerror(errno));
            return false;
        }
        if (there) {
            // The earlier file kept: a second name for it, else a copy.
            e.earlier = true;
            identify(f.final, &e.earlier_id);
            const std::string kept = plan->kept_path(e);
            if (link(f.final.c_str(), kept.c_str()) != 0
                && !(S_ISREG(final.st_mode)
                     && copy_file(f.final.c_str(), kept.c_str(), final.st_mode)
                     && sync_path(kept))) {
                printf(" pb to write %s: the earlier file cannot be kept: %s\n",
                       shown(f.final).c_str(), strerror(errno));
                return false;
            }
            identify(kept, &e.kept);
        }
        plan->entries.push_back(e);
    }
    return true;
}

bool run_staging::commit()
{
    // A stop waits until every file is in place or back as it was.
    const stops_held held;
    commit_plan plan;
    if (!prepare(&plan))
        return false;
    // The plan in every staging directory, then the decision at the last.
    const std::string &point = plan.stages.back();
    for (size_t i = 0; i < plan.stages.size(); i++)
        if (!write_plan(plan, plan.stages[i])) {
            printf(" pb to write %s: %s\n", shown(final_dirs_[i]).c_str(), strerror(errno));
            return false;
        }
    if (rename(join_path(point, kPlanName).c_str(), join_path(point, kGoName).c_str()) != 0
        || !sync_path(point)) {
        printf(" pb to write %s: %s\n", shown(final_dirs_.back()).c_str(), strerror(errno));
        return false;
    }
    // From here the staging holds a decided commit: only its end removes it.
    for (const stage_dir &d : stages_)
        stop_cleanup_release(d.handle);
    stages_.clear();
    std::string failed;
    if (roll_forward(plan, &failed)) {
        remove_staging(plan);
        return true;
    }
    printf(" pb to write %s: %s\n", shown(failed).c_str(), strerror(errno));
    decide_undo(plan);
    undo_commit(plan);
    return false;
}

void lock_and_settle(dir_locks *locks, std::vector<std::string> lock_dirs,
                     const std::vector<std::string> &homes)
{
    for (;;) {
        std::vector<const char *> names;
        for (const std::string &d : lock_dirs)
            names.push_back(d.c_str());
        locks->take(names.data(), static_cast<int>(names.size()));
        std::vector<std::string> needed;
        for (const std::string &home : homes) {
            // A staging directory with a plan holds an interrupted commit:
            // settled, never just removed.
            sweep_stale(stale_entries{home, kStageStem, 6, true, locks},
                        [&](const std::string &stage) {
                            if (plan_in(stage).empty()) {
                                printf(" %s removed: left by a run that was killed\n",
                                       shown(stage).c_str());
                                return true;
                            }
                            settle_commit(stage, *locks, lock_dirs, &needed);
                            return false;
                        });
        }
        if (needed.empty())
            return;
        // The other directories of an interrupted commit: all locks taken
        // again at once, in their one order, then the homes looked at again.
        lock_dirs.insert(lock_dirs.end(), needed.begin(), needed.end());
    }
}
