#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "byte_order.h"
#include "calendar.h"
#include "fatal.h"
#include "sac_readers.h"
#include "safe_files.h"
#include "text_fields.h"

namespace {

// Header dump of the last binary trace read, replaced at each read.
const char dump_dir[] = "/tmp";
const char dump_name[] = "flog.txt";
const char dump_path[] = "/tmp/flog.txt";

// The dump is written to a fresh file of its own in /tmp and renamed to
// /tmp/flog.txt once whole: a link planted at that name is replaced, never
// followed, and two readers never mix their dumps.
struct header_dump {
    FILE *f = nullptr;
    std::string own; // the file's own name until the rename

    void open()
    {
        f = create_temp_file(dump_dir, dump_name, &own);
        if (f == nullptr)
            printf(" pb to opne: %s\n", dump_path);
    }
    // Removes the unfinished dump (before a give-up).
    void discard()
    {
        if (f == nullptr)
            return;
        fclose(f);
        unlink(own.c_str());
        f = nullptr;
    }
    // Closes the dump and puts it in place; a dump that cannot be written
    // whole is reported and removed.
    void commit()
    {
        if (f == nullptr)
            return;
        const bool written = close_output(f, dump_path) == 1;
        f = nullptr;
        if (written && rename(own.c_str(), dump_path) == 0)
            return;
        if (written)
            printf(" pb to write %s\n", dump_path);
        unlink(own.c_str());
    }
};

// Ends the program after removing the unfinished dump.
[[noreturn]] void give_up(header_dump *dump, const char *format, const char *path)
{
    dump->discard();
    qln_fatal(format, path);
}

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

} // namespace

fvecteur read_sac_bin_ONE_COMP(int, const char *path, double *t0, sac *h)
{
    printf(" in read_header_bin: file: %s \n", path);
    FILE *f = open_input(path, "rb");
    if (f == nullptr) {
        printf("pb to open :%s \n", path);
        return nullptr;
    }
    printf(" file %s opened \n", path);
    header_dump dump;
    dump.open();

    sac_bin_header hd;
    if (fread(&hd, sizeof hd, 1, f) != 1)
        give_up(&dump, " pb to read header of %s \n", path);
    swap_header_sac(&hd);
    if (dump.f != nullptr)
        print_header_sac(dump.f, &hd);
    printf(" header is swapped  ****************\n");

    const int32_t npts = hd.ival[SAC_NPTS];
    const double scale = hd.fval[SAC_SCALE];
    if (!sac_npts_usable(npts, -1)) {
        printf(" pb: NPTS is %ld\n", static_cast<long>(npts));
        give_up(&dump, " pb to read header of %s \n", path);
    }
    if (!sac_scale_usable(scale)) {
        printf(" pb: SCALE is 0, samples cannot be scaled\n");
        give_up(&dump, " pb to read header of %s \n", path);
    }
    if (!sac_npts_usable(npts, samples_in_file(f))) {
        printf(" pb: NPTS %ld is more than the file holds\n", static_cast<long>(npts));
        give_up(&dump, " pb to read  %s \n", path);
    }

    fill_summary(hd, h);
    printf(" date: %02d/%02d/%d %02d:%02d:%02d \n", h->jour, h->mois, h->an, h->hh, h->mm, h->ss);
    *t0 = date2sec70(h->an, h->mois, h->jour, h->hh, h->mm, h->ss + h->milli / 1000.0);

    fvecteur x = alloc_fvect(npts > 0 ? npts : 1);
    if (x == nullptr)
        give_up(&dump, "%s", " pb to malloc in main\n");
    if (fread(x, 4, static_cast<size_t>(npts), f) != static_cast<size_t>(npts)) {
        free_fvect(x);
        give_up(&dump, " pb to read  %s \n", path);
    }

    printf(" swapping %ld points \n", static_cast<long>(npts));
    for (int32_t i = 0; i < npts; i++) {
        swap_word_bytes(&x[i]);
        if (dump.f != nullptr)
            fprintf(dump.f, "%E\n", x[i]);
    }
    for (int32_t i = 0; i < npts; i++)
        x[i] = static_cast<float>(x[i] / scale);
    fclose(f);
    dump.commit();
    return x;
}
