// Putting a run's staged tables and logs in place all or nothing, even
// across a kill or a power cut: a plan (the journal) written in every
// staging directory before the first rename, a copy of each earlier file
// kept beside it, and one rename that decides the commit.
//
// In a staging directory <dir>/.KORMA_stage.XXXXXX:
//   <name>          the staged file that becomes <dir>/<name>
//   earlier.<name>  the earlier <dir>/<name>, kept (a hard link, else a copy)
//   commit.plan     the plan, whole (written as commit.new, then renamed)
// and in the last staging directory of the plan, the commit point, the
// plan renamed to commit.go once every plan and kept file is in place (the
// commit is decided: it is completed), or to commit.undo when a rename
// failed (it is undone). Without either, nothing was renamed yet.
#ifndef KORMA_COMMIT_H
#define KORMA_COMMIT_H

#include <string>
#include <sys/types.h>
#include <vector>

// A file by device and inode: what a step of the plan looks for, so that
// each step can tell whether it was made and none is made twice.
struct file_id {
    unsigned long long dev = 0, ino = 0;
    bool operator==(const file_id &o) const { return dev == o.dev && ino == o.ino; }
};

// One final file the commit changes.
struct commit_entry {
    int stage = 0;       // index of its staging directory in the plan
    char action = 'R';   // 'R': the staged file replaces it; 'D': it is removed
    std::string name;    // file name, the same staged, kept and final
    file_id staged;      // the staged file ('R')
    bool earlier = false; // a file stood at the final name
    file_id earlier_id;  // that file
    file_id kept;        // its copy kept in the staging directory
};

struct commit_plan {
    std::vector<std::string> stages; // absolute paths; the last is the commit point
    std::vector<commit_entry> entries;

    std::string final_path(const commit_entry &e) const;
    std::string staged_path(const commit_entry &e) const;
    std::string kept_path(const commit_entry &e) const;
    // The directories the commit puts files in, one each.
    std::vector<std::string> final_dirs() const;
};

// File names in a staging directory.
extern const char kPlanName[], kGoName[], kUndoName[], kKeptPrefix[];

// Whether a commit is made durable against a power cut: every staged file,
// plan and directory synced before the step that relies on it.
extern const bool kSyncCommit;

// The identity of what stands at path (not following a link); false when
// nothing does.
bool identify(const std::string &path, file_id *id);

// Syncs the file or directory at path to its device when kSyncCommit is set.
// False with errno set when that fails.
bool sync_path(const std::string &path);

// Writes the plan into the staging directory stage as kPlanName, whole
// (written beside and renamed, synced first). False with errno set.
bool write_plan(const commit_plan &plan, const std::string &stage);

// Reads the plan at path; false when it is not one whole plan.
bool read_plan(const std::string &path, commit_plan *plan);

enum class commit_state { undecided, forward, undo };

// How the commit stands, read from its commit point.
commit_state commit_decision(const commit_plan &plan);

// Records that the commit is undone (commit.go renamed to commit.undo).
bool decide_undo(const commit_plan &plan);

// Makes every step of a decided commit that is not made yet: each staged
// file renamed over its final name, each final name to remove removed; the
// final directories then synced. A step already made is passed over, so a
// commit interrupted anywhere, even in here, is completed by calling this
// again. False at the first step that cannot be made, its final path in
// *failed and the system's reason in errno.
bool roll_forward(const commit_plan &plan, std::string *failed);

// Undoes every step made: each final name that holds its staged file gets
// its kept earlier file back (or is removed when none stood there), each
// final name removed gets its earlier file back. Idempotent as
// roll_forward. Goes on past a step that fails; false then, with the first
// such final path in *failed and errno set.
bool roll_back(const commit_plan &plan, std::string *failed);

// Removes the staging directories of the plan, the commit point last, so
// that a plan found in one of them always has its commit point to say how
// it stands.
void remove_staging(const commit_plan &plan);

#endif
