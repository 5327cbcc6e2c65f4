#include "korma_staging.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "path_names.h"
#include "safe_files.h"
#include "stop_cleanup.h"
#include "text_fields.h"

namespace {

// Name stem of a staging directory; no listing pattern without a leading
// dot matches it.
const char kStageStem[] = ".KORMA_stage.";

// True when something of any kind stands at path; *st receives it.
bool exists(const char *path, struct stat *st)
{
    return lstat(path, st) == 0;
}

// Copies the regular file at from to the new file at to with the mode of
// the original. False when any of it fails.
bool copy_file(const char *from, const char *to, mode_t mode)
{
    struct stat st;
    const int in = open_input_fd(from, &st);
    if (in < 0)
        return false;
    const int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        const size_t got = read_full(in, buf, sizeof buf);
        if (got > 0 && write_full(out, buf, got) != got) {
            ok = false;
            break;
        }
        if (got < sizeof buf)
            break;
    }
    // read_full stops short at the end of the file or at an error.
    struct stat now;
    ok = ok && fstat(in, &now) == 0 && lseek(in, 0, SEEK_CUR) == now.st_size;
    ok = fchmod(out, mode & 07777) == 0 && ok;
    ok = close(out) == 0 && ok;
    close(in);
    return ok;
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
    }
    stages_.clear();
    final_dirs_.clear();
}

const run_staging::stage_dir *run_staging::stage_for(const char *dir)
{
    struct stat st;
    const bool known = stat(dir, &st) == 0;
    for (size_t i = 0; i < final_dirs_.size(); i++) {
        struct stat other;
        if (final_dirs_[i] == dir
            || (known && stat(final_dirs_[i].c_str(), &other) == 0 && other.st_dev == st.st_dev
                && other.st_ino == st.st_ino))
            return &stages_[i];
    }
    std::string path = join_path(std::string(dir), std::string(kStageStem) + "XXXXXX");
    if (path.size() >= QLN_PATH || mkdtemp(&path[0]) == nullptr) {
        printf(" pb to create the directory %s\n", path.c_str());
        return nullptr;
    }
    final_dirs_.push_back(dir);
    stages_.push_back({path, stop_cleanup_add(path.c_str(), true)});
    return &stages_.back();
}

bool run_staging::stage(char *field, const char *dir, const char *name, bool emptied_each_run)
{
    const stage_dir *d = stage_for(dir);
    if (d == nullptr)
        return false;
    char final[QLN_PATH];
    if (!join_path(final, sizeof final, dir, name)
        || !join_path(field, QLN_PATH, d->path.c_str(), name)) {
        printf(" pb: path too long: %s/%s\n", d->path.c_str(), name);
        return false;
    }
    files_.push_back({field, final, emptied_each_run});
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
        {cfg->res_r_linear_fit, event, "Res_R_linear_fit.txt", false},
        {cfg->res_l_linear_fit, event, "Res_L_linear_fit.txt", false},
    };
    for (const auto &f : files) {
        char unused[QLN_PATH];
        if (!stage(f.field != nullptr ? f.field : unused, f.dir.c_str(), f.name,
                   f.emptied_each_run))
            return false;
    }
    // The directories the logs and ALLPARAM.LOG are formed in.
    copy_text(cfg->result_dir, sizeof cfg->result_dir, stage_for(event.c_str())->path.c_str());
    copy_text(cfg->log_dir, sizeof cfg->log_dir, stage_for(logs.c_str())->path.c_str());

    // The linear fits of earlier runs, which this run's line follows.
    struct stat st;
    if (exists(final_.res_r_linear_fit, &st)) {
        if (!S_ISREG(st.st_mode)) {
            printf(" pb to open %s \n", final_.res_r_linear_fit);
            return false;
        }
        if (!copy_file(final_.res_r_linear_fit, cfg->res_r_linear_fit, st.st_mode)) {
            printf(" pb to write %s\n", cfg->res_r_linear_fit);
            return false;
        }
    }
    return true;
}

bool run_staging::commit()
{
    struct stat st;
    for (const staged_file &f : files_)
        if (exists(f.staged.c_str(), &st) && exists(f.final.c_str(), &st) && S_ISDIR(st.st_mode)) {
            printf(" pb to write %s: a directory stands at that name\n", f.final.c_str());
            return false;
        }
    // A stop that comes while the files are put in place waits until they
    // all are: the event's results are this run's or the earlier ones.
    sigset_t stops, before;
    sigemptyset(&stops);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stops, sig);
    sigprocmask(SIG_BLOCK, &stops, &before);
    bool ok = true;
    for (const staged_file &f : files_) {
        if (exists(f.staged.c_str(), &st)) {
            if (rename(f.staged.c_str(), f.final.c_str()) != 0) {
                printf(" pb to write %s\n", f.final.c_str());
                ok = false;
                break;
            }
        } else if (f.emptied_each_run) {
            remove(f.final.c_str());
        }
    }
    if (ok)
        remove_stages();
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return ok;
}

void remove_stale_staging(const char *dir)
{
    DIR *d = opendir(dir);
    if (d == nullptr)
        return;
    std::vector<std::string> stale;
    while (const dirent *e = readdir(d))
        if (strncmp(e->d_name, kStageStem, sizeof kStageStem - 1) == 0)
            stale.push_back(join_path(std::string(dir), e->d_name));
    closedir(d);
    for (const std::string &path : stale) {
        struct stat st;
        if (!exists(path.c_str(), &st) || !S_ISDIR(st.st_mode))
            continue;
        remove_tree(path.c_str());
        printf(" %s removed: left by a run that was killed\n", path.c_str());
    }
}
