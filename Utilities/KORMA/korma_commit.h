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
//
// The plan names its staging directories by name and identity, with the
// identity of the directory each lies in, never by path: every step is
// made through the descriptors of those directories (commit_dirs).
#ifndef KORMA_COMMIT_H
#define KORMA_COMMIT_H

#include <string>
#include <sys/stat.h>
#include <vector>

// A file by device and inode: what a step of the plan looks for, so that
// each step can tell whether it was made and none is made twice.
struct file_id {
    unsigned long long dev = 0, ino = 0;
    bool operator==(const file_id &o) const { return dev == o.dev && ino == o.ino; }
    bool operator!=(const file_id &o) const { return !(*this == o); }
};

file_id id_of(const struct stat &st);

// The identity of the entry name of the directory open at dirfd (not
// following a link); false when nothing stands there.
bool identify_at(int dirfd, const std::string &name, file_id *id);

// What the commit does to a final file.
enum class commit_action {
    replace, // the staged file replaces it (or is put where none stood)
    remove,  // it is removed: a table every run starts empty, left empty
};

// One final file the commit changes.
struct commit_entry {
    int stage = 0;        // index of its staging directory in the plan
    commit_action action = commit_action::replace;
    std::string name;     // file name, the same staged, kept and final
    file_id staged;       // the staged file (replace)
    bool earlier = false; // a file stood at the final name
    file_id earlier_id;   // that file
    file_id kept;         // its copy kept in the staging directory
};

// A staging directory of the plan.
struct commit_stage {
    // What its final directory is to the run that made it: bit kEventDir,
    // bit kLogDir, or both when they are one directory.
    int role = 0;
    std::string name; // its name in its final directory
    file_id id;       // the staging directory
    file_id home;     // its final directory
};
const int kEventDir = 1, kLogDir = 2;

struct commit_plan {
    std::vector<commit_stage> stages; // the last is the commit point
    std::vector<commit_entry> entries;
};

// The plan's directories, open: for each staging directory, the
// descriptor of its final directory and its own (-1 when it is gone).
// Not owned.
struct commit_dirs {
    std::vector<int> home, stage;
};

// A step that could not be made: the final file (stage and name) or, with
// an empty name, the final directory of that stage, and the system's
// reason.
struct commit_failure {
    int stage = -1;
    std::string name;
    int error = 0;
};

// File names in a staging directory.
extern const char kPlanName[], kGoName[], kUndoName[], kKeptPrefix[];

// Writes the plan into the staging directory open at stage as kPlanName,
// whole: written beside, synced, renamed, and the directory synced. False
// with errno set.
bool write_plan(const commit_plan &plan, int stage);

// Reads the plan open at fd; false when it is not one whole plan.
bool read_plan(int fd, commit_plan *plan);

enum class commit_state { undecided, forward, undo };

// How the commit stands, read from its commit point.
commit_state commit_decision(const commit_dirs &dirs);

// Records that the commit is decided (kPlanName renamed to kGoName at the
// commit point, the point synced). False with errno set.
bool decide_forward(const commit_dirs &dirs);

// Records that the commit is undone (kGoName renamed to kUndoName at the
// commit point, the point synced). False with errno set.
bool decide_undo(const commit_dirs &dirs);

// Makes every step of a decided commit that is not made yet: each staged
// file renamed over its final name, each final name to remove removed; the
// final directories then synced. A step replaces or removes a final file
// only while it is still the earlier file the plan recorded (or no file,
// where none stood): a newer file stands, and its step goes into *newer. A
// step already made is passed over, so a commit interrupted anywhere, even
// in here, is completed by calling this again. False at the first step
// that cannot be made, with *failed.
bool roll_forward(const commit_plan &plan, const commit_dirs &dirs, commit_failure *failed,
                  std::vector<commit_failure> *newer);

// Undoes every step made: each final name that holds its staged file gets
// its kept earlier file back (or is removed when none stood there), each
// final name removed gets its earlier file back. Idempotent as
// roll_forward. Goes on past a step that fails; false then, with the first
// such step in *failed.
bool roll_back(const commit_plan &plan, const commit_dirs &dirs, commit_failure *failed);

// Removes the staging directories of the plan, the commit point last, so
// that a plan found in one of them always has its commit point to say how
// it stands.
void remove_staging(const commit_plan &plan, const commit_dirs &dirs);

#endif
