/*
 * Keeps a private scratch directory for GMT in the working directory. make drops any directory the
 * object already holds, then creates a fresh one through make_registered and copies gmt.conf into
 * it. run executes a script there and place renames its results into the working directory. remove
 * deletes the tree and releases the stop-cleanup registration, and the destructor calls it, so the
 * directory lives no longer than the object. remove_leftovers sweeps directories with the same
 * prefix that earlier runs left behind.
 */
#include "tf_gmt_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "dir_locks.h"
#include "file_copy.h"
#include "libQLN.h"
#include "result_file.h"
#include "stale_sweep.h"
#include "stop_cleanup.h"

namespace {

const char conf_name[] = "gmt.conf";
const char dir_prefix[] = "tyvold_gmt.";

// Copies the working directory's gmt.conf to path, when it is a regular
// file.
void copy_conf(const std::string &path)
{
    // A successful copy, or no ./gmt.conf at all (ENOENT), prints nothing.
    if (copy_file(conf_name, path.c_str(), 0600) || errno == ENOENT)
        return;
    // EINVAL from copy_file is reported as a gmt.conf that is not a regular file.
    if (errno == EINVAL)
        printf(" ./%s is not a regular file: not used\n", conf_name);
    else
        printf(" ./%s cannot be copied for GMT (%s): not used\n", conf_name, strerror(errno));
}

} // namespace

bool tf_gmt_dir::make()
{
    // Calling make again first removes the directory this object already holds, so one object
    // never owns two.
    remove();
    std::string name;
    int handle = -1;
    // On failure dir_ stays empty and cleanup_ stays -1, so remove and the destructor then do
    // nothing.
    if (make_registered(dir_prefix, true, [](const char *p) { return mkdir(p, 0700); }, &name,
                        &handle)
        < 0)
        return false;
    dir_ = name;
    cleanup_ = handle;
    copy_conf(file(conf_name));
    return true;
}

void tf_gmt_dir::remove_leftovers(const dir_locks &locks)
{
    stale_entries leftovers;
    leftovers.prefix = dir_prefix;
    leftovers.directories = true;
    leftovers.locks = &locks;
    for (const std::string &name : sweep_stale(leftovers))
        printf(" removed ./%s, left by a run that was killed\n", name.c_str());
}

std::string tf_gmt_dir::file(const char *name) const
{
    return join_path(dir_, name);
}

int tf_gmt_dir::run(const char *script) const
{
    // The directory's name is made of letters, digits, "_" and "."; "./"
    // keeps cd from looking for it along CDPATH.
    return run_command(("cd ./" + dir_ + " && exec sh -e ./" + script).c_str());
}

bool tf_gmt_dir::place(const char *name) const
{
    return put_in_place(file(name).c_str(), name) == 1;
}

void tf_gmt_dir::remove()
{
    // An empty dir_ means nothing was made or it was already removed, so a second call, including
    // the destructor's, does nothing.
    if (dir_.empty())
        return;
    // The stop-cleanup registration is released only after the tree is gone.
    remove_tree(dir_.c_str());
    dir_.clear();
    stop_cleanup_release(cleanup_);
    cleanup_ = -1;
}
