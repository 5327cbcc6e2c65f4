/*
 * Holds the constants of the two Earth models and a run-wide cache. While a korma_tables_kept
 * lives, keep_table stores tables by key and find_kept_table returns them; open_rewritten keeps
 * each rewritten output open, and end_rewrite then cuts it to the new text's length instead of
 * closing it. The destructor clears the cache and closes every kept stream, calling qln_fatal when
 * a close fails. file_identity turns a regular file's stat fields into a byte-string key.
 */
#include "korma_model.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <utility>
#include <cerrno>

#include "fatal.h"
#include "path_names.h"
#include "safe_files.h"
#include "shown_name.h"

namespace {

// Fields in earth_model order: name, regions, R, nrow, ncol, Rayleigh periods, Love periods,
// named_regions; "zel" is a 36 x 72 grid of 5-degree blocks (180/5, 360/5) with 10 regions.
const earth_model MODELS[] = {
    {"ubo", 7, 10.0, 18, 36, 31, 13, false},
    {"zel", 10, 5.0, 36, 72, 32, 32, true},
};

// Set only while a korma_tables_kept lives; both maps are shared by every function below.
bool keeping = false;
std::map<std::string, kept_table> kept;
// Outputs rewritten in place while keeping: path -> open stream.
std::map<std::string, FILE *> rewritten;

} // namespace

korma_tables_kept::korma_tables_kept() { keeping = true; }

korma_tables_kept::~korma_tables_kept()
{
    keeping = false;
    kept.clear();
    while (!rewritten.empty()) {
        // The path is copied before the erase, which destroys the key its c_str() would point
        // into.
        const std::string path = rewritten.begin()->first;
        FILE *f = rewritten.begin()->second;
        rewritten.erase(rewritten.begin());
        if (!close_output(f, path.c_str()))
            qln_fatal("%s", "");
    }
}

const kept_table *find_kept_table(const std::string &key)
{
    // Outside a kept scope nothing is found, whatever the map holds.
    if (!keeping)
        return nullptr;
    const auto it = kept.find(key);
    return it == kept.end() ? nullptr : &it->second;
}

void keep_table(const std::string &key, kept_table t)
{
    // A second keep under the same key replaces the first table.
    if (keeping)
        kept[key] = std::move(t);
}

const earth_model *find_earth_model(const char *name)
{
    // Exact, case-sensitive match: "Zel" or "" gives null.
    for (const earth_model &m : MODELS)
        if (strcmp(name, m.name) == 0)
            return &m;
    return nullptr;
}

std::string model_file(const char *dir, const char *stem, const char *model)
{
    return join_path(std::string(dir), std::string(stem) + "." + model);
}

void drop_kept_table(const std::string &key) { kept.erase(key); }

FILE *open_rewritten(const char *path)
{
    // Not keeping: a fresh stream each call, which end_rewrite closes.
    if (!keeping)
        return open_output(path);
    const auto it = rewritten.find(path);
    if (it == rewritten.end()) {
        FILE *f = open_output(path);
        if (f != nullptr)
            rewritten[path] = f;
        return f;
    }
    // Rewinding writes the new text over the old; end_rewrite cuts any longer tail.
    rewind(it->second);
    return it->second;
}

void end_rewrite(FILE *f, const char *path)
{
    const auto it = rewritten.find(path);
    // A stream not registered for this path (opened while not keeping) is just closed.
    if (it == rewritten.end() || it->second != f) {
        if (!close_output(f, shown_name(path).c_str()))
            qln_fatal("%s", "");
        return;
    }
    // The position after writing is the new length: old text of 500 bytes, new of 300, the file is
    // cut to 300.
    const long end = ftell(f);
    // A write refused earlier left its mark on the stream, not its reason.
    errno = EIO;
    // On any failure the stream is erased from the map and closed before the fatal message, so the
    // destructor does not close it again.
    if (fflush(f) != 0 || ferror(f) != 0 || end < 0 || ftruncate(fileno(f), end) != 0) {
        const int e = errno;
        rewritten.erase(it);
        fclose(f);
        qln_fatal(" pb to write %s: %s\n", shown_name(path).c_str(), strerror(e));
    }
}

std::string file_identity(const char *path)
{
    struct stat st;
    // lstat, so a symbolic link gives the empty identity, like a missing file.
    if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return std::string();
    const long long id[] = {static_cast<long long>(st.st_dev),  static_cast<long long>(st.st_ino),
                            static_cast<long long>(st.st_size), st.st_mtim.tv_sec,
                            st.st_mtim.tv_nsec,                 st.st_ctim.tv_sec,
                            st.st_ctim.tv_nsec};
    // The seven fields as 56 raw bytes; two identities are equal only when every field is.
    return std::string(reinterpret_cast<const char *>(id), sizeof id);
}
