// Conversion of binary SAC files (numbers in the byte order opposite to the
// machine's) into SAC alphanumeric files with their complete header.
#include "CSacFile.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "CByteSwap.h"
#include "CDirList.h"
#include "CUtil.h"
#include "console.h"
#include "result_file.h"
#include "text_fields.h"

namespace {

// Samples that the file at path can hold after its header; -1 when its
// size cannot be had.
long long bin_sample_capacity(const char *path)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return -1;
    if (size < sizeof(sac_bin_header))
        return 0;
    return static_cast<long long>((size - sizeof(sac_bin_header)) / sizeof(float));
}

// NPTS of a header is read only when it is positive and the file holds
// that many samples.
bool bin_npts_readable(int32_t npts, const char *path)
{
    return npts > 0 && sac_npts_usable(npts, bin_sample_capacity(path));
}

// The converted files go where the alphanumeric data are read from, and in
// a conversion run (which names no such directory) beside the binary files.
const char *conversion_dir(const mm_config *cfg)
{
    return cfg->sac_ascii_dir[0] != '\0' ? cfg->sac_ascii_dir : cfg->sac_bin_dir;
}

// The three characters of KCMPNM that the output name uses can stand in a
// file name: none is NUL or "/".
bool component_nameable(const char *kcmpnm)
{
    for (int i = 0; i < 3; i++)
        if (kcmpnm[i] == '\0' || kcmpnm[i] == '/')
            return false;
    return true;
}

// The header version of a SAC file is 6. A header that, reversed, does not
// say so but does as stored comes from a file in this machine's byte order.
bool stored_in_host_order(const sac_bin_header *h)
{
    return h->ival[SAC_NVHDR] != 6 && swap_long(h->ival[SAC_NVHDR]) == 6;
}

} // namespace

void CSacFile::convert_sac_bin_dir(mm_config *cfg)
{
    printf(" %s -> selection of SAC_BIN files ? [ enter for ALL ] ",
           printable_text(cfg->sac_bin_dir).c_str());
    char select[QLN_PATH];
    if (console_read_line(select, sizeof select) == 0)
        strcpy(select, "*.*");
    CDirList list;
    const int count = list.list_dir_unix3(cfg->sac_bin_dir, select);
    if (count < 0)
        qln_fatal(" listing of %s refused\n", printable_text(cfg->sac_bin_dir).c_str());
    for (int i = 0; i < count; i++) {
        char path[QLN_PATH];
        if (!join_path(path, sizeof path, cfg->sac_bin_dir, list.names[i])) {
            printf(" pb: path too long: %s/%s\n", printable_text(cfg->sac_bin_dir).c_str(),
                   printable_text(list.names[i]).c_str());
            continue;
        }
        printf("%s", printable_text(path).c_str());
        sac_bin_to_ascii(path, list.names[i], cfg);
    }
}

int CSacFile::sac_bin_to_ascii(const char *path, const char *name, mm_config *cfg)
{
    CUtil util;
    std::unique_ptr<sac_bin_header> h(new sac_bin_header());
    printf("file: %s ", printable_text(name).c_str());
    if (!read_sac_bin(0, path, h.get(), nullptr)) {
        printf("Pb to read header %s\n", path);
        return 0;
    }
    if (stored_in_host_order(h.get())) {
        printf(" pb: %s is already in this machine's byte order (header version 6 without "
               "reversal): the conversion reads files of the opposite byte order; skipped\n",
               path);
        return 0;
    }
    // The name carries the time of the first sample, the reference time
    // plus B, as the horizontals are looked for by it.
    long when[4] = {h->ival[SAC_NZYEAR], h->ival[SAC_NZJDAY], h->ival[SAC_NZHOUR],
                    h->ival[SAC_NZMIN]};
    const float b = h->fval[SAC_B];
    if (sac_begin_offset(b) != 0.0) {
        date70 first;
        const int32_t *iv = h->ival;
        if (!sac_start_date(iv[SAC_NZYEAR], iv[SAC_NZJDAY], iv[SAC_NZHOUR], iv[SAC_NZMIN],
                            iv[SAC_NZSEC], iv[SAC_NZMSEC], b, &first)) {
            const char *why = sac_begin_problem(b);
            printf(" pb: %s: %s; skipped\n", path,
                   why != nullptr ? why : "the reference time plus B is not in the years 1 to 9999");
            return 0;
        }
        when[0] = first.year;
        when[1] = first.yday;
        when[2] = first.hour;
        when[3] = first.minute;
    }
    const int32_t npts = h->ival[SAC_NPTS];
    if (!bin_npts_readable(npts, path)) {
        printf(" pb: NPTS %d of %s, the file holds %lld samples: skipped\n", npts, path,
               bin_sample_capacity(path));
        return 0;
    }
    vecteur x = alloc_vect(npts);
    if (x == nullptr)
        return 0;
    if (!read_sac_bin(1, path, h.get(), x)) {
        printf(" pb to read the %d samples of %s: skipped\n", npts, path);
        free_vect(x);
        return 0;
    }

    const char *k = h->kval;
    char station[SAC_TEXT_WIDTH], network[SAC_TEXT_WIDTH], hole[3], location[3];
    char whole_hole[SAC_TEXT_WIDTH];
    util.copy_no_blanks(station, k + SAC_KSTNM);
    util.copy_no_blanks(network, k + SAC_KNETWK);
    util.copy_chars(hole, k + SAC_KHOLE, 2);
    util.copy_no_blanks(location, hole);
    // An undefined KHOLE is no location, as when the trace is loaded.
    util.copy_no_blanks(whole_hole, k + SAC_KHOLE);
    if (strcmp(whole_hole, SAC_UNDEF_TEXT) == 0)
        location[0] = '\0';
    printf("sresp:%s\n", printable_text(hole).c_str());

    const char *cmp = k + SAC_KCMPNM;
    char out[QLN_PATH];
    const int n = snprintf(out, sizeof out, "%s/%ld.%03ld.%02ld.%02ld.%s.%s.%s.%c%c%c.SAC.ASC",
                           conversion_dir(cfg), when[0], when[1], when[2], when[3], network,
                           station, location,
                           cmp[0], cmp[1], cmp[2]);
    const bool nameable = n > 0 && static_cast<size_t>(n) < sizeof out && is_name_part(station)
                          && is_name_part(network) && is_name_part(location)
                          && component_nameable(cmp);
    // Written beside its name and put in place whole: a conversion that
    // fails leaves the earlier file, or none.
    result_file converted;
    FILE *f = nameable ? converted.open(out) : nullptr;
    if (f == nullptr) {
        printf(" pb to create %s\n", printable_text(out).c_str());
        free_vect(x);
        return 0;
    }
    print_sac_header_ascii(f, h.get());
    write_sac_ascii_data(f, npts, x);
    free_vect(x);
    // The run ends when the file cannot be written whole (a full disk fails
    // every file after it).
    if (!converted.commit())
        qln_fatal("%s", "");
    return 1;
}

int CSacFile::read_sac_bin(int flag, const char *path, sac_bin_header *h, double *x)
{
    FILE *f = open_input(path, "rb");
    if (f == nullptr)
        return 0;
    if (fread(h, sizeof *h, 1, f) != 1) {
        fclose(f);
        return 0;
    }
    CByteSwap swap;
    swap.swap_binary_header(h);
    const int32_t npts = h->ival[SAC_NPTS];
    if (flag == 0 || !bin_npts_readable(npts, path)) {
        fclose(f);
        return flag == 0 ? 1 : 0;
    }
    fvecteur samples = alloc_fvect(npts);
    if (samples == nullptr) {
        fclose(f);
        return 0;
    }
    const size_t got = fread(samples, sizeof(float), static_cast<size_t>(npts), f);
    fclose(f);
    if (got != static_cast<size_t>(npts)) {
        free_fvect(samples);
        return 0;
    }
    for (int32_t i = 0; i < npts; i++) {
        swap.swap_float_bytes(&samples[i]);
        x[i] = samples[i];
    }
    free_fvect(samples);
    return 1;
}

void CSacFile::print_sac_header_ascii(FILE *f, sac_bin_header *h)
{
    for (int i = 0; i < 70; i++)
        fprintf(f, i % 5 == 4 ? "%f\n" : "%f\t", static_cast<double>(h->fval[i]));
    for (int i = 0; i < 40; i++)
        fprintf(f, i == 39 ? "%ld \n" : (i % 5 == 4 ? "%ld\n" : "%ld\t"),
                static_cast<long>(h->ival[i]));
    fprintf(f, "%s\t%s\n", h->kval + SAC_KSTNM, h->kval + SAC_KEVNM);
    for (int j = 0; j < 21; j++)
        fprintf(f, j % 3 == 2 ? "%s\n" : "%s\t", h->kval + SAC_KHOLE + SAC_TEXT_WIDTH * j);
}
