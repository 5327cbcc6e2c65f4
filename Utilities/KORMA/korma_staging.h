// The event's tables and logs of a run written in private staging
// directories and put in place, all of them or none, only when the run
// completes (korma_commit.h): a run that fails, gives up, is stopped or is
// killed leaves the earlier ones as they were, or the next run completes
// its commit (korma_settle.h).
#ifndef KORMA_STAGING_H
#define KORMA_STAGING_H

#include <string>
#include <vector>

#include "dir_handle.h"
#include "korma_commit.h"
#include "korma_records.h"

// A directory that receives the event's tables or logs, open once.
struct korma_home {
    dir_handle dir;
    int role = 0; // kEventDir, kLogDir, or both when they are one directory
};

// True when name is a file that KORMA puts in a directory of that role
// through its commit.
bool korma_committed_name(const std::string &name, int role);

// Name stem of a staging directory; no listing pattern without a leading
// dot matches it.
extern const char kStageStem[];

class run_staging {
public:
    run_staging() = default;
    run_staging(const run_staging &) = delete;
    run_staging &operator=(const run_staging &) = delete;
    // Removes the staging directories of a run that did not commit.
    ~run_staging();

    // Opens the event directory cfg->result_dir and cfg->log_dir once
    // (dir_handle::open: a link of another user at either is refused); one
    // home when they are the same directory. False after
    // " pb to open the directory <dir>: <reason>".
    bool open_homes(const mm_config &cfg);
    const std::vector<korma_home> &homes() const { return homes_; }

    // Makes a staging directory ".KORMA_stage.XXXXXX" (mode 0700) in each
    // home, through the home's descriptor, checks that it is the empty
    // directory of this user just made, and keeps it open; each is
    // registered for removal on a stop or a give-up from its creation on
    // (stop_cleanup.h). Points the run's tables and logs into them:
    // result_dir, log_dir (so ALLPARAM.LOG, tps_surface.log and cobloc.log
    // follow), run_log, debug_log and every table path, each reaching its
    // staging directory through the directory's descriptor (dir_handle::via)
    // so that no rename of a name in the home redirects a write. Every
    // staged file is made there at once, empty, mode 0600; the table runs
    // append to, Res_R_linear_fit.txt, is a copy of the earlier one when
    // there is one. Returns false after a message naming the final
    // directory or file and the system's reason when a staging directory or
    // file cannot be made (" pb to create a staging directory in %s: %s"), a
    // path would not fit (" pb: path too long for a staged file: %s"), or
    // the appended table cannot be copied (" pb to open %s: %s" when
    // anything but a regular file stands at its name, " pb to write %s:
    // %s").
    bool begin(mm_config *cfg);

    // Puts the run's files in place, all or none: a staged file the run
    // wrote (not empty) replaces its final file, taking that file's mode
    // (else 0666 under the umask) just before; a final table or log that
    // every run starts empty (ALLPARAM.LOG, the result, all-results,
    // per-period and per-azimuth tables, run.log, debug.log,
    // tps_surface.log) is removed when the run left its staged file empty;
    // cobloc.log and Res_R_linear_fit.txt are then left as they were. The
    // earlier files are kept in the staging directories and the plan
    // written there before the first rename; on any failure every final
    // file is put back as it was. Returns true with the staging directories
    // removed, the results declared in place (a stop from now on says they
    // are, and ends the run with status 1); false after
    // " pb to write <final>: <reason>" (a staged file missing, a directory
    // at a final name, an earlier file that cannot be kept, a rename that
    // fails), and, when the undoing cannot be recorded, after a line that
    // says the next run of the event completes the commit instead. Stop
    // signals wait until it returns.
    bool commit();

    // The configuration as it was before begin: the final paths.
    const mm_config &final_config() const { return final_; }

private:
    // One file of the run: its name, its staging directory, and what
    // becomes of the final file when the run did not write it.
    struct staged_file {
        std::string name;
        int stage;
        bool emptied_each_run; // removed when not written
    };
    struct stage_dir {
        dir_handle dir;
        std::string name; // in its home
        int handle;       // its registration for removal
    };

    // Index of the staging directory of home h, made when needed; -1 after
    // a message.
    int stage_for(size_t h);
    // Points field (a path of QLN_PATH bytes) at name in the staging of
    // home h.
    bool stage(char *field, size_t h, const char *name, bool emptied_each_run);
    // Makes the staged files, empty, and copies the appended table in.
    bool make_staged_files();
    // The plan of the commit, each earlier file kept and each staged file
    // given its final mode; false after a message.
    bool prepare(commit_plan *plan);
    commit_dirs dirs() const;
    std::string final_path(int stage, const std::string &name) const;
    // The final file or directory a failed step names.
    std::string failure_path(const commit_failure &f) const;
    // Removes the staging directories and their registrations.
    void remove_stages();
    // Closes the staging directories, leaving them where they are.
    void leave_stages();

    mm_config final_{};
    std::vector<korma_home> homes_;
    std::vector<stage_dir> stages_;  // stages_[i] lies in homes_[i]
    std::vector<staged_file> files_;
};

#endif
