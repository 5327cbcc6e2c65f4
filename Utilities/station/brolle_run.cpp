#include "brolle_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "brolle_lister.h"
#include "byte_order.h"
#include "console.h"
#include "dir_listing.h"
#include "fatal.h"
#include "path_names.h"
#include "safe_files.h"
#include "sac_header.h"
#include "text_fields.h"

namespace {

// Prints prompt and reads lines until one holds a word (an empty line is
// no answer); the first word goes into dst. Exits -1 at end of input, or
// when the word does not fit in dst.
void ask_word(const char *prompt, char *dst, size_t size)
{
    fputs(prompt, stdout);
    for (;;) {
        char line[1024];
        const int len = console_read_line(line, sizeof line);
        const char *p = line;
        char word[sizeof line];
        if (len > 0 && scan_word(&p, word, sizeof word)) {
            if (!copy_text(dst, size, word))
                qln_fatal(" answer longer than %d characters: %s\n", static_cast<int>(size) - 1,
                          word);
            return;
        }
        if (feof(stdin) || ferror(stdin))
            qln_fatal(" no answer: end of input\n");
    }
}

// Opens out_path for writing as the converted copy of the input whose
// status is in_st. The file is opened without cutting it, then compared
// with the input: the source given again as its own target (the same
// directory twice, a link) is refused before a byte of it is lost.
int open_target(const struct stat &in_st, const char *in_path, const char *out_path)
{
    struct stat out_st;
    const int out = open_output_fd(out_path, &out_st);
    if (out < 0)
        qln_fatal(" pb to open : %s \n", out_path);
    if (in_st.st_dev == out_st.st_dev && in_st.st_ino == out_st.st_ino) {
        close(out);
        qln_fatal(" %s is the file %s itself: not written\n", out_path, in_path);
    }
    if (out_st.st_size != 0 && ftruncate(out, 0) != 0) {
        close(out);
        qln_fatal(" pb to open : %s \n", out_path);
    }
    return out;
}

} // namespace

void convert_sac_file(const char *in_path, const char *target_dir)
{
    char file_name[BROLLE_PATH], out_path[BROLLE_PATH];
    get_file_name(in_path, file_name);
    if (!join_path(out_path, sizeof out_path, target_dir, file_name))
        qln_fatal(" pb: %s/%s is longer than %d characters\n", target_dir, file_name,
                  BROLLE_PATH - 1);
    printf("%s\n", out_path);
    printf(" file in : %s -> file out : %s  \n", in_path, out_path);

    // The input is read and checked whole before the target is opened: a
    // refused input leaves an existing target as it was and creates none.
    // Header and samples go out from one buffer in one write.
    struct stat in_st;
    const int in = open_input_fd(in_path, &in_st);
    if (in < 0)
        qln_fatal(" pb to open : %s \n", in_path);
    sac_bin_header hdr;
    if (read_full(in, &hdr, sizeof hdr) != sizeof hdr)
        qln_fatal(" pb to read header of %s \n", in_path);
    swap_header_sac(&hdr);
    const int32_t npts = hdr.ival[SAC_NPTS];
    const long long left = static_cast<long long>(in_st.st_size) - static_cast<long long>(sizeof hdr);
    if (!sac_npts_usable(npts, left < 0 ? 0 : left / 4))
        qln_fatal(" pb to read  %s (NPTS %d, %lld bytes of samples)\n", in_path,
                  static_cast<int>(npts), left);
    const size_t n = static_cast<size_t>(npts);
    const size_t size = sizeof hdr + n * sizeof(float);
    unsigned char *data = static_cast<unsigned char *>(malloc(size));
    if (data == nullptr)
        qln_fatal(" pb to malloc in main\n");
    memcpy(data, &hdr, sizeof hdr);
    if (read_full(in, data + sizeof hdr, size - sizeof hdr) != size - sizeof hdr)
        qln_fatal(" pb to read  %s \n", in_path);
    close(in);
    printf(" swapping %ld points \n", static_cast<long>(npts));
    swap_words(data + sizeof hdr, n);
    const int out = open_target(in_st, in_path, out_path);

    printf(" writting header (size: %d)\n", static_cast<int>(sizeof hdr));
    const size_t written = write_full(out, data, size);
    if (written < sizeof hdr)
        qln_fatal(" pb to write header of : %s (%d written)\n", out_path, 0);
    if (written != size)
        qln_fatal(" pb to write %s (%d points written)\n", out_path,
                  static_cast<int>((written - sizeof hdr) / sizeof(float)));
    printf(" %d points written\n", static_cast<int>(npts));
    printf("\n");
    free(data);
    if (close(out) != 0) {
        printf(" pb to write %s\n", out_path);
        qln_fatal(" %s is not complete\n", out_path);
    }
}

int brolle_main()
{
    char source[BROLLE_PATH], target[BROLLE_PATH], pattern[64];
    ask_word("source directory ?(ex:/tmp/sac.bin)\n", source, sizeof source);
    ask_word("target directory ?(ex: /tmp/sac.bin_s)\n", target, sizeof target);
    ask_word("file selection (ex: *.sac) default *\n", pattern, sizeof pattern);

    char(*names)[BROLLE_PATH] =
        static_cast<char(*)[BROLLE_PATH]>(calloc(BROLLE_MAX_FILES, BROLLE_PATH));
    if (names == nullptr)
        qln_fatal(" pb to malloc the name table\n");
    require_input_directory("source directory", source);
    const int n = list_dir_unix(BROLLE_MAX_FILES, source, names, pattern);
    if (n < 0) {
        free(names);
        qln_fatal(" nothing converted\n");
    }
    // Made once the source is known to be listed. An existing directory
    // keeps its permissions; a failure shows when the first output cannot
    // be opened.
    make_dir(target);
    printf(" number of file: %d \n", n);
    for (int i = 0; i < n; i++)
        convert_sac_file(names[i], target);
    free(names);
    printf(" end of program\n");
    return 0;
}
