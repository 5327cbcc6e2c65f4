#include "tf_gmt_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "libQLN.h"
#include "stop_cleanup.h"

namespace {

const char conf_name[] = "gmt.conf";
const char dir_prefix[] = "tyvold_gmt.";

// Copies the working directory's gmt.conf to path, when it is a regular
// file.
void copy_conf(const std::string &path)
{
    FILE *in = open_input(conf_name, "rb");
    if (in == nullptr) {
        if (errno == EINVAL)
            printf(" ./%s is not a regular file: not used\n", conf_name);
        else if (errno != ENOENT)
            printf(" ./%s cannot be read (%s): not used\n", conf_name, strerror(errno));
        return;
    }
    FILE *out = open_output(path.c_str(), "wb");
    bool ok = out != nullptr;
    char buf[4096];
    size_t n;
    while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0)
        ok = fwrite(buf, 1, n, out) == n;
    ok = ok && !ferror(in);
    fclose(in);
    if (out != nullptr && close_output(out, path.c_str()) == 0)
        ok = false;
    if (!ok) {
        printf(" ./%s cannot be copied for GMT: not used\n", conf_name);
        unlink(path.c_str());
    }
}

int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    ::remove(path);
    return 0;
}

} // namespace

bool tf_gmt_dir::make()
{
    remove();
    char name[] = "tyvold_gmt.XXXXXX";
    if (mkdtemp(name) == nullptr)
        return false;
    dir_ = name;
    cleanup_ = stop_cleanup_add(name, true);
    copy_conf(file(conf_name));
    return true;
}

void tf_gmt_dir::remove_leftovers()
{
    DIR *d = opendir(".");
    if (d == nullptr)
        return;
    std::vector<std::string> dead;
    const size_t prefix = strlen(dir_prefix);
    while (const struct dirent *e = readdir(d)) {
        struct stat st;
        if (strncmp(e->d_name, dir_prefix, prefix) == 0 && strlen(e->d_name) == prefix + 6
            && lstat(e->d_name, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
            dead.push_back(e->d_name);
    }
    closedir(d);
    for (const std::string &name : dead) {
        printf(" removed ./%s, left by a run that was killed\n", name.c_str());
        nftw(name.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS);
    }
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
    if (rename(file(name).c_str(), name) == 0)
        return true;
    printf(" pb to put %s in place: %s\n", name, strerror(errno));
    return false;
}

void tf_gmt_dir::remove()
{
    if (dir_.empty())
        return;
    // Depth first, links removed as links.
    nftw(dir_.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS);
    dir_.clear();
    stop_cleanup_release(cleanup_);
    cleanup_ = -1;
}
