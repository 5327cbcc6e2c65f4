// What runs of the event that were killed outright left in its
// directories, settled by the next run before it reads a trace.
#ifndef KORMA_SETTLE_H
#define KORMA_SETTLE_H

#include <string>
#include <vector>

#include "korma_staging.h"

class dir_locks;

// Takes the locks of the run's directories (lock_dirs) and, holding them,
// settles what killed runs left in the homes (the event directory and
// LOG_DIR, open), each step through the homes' descriptors:
// - a staging directory of this user without a plan is removed;
// - one with a plan holds an interrupted commit: completed when it was
//   decided, undone when it was being undone or cannot be completed, its
//   staging removed when it was not decided. Only a plan that is a regular
//   file of this user, whose staging directories are this run's (by name
//   and by the identity the plan recorded, in homes that are this run's,
//   by identity too) and whose files are ones KORMA writes there is acted
//   on. The staging of an undecided commit of a copied tree is removed;
//   any other plan is left as it is, named once with the reason and how
//   to remove it.
// Each with a line on the console. Then the private files that killed runs
// left in every locked directory are removed (sweep_private_files).
// Nothing is changed in a directory whose lock is not held (no lock can be
// taken there), nor in another user's staging directory. A home replaced
// by another directory between its opening and its lock ends the run
// (" pb to open the directory <dir>: it was replaced while the run started").
void lock_and_settle(dir_locks *locks, const std::vector<std::string> &lock_dirs,
                     const std::vector<korma_home> &homes);

#endif
