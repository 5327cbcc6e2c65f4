#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "byte_order.h"
#include "calendar.h"
#include "fatal.h"
#include "result_file.h"
#include "sac_readers.h"
#include "sac_start.h"
#include "safe_files.h"
#include "text_fields.h"

namespace {

// Header dump of the last binary trace read, replaced at each read.
const char dump_path[] = "/tmp/flog.txt";

// The dump is written to a private file of its own beside /tmp/flog.txt
// (result_file, mode 0600) and renamed to that name once whole: a link
// planted at the name is replaced, never followed, and two readers never
// mix their dumps.
struct header_dump {
    result_file file;
    FILE *f = nullptr;

    void open()
    {
        f = file.open(dump_path, "w", result_file::replace_any | result_file::owner_only);
        if (f == nullptr)
            printf(" pb to opne: %s: %s\n", dump_path, strerror(errno));
    }
    // Removes the unfinished dump (before a give-up).
    void discard()
    {
        file.discard();
        f = nullptr;
    }
    // Closes the dump and puts it in place; a dump that cannot be written
    // whole is reported and removed.
    void commit()
    {
        if (f != nullptr)
            file.commit();
        f = nullptr;
    }
};

// Whole samples the file holds after its header; -1 when not known (f is
// not a regular file).
long long samples_in_file(FILE *f)
{
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const long long body = static_cast<long long>(st.st_size) - static_cast<long long>(sizeof(sac_bin_header));
    return body > 0 ? body / 4 : 0;
}

void fill_summary(const sac_bin_header &hd, sac *h)
{
    h->an = static_cast<int16_t>(hd.ival[SAC_NZYEAR]);
    h->jj = static_cast<int16_t>(hd.ival[SAC_NZJDAY]);
    h->hh = static_cast<int16_t>(hd.ival[SAC_NZHOUR]);
    h->mm = static_cast<int16_t>(hd.ival[SAC_NZMIN]);
    h->ss = static_cast<int16_t>(hd.ival[SAC_NZSEC]);
    h->milli = static_cast<int16_t>(hd.ival[SAC_NZMSEC]);
    h->npt = hd.ival[SAC_NPTS];
    h->sens = hd.fval[SAC_SCALE];
    h->dt = hd.fval[SAC_DELTA];
    h->delta_T = sac_begin_offset(hd.fval[SAC_B]);
    h->lat = hd.fval[SAC_STLA];
    h->lon = hd.fval[SAC_STLO];
    h->el = hd.fval[SAC_STEL];
    copy_text_field(h->ax, sizeof h->ax, hd.kval + SAC_KCMPNM, SAC_TEXT_WIDTH);
    copy_text_field(h->staname, sizeof h->staname, hd.kval + SAC_KSTNM, SAC_TEXT_WIDTH);
    // A day of the year of 0 or less (undefined) leaves these as they start.
    int16_t month = 1, day = 1;
    inv_julian(h->an, h->jj, &month, &day);
    h->mois = month;
    h->jour = day;
}

// What ended a binary read that gave no samples.
enum bin_failure { BIN_READ, BIN_NOT_OPENED, BIN_HEADER, BIN_SAMPLES, BIN_STORAGE };

// Added to the reason NPTS is refused when the header was stored in this
// machine's byte order (its NPTS, reversed, is no count): what the file
// looks like and how to make it one this reader takes. hd is the header as
// reversed.
std::string byte_order_hint(const sac_bin_header &hd)
{
    int32_t version = hd.ival[SAC_NVHDR];
    swap_word_bytes(&version);
    if (!sac_stored_in_host_order(version))
        return "";
    return std::string(": the file looks ") + host_byte_order() + ", this machine's byte order, "
           + "and this reader takes " + opposite_byte_order()
           + " files (brolle reverses the byte order of such files)";
}

// The whole read; the samples into *x, or the failure with *why set and
// nothing left behind (no array, no unfinished dump).
bin_failure read_bin(const char *path, double *t0, sac *h, fvecteur *x, std::string *why)
{
    *x = nullptr;
    printf(" in read_header_bin: file: %s \n", printable_text(path).c_str());
    FILE *f = open_input(path, "rb");
    if (f == nullptr) {
        const int error = errno;
        *why = sac_open_failure(error);
        printf("pb to open :%s (%s)\n", printable_text(path).c_str(), open_failure(error));
        return BIN_NOT_OPENED;
    }
    printf(" file %s opened \n", printable_text(path).c_str());
    header_dump dump;
    dump.open();
    const auto fail = [&](bin_failure failure, const std::string &reason) {
        *why = reason;
        dump.discard();
        fclose(f);
        return failure;
    };

    sac_bin_header hd;
    const size_t got = fread(&hd, 1, sizeof hd, f);
    if (got != sizeof hd)
        return fail(BIN_HEADER, got == 0 ? std::string("the file is empty")
                                         : "the header ends after " + std::to_string(got)
                                               + " of its 632 bytes");
    swap_header_sac(&hd);
    if (dump.f != nullptr)
        print_header_sac(dump.f, &hd);
    printf(" header is swapped  ****************\n");

    const int32_t npts = hd.ival[SAC_NPTS];
    const double scale = hd.fval[SAC_SCALE];
    if (!sac_npts_usable(npts, -1)) {
        printf(" pb: NPTS is %ld\n", static_cast<long>(npts));
        return fail(BIN_HEADER, "NPTS is " + std::to_string(npts) + byte_order_hint(hd));
    }
    if (const char *problem = sac_scale_problem(scale)) {
        printf(" pb: %s, samples cannot be scaled\n", problem);
        return fail(BIN_HEADER, problem);
    }
    if (const char *problem = sac_begin_problem(hd.fval[SAC_B])) {
        printf(" pb: %s\n", problem);
        return fail(BIN_HEADER, problem);
    }
    const long long held = samples_in_file(f);
    if (!sac_npts_usable(npts, held)) {
        printf(" pb: NPTS %ld is more than the file holds\n", static_cast<long>(npts));
        return fail(BIN_SAMPLES, "NPTS " + std::to_string(npts) + " is more than the "
                                     + std::to_string(held) + " samples the file holds"
                                     + byte_order_hint(hd));
    }

    fill_summary(hd, h);
    printf(" date: %02d/%02d/%d %02d:%02d:%02d \n", h->jour, h->mois, h->an, h->hh, h->mm, h->ss);
    *t0 = sac_start_time(h->an, h->jj, h->hh, h->mm, h->ss, h->milli, hd.fval[SAC_B]);

    fvecteur s = alloc_fvect(npts > 0 ? npts : 1);
    if (s == nullptr)
        return fail(BIN_STORAGE,
                    "storage for " + std::to_string(npts) + " samples cannot be allocated");
    if (fread(s, 4, static_cast<size_t>(npts), f) != static_cast<size_t>(npts)) {
        free_fvect(s);
        return fail(BIN_SAMPLES, "its samples cannot be read");
    }

    printf(" swapping %ld points \n", static_cast<long>(npts));
    for (int32_t i = 0; i < npts; i++) {
        swap_word_bytes(&s[i]);
        if (dump.f != nullptr)
            fprintf(dump.f, "%E\n", s[i]);
    }
    for (int32_t i = 0; i < npts; i++)
        s[i] = static_cast<float>(s[i] / scale);
    fclose(f);
    dump.commit();
    *x = s;
    return BIN_READ;
}

} // namespace

std::string sac_open_failure(int error)
{
    if (error == EINVAL)
        return "it is not a regular file";
    return std::string("it cannot be opened: ") + strerror(error);
}

fvecteur read_sac_bin_ONE_COMP(int, const char *path, double *t0, sac *h)
{
    fvecteur x = nullptr;
    std::string why;
    switch (read_bin(path, t0, h, &x, &why)) {
    case BIN_HEADER:
        qln_fatal(" pb to read header of %s \n", path);
    case BIN_SAMPLES:
        qln_fatal(" pb to read  %s \n", path);
    case BIN_STORAGE:
        qln_fatal("%s", " pb to malloc in main\n");
    default:
        return x;
    }
}

fvecteur read_sac_bin_trace(const char *path, double *t0, sac *h, std::string *why)
{
    fvecteur x = nullptr;
    read_bin(path, t0, h, &x, why);
    return x;
}
