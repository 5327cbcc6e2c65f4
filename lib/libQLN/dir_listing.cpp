/*
 * Builds directory listings without a command interpreter. dir_entries reads a directory and keeps
 * the sorted names that match the pattern, are plain words, name regular files and are not the
 * listing's own files. listing_through_file writes those entries into the run's own file, hands it
 * to the caller's reader and then puts it at the listing's name. count_listable and
 * listing_left_out rerun the same filter without messages to tell how many entries a full table
 * dropped. The remaining helpers check input text and directories before a listing is made.
 */
#include "dir_listing.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "fatal.h"
#include "path_names.h"
#include "result_file.h"
#include "safe_files.h"
#include "text_fields.h"

namespace {

// 1 when the two paths name one directory.
bool same_directory(const char *a, const char *b)
{
    struct stat sa, sb;
    // stat follows links, and a failure on either path gives 0.
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

} // namespace

int interpreter_inert(const char *text)
{
    static const char allowed[] = "/._-+,:@=*?";
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
        const bool ascii_alnum = (*p >= '0' && *p <= '9') || (*p >= 'A' && *p <= 'Z')
                                 || (*p >= 'a' && *p <= 'z');
        if (!ascii_alnum && *p < 0x80 && strchr(allowed, *p) == nullptr)
            return 0;
    }
    return 1;
}

int listing_values_inert(const char *dir, const char *pattern, const char *listing_path)
{
    // Checked in the order dir, pattern, listing_path; only the first failing value is named.
    for (const char *value : {dir, pattern, listing_path}) {
        if (!interpreter_inert(value)) {
            printf(" listing refused: \"%s\" holds a character a command interpreter would act on\n",
                   printable_text(value).c_str());
            return 0;
        }
    }
    return 1;
}

int listing_through_file(const char *listing_path, const char *dir, const char *pattern,
                         listing_form form, const std::function<int(FILE *)> &read)
{
    // The run's own file, beside the listing's name and registered for
    // removal from the start; whatever stands at the name is left to the
    // rename.
    result_file own;
    FILE *f = own.open(listing_path, "w+", result_file::replace_any | result_file::owner_only);
    if (f == nullptr)
        return -1;
    // Receives the errno of a failed opendir from dir_entries, or 0.
    int unread = 0;
    for (const std::string &entry : dir_entries(dir, pattern, form, listing_path, &unread))
        fprintf(f, "%s\n", entry.c_str());
    // A directory that exists but cannot be read now (no descriptor left)
    // is no empty one (dir_entries has said so); a missing one lists
    // nothing.
    if (unread != 0 && unread != ENOENT && unread != ENOTDIR)
        return kListingReported;
    // Cleared first, so a stream error that sets no errno is reported with -1.
    errno = 0;
    if (fflush(f) != 0 || ferror(f) != 0) {
        print_write_failure(listing_path, errno != 0 ? errno : -1);
        return kListingReported;
    }
    // Preset so that a reader returning -1 without setting errno still leaves errno set.
    errno = EIO;
    const int count = fseek(f, 0, SEEK_SET) == 0 ? read(f) : -1;
    if (count < 0)
        return -1;
    // A positive result means the file now stands at the listing's name and a zero result means
    // the failure was already reported; any other value goes on to set the file aside.
    const int placed = own.try_commit();
    if (placed > 0)
        return count;
    if (placed == 0)
        return kListingReported;
    // Another user's file (a shared /tmp refuses to replace it) or a
    // directory at the name: the run's own file stands in for it until the
    // run ends.
    const std::string why = strerror(errno);
    const std::string aside = own.set_aside();
    printf(" %s cannot be replaced (%s): the listing is in %s\n",
           printable_text(listing_path).c_str(), why.c_str(), printable_text(aside.c_str()).c_str());
    return count;
}

const char *listing_pattern(const char *pattern)
{
    // "*.*" would otherwise need a dot in the name, and "" would match nothing.
    if (pattern[0] == '\0' || strcmp(pattern, "*.*") == 0)
        return "*";
    return pattern;
}

int listing_match(const char *pattern, const char *name)
{
    // FNM_PERIOD keeps "*" from matching a leading dot, so ".hidden" is listed only by a pattern
    // that starts with ".".
    return fnmatch(listing_pattern(pattern), name, FNM_PERIOD) == 0;
}

int listable_entry(const char *dir, const char *name, int report)
{
    bool plain = true;
    std::string shown;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; p++) {
        // Bytes up to the space (tab, newline, every control byte) and DEL are refused; bytes
        // above 127 pass.
        const bool bad = *p <= ' ' || *p == 0x7f;
        plain = plain && !bad;
        shown.push_back(bad ? '?' : static_cast<char>(*p));
    }
    if (!plain) {
        if (report)
            printf(" \"%s\": name holds white space or a control character, left out\n",
                   printable_text(shown.c_str()).c_str());
        return 0;
    }
    struct stat st;
    const std::string path = join_path(std::string(dir[0] != '\0' ? dir : "."), name);
    // A failing stat keeps the entry, since an entry that has gone counts as listable. Because
    // stat follows links, a link to a regular file passes.
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (report)
            printf(" %s: not a regular file, left out\n", printable_text(name).c_str());
        return 0;
    }
    return 1;
}

int own_listing_entry(const char *dir, const char *name, const char *listing_path)
{
    if (listing_path == nullptr)
        return 0;
    const char *base = listing_path + get_name(listing_path);
    const size_t n = strlen(base);
    const size_t len = strlen(name);
    // The name itself, a run's private file beside it, or the name with a
    // dot and six characters (a listing file of that form).
    const bool listing_file = strcmp(name, base) == 0 || is_private_name(name, base)
                              || (len == n + 7 && strncmp(name, base, n) == 0 && name[n] == '.');
    if (!listing_file)
        return 0;
    const std::string listing_dir(listing_path, static_cast<size_t>(base - listing_path));
    // The directories are compared by device and inode, so "." and the same directory's full path
    // agree; a listing path without a directory part means ".".
    return same_directory(dir[0] != '\0' ? dir : ".",
                          listing_dir.empty() ? "." : listing_dir.c_str())
               ? 1
               : 0;
}

std::vector<std::string> dir_entries(const char *dir, const char *pattern, listing_form form,
                                     const char *listing_path, int *error)
{
    const char *where = (dir[0] != '\0') ? dir : ".";
    std::vector<std::string> names;
    if (error != nullptr)
        *error = 0;
    DIR *d = opendir(where);
    if (d == nullptr) {
        const int e = errno;
        printf(" pb to open directory %s: %s\n", printable_text(where).c_str(), strerror(e));
        if (error != nullptr)
            *error = e;
        return names;
    }
    while (const struct dirent *e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
            continue;
        // With a null pattern nothing is filtered: no match, own-file or listable test runs and no
        // message is printed.
        if (pattern != nullptr
            && (!listing_match(pattern, e->d_name) || own_listing_entry(where, e->d_name, listing_path)
                || !listable_entry(where, e->d_name)))
            continue;
        // Paths are joined onto where, not dir, so an empty dir is joined as ".".
        names.push_back(form == LISTING_PATHS ? join_path(std::string(where), e->d_name)
                                                  : std::string(e->d_name));
    }
    closedir(d);
    // std::string compares chars as unsigned bytes, so the order is bytewise and does not depend
    // on readdir's order.
    std::sort(names.begin(), names.end());
    return names;
}

int count_listable(const char *dir, const char *pattern, const char *listing_path)
{
    const char *where = (dir[0] != '\0') ? dir : ".";
    int count = 0;
    // The entries are listed unfiltered and filtered here with report 0, so counting prints none
    // of the left-out messages that dir_entries would.
    for (const std::string &e : dir_entries(where, nullptr, LISTING_NAMES))
        count += listing_match(pattern, e.c_str()) && !own_listing_entry(where, e.c_str(), listing_path)
                 && listable_entry(where, e.c_str(), 0);
    return count;
}

int listing_left_out(int listed, int max, const char *dir, const char *pattern,
                     const char *listing_path)
{
    // A table with room to spare held every entry. Only a full one is recounted: with max 100,
    // listed 100 and 130 listable, 30 were left out.
    if (listed < max)
        return 0;
    const int total = count_listable(dir, pattern, listing_path);
    // Entries removed since the listing can make total smaller than listed; this gives 0, never a
    // negative count.
    return total > listed ? total - listed : 0;
}

std::string left_out_message(int left, const char *pattern, const char *dir, int max,
                             const char *verb)
{
    if (left <= 0)
        return std::string();
    char line[3 * QLN_PATH];
    // snprintf truncates a line that is too long for the buffer instead of overrunning it.
    snprintf(line, sizeof line, " %d files %s in %s are left out: at most %d are %s\n", left,
             printable_text(pattern).c_str(), printable_text(dir).c_str(), max, verb);
    return line;
}

int input_directory_usable(const char *what, const char *dir)
{
    const char *where = (dir[0] != '\0') ? dir : ".";
    const std::string shown = printable_text(where);
    struct stat st;
    if (stat(where, &st) != 0) {
        // The errno from stat tells a name that is absent apart from one that exists but cannot be
        // reached (EACCES, say).
        if (errno == ENOENT || errno == ENOTDIR)
            printf(" pb: %s %s does not exist\n", what, shown.c_str());
        else
            printf(" pb: %s %s cannot be reached (%s)\n", what, shown.c_str(), strerror(errno));
        return 0;
    }
    if (!S_ISDIR(st.st_mode)) {
        printf(" pb: %s %s is not a directory\n", what, shown.c_str());
        return 0;
    }
    // The directory is opened and closed at once only to prove it can be read; a directory without
    // read permission fails here.
    DIR *d = opendir(where);
    if (d == nullptr) {
        printf(" pb: %s %s cannot be listed (%s)\n", what, shown.c_str(), strerror(errno));
        return 0;
    }
    closedir(d);
    return 1;
}

void require_input_directory(const char *what, const char *dir)
{
    if (!input_directory_usable(what, dir))
        qln_fatal("%s", "");
}
