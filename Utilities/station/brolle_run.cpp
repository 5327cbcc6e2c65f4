#include "brolle_run.h"

#include <cerrno>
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
#include "result_file.h"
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

// The end of the run after " pb to open : <path> (<reason>)".
[[noreturn]] void open_failed(const char *path)
{
    const int error = errno;
    qln_fatal(" pb to open : %s (%s)\n", printable_text(path).c_str(), open_failure(error));
}

// Opens the private file of target beside out_path, the converted copy of
// the input whose status is in_st. The source given again as its own
// target (the same directory twice, a hard link) is refused before
// anything is written; a link at out_path is refused by result_file.
int open_target(result_file &target, const struct stat &in_st, const char *in_path,
                const char *out_path)
{
    const int out = target.open_fd(out_path);
    if (out < 0)
        open_failed(out_path);
    const struct stat *earlier = target.replaced();
    if (earlier != nullptr && in_st.st_dev == earlier->st_dev && in_st.st_ino == earlier->st_ino) {
        target.discard();
        qln_fatal(" %s is the file %s itself: not written\n", out_path, in_path);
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
        open_failed(in_path);
    sac_bin_header hdr;
    if (read_full(in, &hdr, sizeof hdr) != sizeof hdr)
        qln_fatal(" pb to read header of %s \n", in_path);
    // A file in this machine's own order is reversed into the other one,
    // its NPTS read as stored.
    const bool host_order = sac_stored_in_host_order(hdr.ival[SAC_NVHDR]);
    const int32_t stored_npts = hdr.ival[SAC_NPTS];
    if (host_order)
        printf(" %s is %s, this machine's byte order (header version 6 as stored): written "
               "%s\n",
               in_path, host_byte_order(), opposite_byte_order());
    swap_header_sac(&hdr);
    const int32_t npts = host_order ? stored_npts : hdr.ival[SAC_NPTS];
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
    // The target is written under a private name beside it and renamed
    // into place once whole: a write that fails, or a stop, leaves the
    // earlier target as it was, or none.
    result_file target;
    const int out = open_target(target, in_st, in_path, out_path);

    printf(" writting header (size: %d)\n", static_cast<int>(sizeof hdr));
    errno = 0;
    const size_t written = write_full(out, data, size);
    const int error = errno != 0 ? errno : EIO;
    free(data);
    if (written < sizeof hdr) {
        target.discard();
        qln_fatal(" pb to write header of : %s (%d written): %s\n",
                  printable_text(out_path).c_str(), 0, strerror(error));
    }
    if (written != size) {
        target.discard();
        qln_fatal(" pb to write %s (%d points written): %s\n", printable_text(out_path).c_str(),
                  static_cast<int>((written - sizeof hdr) / sizeof(float)), strerror(error));
    }
    // commit prints " pb to write <target>: <reason>" when the close or the
    // rename fails.
    if (!target.commit())
        qln_fatal("%s", "");
    printf(" %d points written\n", static_cast<int>(npts));
    printf("\n");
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
