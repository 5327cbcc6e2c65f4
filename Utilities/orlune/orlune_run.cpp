/*
 * Drives an orlune run from the console: it asks for the response directory, the output directory
 * and a selection pattern, each with a default when the answer is empty, then lists the matching
 * response files and converts each one in turn. For each file, process_file reads the header into
 * the run's one resp_header and names the output after the file and its validity span. It ends the
 * run on a faulty header or table, and otherwise hands the record to f_transfert. Any failure is
 * fatal, so the final loop either handles every listed file or stops at the first bad one.
 */
#include "orlune_run.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "console.h"
#include "dir_listing.h"
#include "fatal.h"
#include "lister.h"
#include "orlune_records.h"
#include "orlune_response.h"
#include "path_names.h"
#include "safe_files.h"
#include "text_fields.h"

namespace {

// One console answer into dst of `size` bytes, without its trailing blanks
// (a directory "Modul  " is the one meant by "Modul"); "" at end of input.
// An answer that does not fit is refused, never cut into another name.
void read_answer(char *dst, int size)
{
    // The extra byte lets an answer of `size` characters be told apart from one that fits. With
    // size 8, answers of up to 7 characters pass.
    std::unique_ptr<char[]> buf(new char[static_cast<size_t>(size) + 1]);
    int len = console_read_line(buf.get(), size + 1);
    if (len >= size)
        qln_fatal(" pb: answer longer than %d characters\n", size - 1);
    // Trimming comes after the length check, so trailing blanks still count toward the limit.
    while (len > 0 && (buf[len - 1] == ' ' || buf[len - 1] == '\t'))
        buf[--len] = '\0';
    strcpy(dst, buf.get());
}

// The answer, or `deflt` when it is empty.
void answer_or_default(char *dst, int size, const char *deflt)
{
    read_answer(dst, size);
    // An all-blank answer is empty once trimmed, so it also takes the default.
    if (dst[0] == '\0')
        snprintf(dst, static_cast<size_t>(size), "%s", deflt);
}

} // namespace

void process_file(const char *resp_dir, const char *out_dir, const char *name, resp_header *r)
{
    const std::string path = join_path(std::string(resp_dir), name);
    const std::string shown = printable_text(path.c_str());
    printf(" -> to_read:%s\n", shown.c_str());
    // A path too long for QLN_PATH is not opened and is reported like a file that cannot be read.
    FILE *f = path.size() < QLN_PATH ? open_input(path.c_str()) : nullptr;
    if (f == nullptr)
        qln_fatal_after_key(" pb to read %s\n", shown.c_str());
    skip_byte_order_mark(f);
    header_scan scan;
    read_header(f, r, &scan);

    char tail[64];
    // For example, start 1989 day 241 and end 2010 day 5 give "_1989_241_2010_005.txt", which is
    // appended to the file's own name.
    snprintf(tail, sizeof tail, "_%d_%03d_%d_%03d.txt", r->start_year, r->start_day, r->end_year,
             r->end_day);
    const std::string modulus = join_path(std::string(out_dir), name + std::string(tail));
    printf("to_write:%s \n", printable_text(modulus.c_str()).c_str());
    // A value that is no finite number is not echoed: the refusal below names it.
    if (std::isfinite(r->A0) && std::isfinite(r->norm_freq)) {
        printf(" %s %s Fe:%f Norm freq: %f debut:%d %d fin: %d %d\n",
               printable_text(r->station).c_str(), printable_text(r->channel).c_str(), r->Fe,
               r->norm_freq, r->start_year, r->start_day, r->end_year, r->end_day);
        printf("A0 : %1.4E  Nbr ZEROS : %d Nbr POLES : %d\n", r->A0, r->nzeros, r->npoles);
    }
    // This is only a warning; the refusal comes from header_fault just below.
    if (r->A0 == 0.0 || r->npoles == 0)
        printf("pb to read\n");
    const std::string fault = header_fault(*r, scan);
    if (!fault.empty()) {
        fclose(f);
        qln_fatal(" pb to read %s %s\n", shown.c_str(), fault.c_str());
    }

    // An empty result means both tables were read; otherwise it holds the fault to report.
    const std::string rows = read_zepo(f, r->type, r->nzeros, r->npoles, r->zeros, r->poles);
    fclose(f);
    if (!rows.empty())
        qln_fatal_after_key(" pb to read %s %s\n", shown.c_str(), rows.c_str());
    f_transfert("D", modulus.c_str(), name, r);
}

int orlune_main()
{
    resp_header rec{};
    char resp_dir[QLN_PATH], out_dir[QLN_PATH], answer[ORLUNE_PATTERN], pattern[ORLUNE_PATTERN];

    printf("Directory containing Response files ? (default:%s)\n", "Resp");
    answer_or_default(resp_dir, QLN_PATH, "Resp");
    printf("Directory to writte modulus ? (default: %s)\n", "Modul");
    answer_or_default(out_dir, QLN_PATH, "Modul");
    printf(" select ? [ enter for ALL ]  ex : *.LHZ, *KONO*, ... etc ]\n");
    read_answer(answer, ORLUNE_PATTERN);
    // An empty selection means every file, "*.*".
    snprintf(pattern, sizeof pattern, "%s", answer[0] != '\0' ? answer : "*.*");
    printf(" srep:%s fselect:%s\n", printable_text(answer).c_str(), printable_text(pattern).c_str());

    std::unique_ptr<char[][QLN_PATH]> names(new (std::nothrow) char[ORLUNE_MAX_FILES][QLN_PATH]());
    if (!names)
        qln_fatal(" pb to alloc tFile in box1\n");
    if (!listing_allowed(resp_dir, pattern))
        qln_fatal(" listing of %s refused\n", printable_text(resp_dir).c_str());
    require_input_directory("response directory", resp_dir);
    // A negative count means the listing was refused.
    const int n = list_dir_unix3(ORLUNE_MAX_FILES, resp_dir, pattern, names.get());
    if (n < 0)
        qln_fatal(" listing of %s refused\n", printable_text(resp_dir).c_str());
    // Files beyond ORLUNE_MAX_FILES are not processed; their count is reported here.
    const int left = list_dir_left_out(n, ORLUNE_MAX_FILES, resp_dir, pattern);
    printf("%s", left_out_message(left, pattern, resp_dir, ORLUNE_MAX_FILES, "read").c_str());
    // Made once the responses are listed; a directory that cannot be made
    // shows when its first file cannot be opened.
    make_dir(out_dir);
    for (int i = 0; i < n; i++)
        printf(" %d %s \n", i, printable_text(names[i]).c_str());
    printf("enter to continue\n");
    console_wait_key();

    for (int i = 0; i < n; i++)
        process_file(resp_dir, out_dir, names[i], &rec);
    // Each failure ends the run earlier, so reaching this line means all n files went through.
    printf(" end of program\n ***** %d files written *****\n", n);
    return 1;
}
