#include "brolle_lister.h"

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
    while (count < max && read_text_line(f, path) && path.size() >= 2) {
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
    for (const char *value : {directory, pattern, listing.c_str()}) {
        if (!interpreter_inert(value)) {
            printf(" listing refused: \"%s\" holds a character a command interpreter would act on\n",
                   value);
            return -1;
        }
    }
    printf(" ls %s/%s > %s \n", directory, pattern, listing.c_str());
    // Written to a new file of this run's own and read back from it, then
    // renamed into place: a link planted at the listing name is replaced,
    // never followed, and two runs never read each other's listing.
    std::string own;
    FILE *f = create_temp_file(dir.c_str(), listing_name, &own);
    int count = -1;
    if (f != nullptr) {
        for (const std::string &path : dir_entries(directory, pattern, LISTING_PATHS))
            fprintf(f, "%s\n", path.c_str());
        if (fflush(f) == 0 && ferror(f) == 0 && fseek(f, 0, SEEK_SET) == 0)
            count = read_paths(f, max, names);
        if (fclose(f) != 0 || rename(own.c_str(), listing.c_str()) != 0)
            count = -1;
        if (count < 0)
            unlink(own.c_str());
    }
    if (count < 0)
        qln_fatal_after_key(" pb to open %s\n", listing.c_str());
    return count;
}
