// The event's tables and logs of a run written in private staging
// directories and put in place only when the run completes: a run that
// fails, gives up or is stopped leaves the earlier ones as they were.
#ifndef KORMA_STAGING_H
#define KORMA_STAGING_H

#include <string>
#include <vector>

#include "korma_records.h"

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
    // give-up (stop_cleanup.h), and points the run's tables and logs into
    // them: result_dir, log_dir (so ALLPARAM.LOG, tps_surface.log and
    // cobloc.log follow), run_log, debug_log and every table path. The
    // table runs append to, Res_R_linear_fit.txt, is copied in first when
    // it exists. Returns false after a message when a staging directory
    // cannot be made (" pb to create the directory %s"), a path would not
    // fit (" pb: path too long: %s"), or the appended table cannot be
    // copied: " pb to open %s \n" when anything but a regular file stands
    // at its name, " pb to write %s\n" when the copy fails.
    bool begin(mm_config *cfg);

    // Puts each file the run wrote in place of its final name (a rename),
    // removes the final files of the tables and logs that every run starts
    // empty (ALLPARAM.LOG, the result, all-results, per-period and
    // per-azimuth tables, run.log, debug.log, tps_surface.log) when the run
    // wrote none, and removes the staging directories. Returns false after
    // " pb to write %s\n" naming the final path when a file cannot be put
    // in place; nothing is renamed when a directory stands at a final name.
    // SIGINT, SIGTERM and SIGHUP wait until the files are in place.
    bool commit();

    // The configuration as it was before begin: the final paths.
    const mm_config &final_config() const { return final_; }

private:
    // One file of the run: its staged and final paths, and what becomes of
    // the final file when the run did not write it.
    struct staged_file {
        std::string staged, final;
        bool emptied_each_run; // removed when not written
    };
    struct stage_dir {
        std::string path;
        int handle;
    };

    // The staging directory for the final directory dir, made when needed.
    const stage_dir *stage_for(const char *dir);
    // Points field (a path of QLN_PATH bytes) at name in the staging of dir.
    bool stage(char *field, const char *dir, const char *name, bool emptied_each_run);
    void remove_stages();

    mm_config final_{};
    std::vector<std::string> final_dirs_;
    std::vector<stage_dir> stages_;
    std::vector<staged_file> files_;
};

// Removes what runs killed outright (SIGKILL) left in dir: staging
// directories ".KORMA_stage.*", with a line naming each. Call it only while
// holding dir's lock, which every live run staging in dir holds.
void remove_stale_staging(const char *dir);

#endif
