/*
 * Stages a KORMA run's output files in a hidden directory inside each destination directory, then
 * puts them in place through a recorded commit. open_homes opens the log and result directories,
 * and merges them into one home when both name the same directory. begin then makes a staging
 * directory per home, points the configuration's file paths and directories into it, and creates
 * the staged files. commit builds a plan from what the run left there, writes it into every
 * staging directory, records the decision at the last home, and rolls forward or back. Staging
 * directories still held are removed on destruction, unless leave_stages has handed them to the
 * next run.
 */
#include "korma_staging.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CUtil.h"
#include "file_copy.h"
#include "path_names.h"
#include "safe_files.h"
#include "shown_name.h"
#include "stop_cleanup.h"
#include "text_fields.h"

// Every staging directory's name starts with this stem; make_registered supplies the rest of the
// name.
const char kStageStem[] = ".KORMA_stage.";

namespace {

// The table every run of the event appends to: copied in first.
const char kAppendedTable[] = "Res_R_linear_fit.txt";

// The files a run puts in place, by the directory they go to. Logs every
// run starts empty are removed when the run left them empty; cobloc.log
// (the last path traced, rewritten) and the appended table are not.
struct committed_file {
    // The name within the home; prepare and the commit act on it relative to the home's
    // descriptor.
    const char *name;
    // A role bit: kLogDir or kEventDir.
    int role;
    // When set, a staged copy left empty removes the earlier file rather than leaving it in place.
    bool emptied_each_run;
};
// begin pairs each entry, by index, with a field of mm_config, and its static_assert keeps the two
// counts equal, so reordering this table means reordering that array too.
const committed_file kCommitted[] = {
    {"run.log", kLogDir, true},
    {"debug.log", kLogDir, true},
    {"tps_surface.log", kLogDir, true},
    {"cobloc.log", kLogDir, false},
    {"Mm_R_result.txt", kEventDir, true},
    {"Mm_L_result.txt", kEventDir, true},
    {"Mm_R_all_res.txt", kEventDir, true},
    {"Mm_L_all_res.txt", kEventDir, true},
    {"Mm_R_vs_period.txt", kEventDir, true},
    {"Mm_L_vs_period.txt", kEventDir, true},
    {"Mm_R_vs_azim.txt", kEventDir, true},
    {"Mm_L_vs_azim.txt", kEventDir, true},
    {"ALLPARAM.LOG", kEventDir, true},
    {kAppendedTable, kEventDir, false},
};

std::string shown(const std::string &path)
{
    return printable_text(path.c_str());
}

// The mode a new file takes: 0666 under the umask.
mode_t new_file_mode()
{
    // The umask can only be read by setting it, so it is set to 0 and restored at once; a mask of
    // 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool korma_committed_name(const std::string &name, int role)
{
    // role is a bit set, so a home that is both the log and the event directory accepts both
    // groups; "run.log" with kEventDir alone gives false.
    for (const committed_file &f : kCommitted)
        if (name == f.name && (f.role & role) != 0)
            return true;
    return false;
}

run_staging::~run_staging()
{
    // Only staging directories still in stages_ are removed; leave_stages has already cleared the
    // ones meant to outlive the run.
    remove_stages();
}

void run_staging::remove_stages()
{
    for (size_t i = 0; i < stages_.size(); i++) {
        stage_dir &d = stages_[i];
        if (!d.dir.is_open())
            continue;
        // Removed relative to the home's descriptor, by the name the directory was created under.
        remove_tree_at(homes_[i].dir.fd(), d.name.c_str(), d.dir.fd());
        stop_cleanup_release(d.handle);
        forget_private_dir(d.dir.via());
        d.dir.close();
    }
    stages_.clear();
}

bool run_staging::open_homes(const mm_config &cfg)
{
    homes_.clear();
    const struct {
        const char *path;
        int role;
    } wanted[] = {{cfg.log_dir, kLogDir}, {cfg.result_dir, kEventDir}};
    for (const auto &w : wanted) {
        korma_home h;
        if (!h.dir.open(w.path)) {
            printf(" pb to open the directory %s: %s\n", shown(w.path).c_str(),
                   errno == ELOOP ? "a symbolic link of another user" : strerror(errno));
            return false;
        }
        bool merged = false;
        // The same directory, reached by either path, gives one home with both role bits, and one
        // staging directory then serves both.
        for (korma_home &other : homes_)
            if (other.dir.is(h.dir.status())) {
                other.role |= w.role;
                merged = true;
            }
        if (!merged) {
            h.role = w.role;
            homes_.push_back(std::move(h));
        }
    }
    return true;
}

int run_staging::stage_for(size_t h)
{
    // The stage index always equals the home index, so an existing stage is returned as it is.
    if (h < stages_.size())
        return static_cast<int>(h);
    // Stages are created in home order up to h, which keeps stages_[i] paired with homes_[i].
    while (stages_.size() <= h) {
        const korma_home &home = homes_[stages_.size()];
        stage_dir d;
        const auto make = [&](const char *name) {
            return d.dir.make_in(home.dir, name) ? d.dir.fd() : -1;
        };
        if (make_registered(kStageStem, true, make, &d.name, &d.handle, home.dir.fd()) < 0) {
            printf(" pb to create a staging directory in %s: %s\n", shown(home.dir.path()).c_str(),
                   strerror(errno));
            return -1;
        }
        // Writes reach it through its descriptor: check that the path
        // which does so stands for it.
        struct stat via;
        if (stat(d.dir.via().c_str(), &via) != 0 || !d.dir.is(via)) {
            printf(" pb to create a staging directory in %s: %s is not available\n",
                   shown(home.dir.path()).c_str(), d.dir.via().c_str());
            // The half-made directory is not yet in stages_, so the destructor would not find it;
            // it is removed here.
            remove_tree_at(home.dir.fd(), d.name.c_str(), d.dir.fd());
            stop_cleanup_release(d.handle);
            return -1;
        }
        // Messages name the final files, never the staged ones.
        show_private_dir_as(d.dir.via(), home.dir.path());
        stages_.push_back(std::move(d));
    }
    return static_cast<int>(h);
}

bool run_staging::stage(char *field, size_t h, const char *name, bool emptied_each_run)
{
    const int s = stage_for(h);
    if (s < 0)
        return false;
    // field receives the staged path through the via name; a path longer than QLN_PATH fails, and
    // the message names the final file.
    if (!join_path(field, QLN_PATH, stages_[s].dir.via().c_str(), name)) {
        printf(" pb: path too long for a staged file: %s\n",
               shown(final_path(s, name)).c_str());
        return false;
    }
    // Recorded for make_staged_files and prepare, by stage index.
    files_.push_back({name, s, emptied_each_run});
    return true;
}

std::string run_staging::final_path(int stage, const std::string &name) const
{
    return join_path(homes_[stage].dir.path(), name);
}

bool run_staging::make_staged_files()
{
    for (const staged_file &f : files_) {
        const int home = homes_[f.stage].dir.fd(), stage = stages_[f.stage].dir.fd();
        const std::string final = final_path(f.stage, f.name);
        struct stat st;
        const bool there = fstatat(home, f.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        // Only the appended table's earlier content is copied in, so this run's line follows those
        // of earlier runs; every other file starts empty.
        if (f.name == kAppendedTable && there) {
            // The linear fits of earlier runs, which this run's line follows.
            if (!S_ISREG(st.st_mode)) {
                printf(" pb to open %s: %s\n", shown(final).c_str(),
                       open_failure(S_ISLNK(st.st_mode) ? ELOOP : EINVAL));
                return false;
            }
            const std::string from = join_path(homes_[f.stage].dir.via(), f.name),
                              to = join_path(stages_[f.stage].dir.via(), f.name);
            if (!copy_file(from.c_str(), to.c_str(), 0600)) {
                printf(" pb to write %s: %s\n", shown(final).c_str(), strerror(errno));
                return false;
            }
            continue;
        }
        // Writable by the run; the final file's mode comes at the commit.
        const int fd =
            openat(stage, f.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        bool ok = fd >= 0;
        int e = errno;
        // A failing close counts as a failed write.
        if (fd >= 0 && close(fd) != 0) {
            ok = false;
            e = errno;
        }
        if (!ok) {
            printf(" pb to write %s: %s\n", shown(final).c_str(), strerror(e));
            return false;
        }
    }
    return true;
}

bool run_staging::begin(mm_config *cfg)
{
    // final_ keeps the configuration as it was before its paths are redirected into staging.
    final_ = *cfg;
    const auto home_of = [this](int role) {
        for (size_t h = 0; h < homes_.size(); h++)
            if ((homes_[h].role & role) != 0)
                return h;
        // homes_.size() means no home has that role; begin then fails without a message.
        return homes_.size();
    };
    const size_t event = home_of(kEventDir), logs = home_of(kLogDir);
    if (event >= homes_.size() || logs >= homes_.size())
        return false;
    // nullptr marks files that have no path field (tps_surface.log, cobloc.log, ALLPARAM.LOG).
    // They are staged into a scratch buffer and still created; they are formed through result_dir
    // and log_dir, which are redirected below.
    char *fields[] = {cfg->run_log,       cfg->debug_log,      nullptr,
                      nullptr,            cfg->mm_r_result,    cfg->mm_l_result,
                      cfg->mm_r_all_res,  cfg->mm_l_all_res,   cfg->mm_r_vs_period,
                      cfg->mm_l_vs_period, cfg->mm_r_vs_azim,  cfg->mm_l_vs_azim,
                      nullptr,            cfg->res_r_linear_fit};
    static_assert(sizeof fields / sizeof fields[0] == sizeof kCommitted / sizeof kCommitted[0],
                  "one field a committed file");
    for (size_t i = 0; i < sizeof kCommitted / sizeof kCommitted[0]; i++) {
        const committed_file &f = kCommitted[i];
        char unused[QLN_PATH];
        // Any role other than kEventDir alone goes to the logs home.
        if (!stage(fields[i] != nullptr ? fields[i] : unused, f.role == kEventDir ? event : logs,
                   f.name, f.emptied_each_run))
            return false;
    }
    // The directories the logs and ALLPARAM.LOG are formed in.
    copy_text(cfg->result_dir, sizeof cfg->result_dir, stages_[event].dir.via().c_str());
    copy_text(cfg->log_dir, sizeof cfg->log_dir, stages_[logs].dir.via().c_str());
    return make_staged_files();
}

commit_dirs run_staging::dirs() const
{
    commit_dirs d;
    for (size_t i = 0; i < stages_.size(); i++) {
        // Entry i of each vector is home i and its staging directory.
        d.home.push_back(homes_[i].dir.fd());
        d.stage.push_back(stages_[i].dir.fd());
    }
    return d;
}

bool run_staging::prepare(commit_plan *plan)
{
    for (size_t i = 0; i < stages_.size(); i++) {
        commit_stage s;
        // The home's role, which holds both bits when the two directories were merged.
        s.role = homes_[i].role;
        s.name = stages_[i].name;
        s.id = id_of(stages_[i].dir.status());
        s.home = id_of(homes_[i].dir.status());
        // The staging directory's entry is on the disk before a plan
        // names it.
        if (fsync(homes_[i].dir.fd()) != 0) {
            printf(" pb to write %s: %s\n", shown(homes_[i].dir.path()).c_str(), strerror(errno));
            return false;
        }
        plan->stages.push_back(s);
    }
    const mode_t fresh = new_file_mode();
    for (const staged_file &f : files_) {
        const int home = homes_[f.stage].dir.fd(), stage = stages_[f.stage].dir.fd();
        const std::string final = final_path(f.stage, f.name);
        struct stat staged, earlier;
        // A staged copy that was removed or replaced by something other than a regular file fails
        // the commit.
        if (fstatat(stage, f.name.c_str(), &staged, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(staged.st_mode)) {
            printf(" pb to write %s: its staged copy is gone\n", shown(final).c_str());
            return false;
        }
        const bool there = fstatat(home, f.name.c_str(), &earlier, AT_SYMLINK_NOFOLLOW) == 0;
        if (there && S_ISDIR(earlier.st_mode)) {
            printf(" pb to write %s: %s\n", shown(final).c_str(), strerror(EISDIR));
            return false;
        }
        // A staged file the run left empty was not written.
        commit_entry e;
        e.stage = f.stage;
        e.name = f.name;
        // A staged Mm_R_result.txt of 40 bytes gives replace. An empty debug.log with an earlier
        // one gives remove. An empty cobloc.log, or an empty file with nothing earlier, gets no
        // entry, and the earlier file stays.
        if (staged.st_size > 0)
            e.action = commit_action::replace;
        else if (f.emptied_each_run && there)
            e.action = commit_action::remove;
        else
            continue;
        e.staged = id_of(staged);
        if (e.action == commit_action::replace) {
            // The final file's mode, given now that the run has written it,
            // and the file on the disk before the plan relies on it.
            const mode_t mode = there && S_ISREG(earlier.st_mode) ? earlier.st_mode & 07777 : fresh;
            const int fd = openat(stage, f.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            bool ok = fd >= 0 && fchmod(fd, mode) == 0 && fsync(fd) == 0;
            const int err = errno;
            if (fd >= 0)
                close(fd);
            if (!ok) {
                printf(" pb to write %s: %s\n", shown(final).c_str(), strerror(err));
                return false;
            }
        }
        if (there) {
            // The earlier file kept: a second name for it, else a copy.
            e.earlier = true;
            e.earlier_id = id_of(earlier);
            const std::string kept = kKeptPrefix + f.name;
            // A hard link is the same file, so the kept name matches earlier_id; the copy below is
            // used only when linking fails and the earlier file is regular.
            bool kept_ok = linkat(home, f.name.c_str(), stage, kept.c_str(), 0) == 0;
            if (!kept_ok && S_ISREG(earlier.st_mode)) {
                const std::string from = join_path(homes_[f.stage].dir.via(), f.name),
                                  to = join_path(stages_[f.stage].dir.via(), kept);
                const int copied =
                    copy_file(from.c_str(), to.c_str(), earlier.st_mode)
                        ? openat(stage, kept.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)
                        : -1;
                kept_ok = copied >= 0 && fsync(copied) == 0;
                if (copied >= 0)
                    close(copied);
            }
            if (!kept_ok || !identify_at(stage, kept, &e.kept)) {
                printf(" pb to write %s: the earlier file cannot be kept: %s\n",
                       shown(final).c_str(), strerror(errno));
                return false;
            }
        }
        plan->entries.push_back(e);
    }
    return true;
}

std::string run_staging::failure_path(const commit_failure &f) const
{
    // A failure without a name concerns the home directory itself.
    return f.name.empty() ? homes_[f.stage].dir.path() : final_path(f.stage, f.name);
}

void run_staging::leave_stages()
{
    // The directories are closed but not removed, so they stay on disk for the next run to settle.
    for (stage_dir &s : stages_) {
        forget_private_dir(s.dir.via());
        s.dir.close();
    }
    stages_.clear();
}

bool run_staging::commit()
{
    // A stop waits until every file is in place or back as it was.
    const stops_held held;
    commit_plan plan;
    // Up to the decision, a failed return leaves stages_ in place, and the destructor removes the
    // staging.
    if (!prepare(&plan))
        return false;
    const commit_dirs d = dirs();
    // The plan in every staging directory, then the decision at the last.
    for (size_t i = 0; i < plan.stages.size(); i++)
        if (!write_plan(plan, d.stage[i])) {
            printf(" pb to write %s: %s\n", shown(homes_[i].dir.path()).c_str(), strerror(errno));
            return false;
        }
    // The decision is made at the last home's staging, which is the event directory's when the two
    // differ.
    const std::string point = shown(homes_.back().dir.path());
    const bool decided = decide_forward(d);
    if (!decided) {
        printf(" pb to write %s: %s\n", point.c_str(), strerror(errno));
        file_id go;
        // The call failed, but the go file may still have reached the disk. Without it nothing was
        // decided; with it the code goes on toward the undo.
        if (!identify_at(d.stage.back(), kGoName, &go))
            return false; // nothing decided: the staging goes with the run
    }
    // From here the staging holds a decided commit: only its end removes it.
    for (stage_dir &s : stages_)
        stop_cleanup_release(s.handle);
    commit_failure failed;
    std::vector<commit_failure> newer;
    // roll_forward runs only when decide_forward succeeded; otherwise control goes straight to the
    // undo.
    const bool placed = decided && roll_forward(plan, d, &failed, &newer);
    for (const commit_failure &n : newer)
        printf(" %s: a newer file stands there: kept\n", shown(failure_path(n)).c_str());
    if (placed) {
        remove_staging(plan, d);
        leave_stages();
        std::string in;
        for (const korma_home &h : homes_)
            in += (in.empty() ? "" : " and ") + shown(h.dir.path());
        stop_cleanup_results_in_place(
            "the run had completed: its tables and logs are in place in " + in, 1);
        return true;
    }
    if (failed.error != 0)
        printf(" pb to write %s: %s\n", shown(failure_path(failed)).c_str(),
               strerror(failed.error));
    // The undo decision is recorded before any file is put back.
    if (!decide_undo(d)) {
        // The decision stands, and the next run carries it out.
        printf(" the commit cannot be undone (%s): the next run of the event completes it\n",
               strerror(errno));
        leave_stages();
        return false;
    }
    if (!roll_back(plan, d, &failed)) {
        printf(" pb to put back %s: %s: the next run of the event puts it back\n",
               shown(failure_path(failed)).c_str(), strerror(failed.error));
        leave_stages();
        return false;
    }
    remove_staging(plan, d);
    leave_stages();
    // This returns false even after a complete rollback, because the earlier files, not this
    // run's, are in place.
    return false;
}
