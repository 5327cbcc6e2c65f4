// The event's tables and logs of a run written in private staging
// directories and put in place, all of them or none, only when the run
// completes (korma_commit.h): a run that fails, gives up, is stopped or is
// killed leaves the earlier ones as they were, or the next run completes
// its commit.
#ifndef KORMA_STAGING_H
#define KORMA_STAGING_H

#include <string>
#include <vector>

#include "korma_commit.h"
#include "korma_records.h"

class dir_locks;

class run_staging {
public:
    run_staging() = default;
    run_staging(const run_staging &) = delete;
    run_staging &operator=(const run_staging &) = delete;
    // Removes the staging directories of a run that did not commit.
    ~run_staging();

    // Makes a staging directory ".KORMA_stage.XXXXXX" (mode 0700) in the
    // event directory cfg->result_dir and in cfg->log_dir (one when they
    // are the same directory), each registered for removal on a stop or a
    // give-up from its creation on (stop_cleanup.h), and points the run's
    // tables and logs into them: result_dir, log_dir (so ALLPARAM.LOG,
    // tps_surface.log and cobloc.log follow), run_log, debug_log and every
    // table path. Every staged file is made there at once, empty, with the
    // mode of the final file it replaces (else 0666 under the umask); the
    // table runs append to, Res_R_linear_fit.txt, is a copy of the earlier
    // one when there is one. Returns false after a message naming the
    // final directory or file and the system's reason when a staging
    // directory or file cannot be made (" pb to create a staging directory
    // in %s: %s"), a path would not fit (" pb: path too long for a staging
    // directory in %s", " pb: path too long for a staged file: %s"), or the
    // appended table cannot be copied (" pb to open %s: %s" when anything
    // but a regular file stands at its name, " pb to write %s: %s").
    bool begin(mm_config *cfg);

    // Puts the run's files in place, all or none: a staged file the run
    // wrote (not empty) replaces its final file; a final table or log that
    // every run starts empty (ALLPARAM.LOG, the result, all-results,
    // per-period and per-azimuth tables, run.log, debug.log,
    // tps_surface.log) is removed when the run left its staged file empty;
    // cobloc.log and Res_R_linear_fit.txt are then left as they were. The
    // earlier files are kept in the staging directories and the plan
    // written there before the first rename; on any failure every final
    // file is put back as it was. Returns true with the staging directories
    // removed; false after " pb to write <final>: <reason>" (a staged file
    // missing, a directory at a final name, an earlier file that cannot be
    // kept, a rename that fails). Stop signals wait until it returns.
    bool commit();

    // The configuration as it was before begin: the final paths.
    const mm_config &final_config() const { return final_; }


private:
    // One file of the run: its staged and final paths, and what becomes of
    // the final file when the run did not write it.
    struct staged_file {
        std::string staged, final;
        int stage;
        bool emptied_each_run; // removed when not written
    };
    struct stage_dir {
        std::string path;
        int handle;
    };

    // Index of the staging directory for the final directory dir, made
    // when needed; -1 after a message.
    int stage_for(const char *dir);
    // Points field (a path of QLN_PATH bytes) at name in the staging of dir.
    bool stage(char *field, const char *dir, const char *name, bool emptied_each_run);
    // Makes the staged files, empty, and copies the appended table in.
    bool make_staged_files();
    // The plan of the commit, each earlier file kept; false after a message.
    bool prepare(commit_plan *plan);
    void remove_stages();

    mm_config final_{};
    std::vector<std::string> final_dirs_;
    std::vector<stage_dir> stages_;
    std::vector<staged_file> files_;
};

// Takes the locks of the run's directories (lock_dirs) and, holding them,
// settles what killed runs left in the directories that receive staging
// (homes: the event directory and LOG_DIR), before the run reads anything:
// an interrupted commit is completed, or undone when it cannot be
// completed (the locks of the other directories it changes are taken too),
// and this user's other staging directories are removed, each with a line
// on the console. Nothing is changed in a directory whose lock is not held
// (no lock can be taken there), nor another user's staging directory.
void lock_and_settle(dir_locks *locks, std::vector<std::string> lock_dirs,
                     const std::vector<std::string> &homes);

#endif
