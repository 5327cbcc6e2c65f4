/*
 * Runs one tornel conversion. It checks the three arguments, reads the tornel.ini settings into
 * cfg, and checks that the source may be listed. It then creates the destination and lists up to
 * TORNEL_MAX_FILES matching names. Each joined path goes to one Ctornel converter, which shares
 * the same settings for every trace. The exit status counts both failed traces and matches left
 * out of the table.
 */
#include "tornel_run.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "Cread_file.h"
#include "Ctornel.h"
#include "libQLN.h"
#include "tornel_records.h"

namespace {

// Copies argument `value` into dst of TORNEL_NAME bytes, or ends the run:
// a value cut short would name another directory.
void store_argument(char *dst, const char *value, const char *what, bool may_be_empty)
{
    // A refused copy ends the run before anything is printed beyond the arguments or created.
    if (!copy_text(dst, TORNEL_NAME, value))
        qln_fatal(" pb: %s is longer than %d characters: %s\n", what, TORNEL_NAME - 1,
                  printable_text(value).c_str());
    if (!may_be_empty && value[0] == '\0')
        qln_fatal(" pb: %s is empty\n", what);
}

} // namespace

int tornel_main(int argc, char **argv)
{
    // The count is checked before any argument is touched, so argv[1..3] exist below.
    if (argc != 4)
        qln_fatal("\n\n usage: tornel SOURCE_DIR DEST_DIR SELECT\n\n");
    printf(" arguments :\n");
    printf(" source_dir:%s\n", printable_text(argv[1]).c_str());
    printf(" dest_dir  :%s\n", printable_text(argv[2]).c_str());
    printf(" select    :%s\n", printable_text(argv[3]).c_str());

    char source[TORNEL_NAME], dest[TORNEL_NAME], select[TORNEL_NAME];
    store_argument(source, argv[1], "SOURCE_DIR", false);
    store_argument(dest, argv[2], "DEST_DIR", false);
    store_argument(select, argv[3], "SELECT", true);

    init cfg;
    // cfg starts all 0, the state the settings keep when tornel.ini cannot be opened.
    memset(&cfg, 0, sizeof cfg);
    Cread_file config;
    // The result chooses the path: negative for a refused file, 0 when nothing was read, positive
    // to go on.
    const int read = config.read_file_init(&cfg);
    if (read < 0)
        qln_fatal(" pb: %s refused\n", TORNEL_INI);
    // Without its settings no trace can get a WAV header: nothing is done.
    if (read == 0) {
        // When getcwd fails, the message names "the working directory" instead of a path.
        char cwd[PATH_MAX];
        qln_fatal(" pb: no trace can be converted without %s, looked for in %s\n", TORNEL_INI,
                  getcwd(cwd, sizeof cwd) != nullptr ? cwd : "the working directory");
    }

    // Nothing is created for a source that cannot be listed.
    if (!listing_allowed(source, select))
        return -1;
    // This check comes before make_dir, so no destination is created for a source that is no
    // directory.
    require_input_directory("SOURCE_DIR", source);
    // Created one level deep, mode 0777 under the umask; an existing
    // directory keeps its permissions.
    if (!make_dir(dest))
        qln_fatal(" pb to create the directory %s\n", printable_text(dest).c_str());

    // The zeroed table of TORNEL_MAX_FILES rows is allocated with nothrow, so a failed allocation
    // yields null and a message rather than an exception.
    std::unique_ptr<char[][QLN_PATH]> names(new (std::nothrow) char[TORNEL_MAX_FILES][QLN_PATH]());
    if (names == nullptr)
        qln_fatal(" pb to alloc the table of %d file names\n", TORNEL_MAX_FILES);
    const int count = list_dir_unix3(TORNEL_MAX_FILES, source, select, names.get());
    if (count < 0)
        return -1;
    // No matching name is a successful run with nothing converted, and "end" is not printed.
    if (count == 0)
        return 0;
    // A positive skipped count makes the status 1 even when every listed trace converts.
    const int skipped = list_dir_left_out(count, TORNEL_MAX_FILES, source, select);
    printf("%s",
           left_out_message(skipped, select, source, TORNEL_MAX_FILES, "converted").c_str());

    Ctornel converter;
    int failed = 0;
    for (int i = 0; i < count; i++) {
        char path[TORNEL_NAME];
        // Names hold QLN_PATH bytes but path only TORNEL_NAME; a join that does not fit counts as
        // failed, and the loop goes on.
        if (!join_path(path, sizeof path, source, names[i])) {
            printf(" pb: the path %s/%s is longer than %d characters: not converted\n",
                   printable_text(source).c_str(), printable_text(names[i]).c_str(),
                   TORNEL_NAME - 1);
            failed++;
            continue;
        }
        printf(" file to convert-->%s\n", printable_text(path).c_str());
        // A false return counts as a failure without stopping the remaining traces.
        if (!converter.tornel(path, dest, &cfg))
            failed++;
    }
    printf(" %d of %d traces converted, %d not converted\n", count - failed, count, failed);
    printf("end\n");
    // Example: 10 listed and 2 failed prints "8 of 10 traces converted, 2 not converted" and
    // returns 1.
    return failed > 0 || skipped > 0 ? 1 : 0;
}
