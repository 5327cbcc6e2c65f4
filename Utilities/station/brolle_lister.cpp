/*
 * Lists a directory's files that match a pattern by writing their paths to a listing file in
 * $QLN_TMP, or /tmp when env_value gives none, then reads them back into fixed rows. list_dir_unix
 * checks its arguments, has listing_through_file write the file, and reads it back through
 * read_paths.
 */
#include "brolle_lister.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "dir_listing.h"
#include "fatal.h"
#include "path_names.h"
#include "safe_files.h"
#include "text_fields.h"

namespace {

const char listing_name[] = "wkx_lst_dir.txt";

// Reads the listing back from f, one path a line, into names[0..max).
// Listed names hold no white space, so a line is the one word of a path.
int read_paths(FILE *f, int max, char names[][BROLLE_PATH])
{
    int count = 0;
    std::string path;
    // Reading stops at max names, at end of input, or at the first line shorter than two
    // characters.
    while (count < max && read_text_line(f, path) && path.size() >= 2) {
        // A row needs room for the terminator: with BROLLE_PATH 160, a 159-character path fits and
        // a 160-character one is skipped.
        if (path.size() >= BROLLE_PATH) {
            printf(" path longer than %d characters, skipped: %s\n", BROLLE_PATH - 1,
                   path.c_str());
            continue;
        }
        memcpy(names[count], path.c_str(), path.size() + 1);
        count++;
        printf("%s \n", path.c_str());
    }
    return count;
}

} // namespace

int list_dir_unix(int max, const char *directory, char names[][BROLLE_PATH], const char *pattern)
{
    const char *tmp = env_value("QLN_TMP");
    const std::string dir = tmp != nullptr ? tmp : "/tmp";
    const std::string listing = join_path(dir, listing_name);
    if (!listing_values_inert(directory, pattern, listing.c_str()))
        return -1;
    printf(" ls %s/%s > %s \n", directory, pattern, listing.c_str());
    const int count = listing_through_file(listing.c_str(), directory, pattern, LISTING_PATHS,
                                           [&](FILE *f) { return read_paths(f, max, names); });
    if (count == kListingReported)
        qln_fatal_after_key("%s", "");
    if (count < 0) {
        // errno is saved before printable_text and strerror run.
        const int error = errno;
        qln_fatal_after_key(" pb to open %s: %s\n", printable_text(listing.c_str()).c_str(),
                            strerror(error));
    }
    const int left = listing_left_out(count, max, directory, pattern, listing.c_str());
    printf("%s", left_out_message(left, pattern, directory, max, "converted").c_str());
    return count;
}
