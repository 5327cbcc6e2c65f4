#include "orlune_response.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console.h"
#include "fatal.h"
#include "path_names.h"
#include "safe_files.h"
#include "text_fields.h"

namespace {

const double PI = 3.141592653589793;

// Index of the last header line.
const int HEADER_LAST = 21;

// Column from which a table row is scanned.
const size_t ROW_COLUMN = 11;

// Band of the modulus file by the first two letters of the channel.
const struct {
    const char *band;
    double fmin, fmax;
} BANDS[] = {
    {"SH", 0.001, 80.0},
    {"BH", 0.001, 40.0},
    {"LH", 0.0001, 0.5},
    {"VH", 0.00001, 0.05},
};

// The text of line from column col on, for an echo ("" past its end).
const char *echo_from(const std::string &line, size_t col)
{
    const char *text = text_at_column(line, col);
    return text != nullptr ? text : "";
}

// One field at col, when the line reaches it. Words are cut to their
// buffers; counts use FIELD_LEADING_INT32, so that one too large for an int
// stays too large (clamped) and is refused rather than read as another.
void scan_at(const std::string &line, size_t col, const text_field &field)
{
    const char *text = text_at_column(line, col);
    if (text != nullptr)
        scan_fields(text, &field, 1);
}

void set_band(resp_header *r)
{
    for (const auto &b : BANDS) {
        if (strncmp(r->channel, b.band, 2) == 0) {
            r->fmin = b.fmin;
            r->fmax = b.fmax;
        }
    }
}

// One header line of index idx (not a comment) into *r, echoed.
void read_header_line(int idx, const std::string &line, resp_header *r)
{
    switch (idx) {
    case 3:
    case 4:
    case 6:
        printf("%s\n", line.c_str());
        if (idx == 3)
            scan_at(line, 20, {FIELD_WORD, r->station, sizeof r->station});
        else if (idx == 4)
            scan_at(line, 20, {FIELD_WORD, r->network, sizeof r->network});
        else
            scan_at(line, 20, {FIELD_WORD, r->channel, sizeof r->channel});
        break;
    case 7:
        printf("%s\n", echo_from(line, 25));
        scan_year_day(text_at_column(line, 24), &r->start_year, &r->start_day);
        printf("%d  %d \n", r->start_year, r->start_day);
        break;
    case 8:
        printf("%s\n", echo_from(line, 25));
        if (line.size() >= 25 + 14 && line.compare(25, 14, "No Ending Time") == 0) {
            r->end_year = 2999;
            r->end_day = 999;
        } else {
            scan_year_day(text_at_column(line, 24), &r->end_year, &r->end_day);
            printf("%d %d \n", r->end_year, r->end_day);
        }
        break;
    case 14:
        printf("%s\n", echo_from(line, 50));
        if (line.size() > 51)
            r->type = line[51];
        printf("type Resp: ->%c\n", r->type);
        break;
    case 18:
    case 19:
    case 20:
    case 21:
        printf("i: %d -> %s\n", idx, line.c_str());
        if (idx == 18)
            scan_at(line, 50, {FIELD_DOUBLE, &r->A0, 0});
        else if (idx == 19)
            scan_at(line, 50, {FIELD_DOUBLE, &r->norm_freq, 0});
        else
            scan_at(line, 50, {FIELD_LEADING_INT32, idx == 20 ? &r->nzeros : &r->npoles, 0});
        break;
    default:
        break;
    }
}

// One table row into *root (index, real, imaginary, two error estimates,
// from column 11), echoed. False when it gives fewer than 5 items.
bool read_root_row(FILE *f, dcpx *root)
{
    std::string line;
    read_text_line(f, line);
    printf("%s\n", line.c_str());
    int32_t index = 0;
    double re_error = 0.0, im_error = 0.0;
    const text_field fields[] = {
        {FIELD_LEADING_INT32, &index, 0}, {FIELD_DOUBLE, &root->re, 0},
        {FIELD_DOUBLE, &root->im, 0},     {FIELD_DOUBLE, &re_error, 0},
        {FIELD_DOUBLE, &im_error, 0},
    };
    const char *text = text_at_column(line, ROW_COLUMN);
    return text != nullptr && scan_fields(text, fields, 5) == 5;
}

void skip_lines(FILE *f, int n)
{
    std::string line;
    for (int k = 0; k < n; k++)
        read_text_line(f, line);
}

int table_size(int count)
{
    return count < 0 ? 0 : (count > ORLUNE_MAX_ROOTS ? ORLUNE_MAX_ROOTS : count);
}

} // namespace

int read_header(FILE *f, resp_header *r)
{
    std::string line;
    int idx = 0;
    for (; idx <= HEADER_LAST && read_text_line(f, line); idx++) {
        if (!line.empty() && line[0] == '#')
            continue;
        read_header_line(idx, line, r);
    }
    // The exponent in double: the counts are not checked yet.
    if (r->type == 'B')
        r->A0 *= std::pow(2.0 * PI, static_cast<double>(r->npoles) - r->nzeros);
    r->nfreq = ORLUNE_NFREQ;
    set_band(r);
    return idx > HEADER_LAST ? 1 : 0;
}

std::string header_fault(const resp_header &r, int complete)
{
    if (!complete)
        return "the header ends before line 22";
    if (r.nzeros < 0 || r.nzeros > ORLUNE_MAX_ROOTS || r.npoles < 0
        || r.npoles > ORLUNE_MAX_ROOTS) {
        char text[96];
        snprintf(text, sizeof text, "%d zeros and %d poles (at most %d each)", r.nzeros,
                 r.npoles, ORLUNE_MAX_ROOTS);
        return text;
    }
    if (!std::isfinite(r.A0) || !std::isfinite(r.norm_freq))
        return "A0 or the normalisation frequency is not a finite number";
    if (!(r.fmin > 0.0 && r.fmax > r.fmin))
        return std::string("no frequency band for channel ") + r.channel
               + " (SH, BH, LH or VH) and none from an earlier file";
    return "";
}

void read_zepo(FILE *f, char type, int nzeros, int npoles, dcpx *zeros, dcpx *poles)
{
    const dcpx w = dcmplx(2.0 * PI, 0.0);
    nzeros = table_size(nzeros);
    npoles = table_size(npoles);
    skip_lines(f, 2);
    for (int i = 0; i < nzeros; i++) {
        if (!read_root_row(f, &zeros[i])) {
            printf(" pb to read zero \n");
            console_wait_key();
        }
    }
    printf("end of reading zeros \n\n");
    skip_lines(f, 2);
    for (int i = 0; i < npoles; i++) {
        if (!read_root_row(f, &poles[i])) {
            printf(" pb to read pole \n");
            console_wait_key();
        }
        printf(" %E %E\n", poles[i].re, poles[i].im);
    }
    printf(" end of reading poles \n");
    if (type == 'B') {
        for (int i = 0; i < nzeros; i++)
            zeros[i] = dmulC(zeros[i], w);
        for (int i = 0; i < npoles; i++)
            poles[i] = dmulC(poles[i], w);
    }
}

bool roots_finite(const resp_header &r)
{
    for (int i = 0; i < table_size(r.nzeros); i++)
        if (!std::isfinite(r.zeros[i].re) || !std::isfinite(r.zeros[i].im))
            return false;
    for (int i = 0; i < table_size(r.npoles); i++)
        if (!std::isfinite(r.poles[i].re) || !std::isfinite(r.poles[i].im))
            return false;
    return true;
}

dcpx resgeo(double f, double A0, int nzeros, int npoles, const dcpx *zeros, const dcpx *poles)
{
    return dpz_response(f, A0, nzeros, npoles, zeros, poles);
}

void f_transfert(const char *, const char *path, const char *name, const resp_header *r)
{
    // Every modulus is computed before the file is opened: a response that
    // gives a non-finite one leaves no table, and an earlier file stands.
    const int n = static_cast<int>(r->nfreq);
    const double ratio = std::pow(r->fmax / r->fmin, 1.0 / (r->nfreq - 1.0));
    std::vector<double> freq(static_cast<size_t>(n)), modulus(static_cast<size_t>(n));
    double f = r->fmin;
    for (int i = 0; i < n; i++) {
        const double m =
            dmodC(resgeo(f, r->A0, r->nzeros, r->npoles, r->zeros, r->poles));
        if (!std::isfinite(m))
            qln_fatal(" pb: the modulus of %s is not a finite number at %E Hz\n", name, f);
        freq[static_cast<size_t>(i)] = f;
        modulus[static_cast<size_t>(i)] = m;
        f *= ratio;
    }
    FILE *out = strlen(path) < QLN_PATH ? open_output(path, "w") : nullptr;
    if (out == nullptr)
        qln_fatal_after_key(" pb to open %s\n", path);
    printf("writing de %s df: %f Fe:%f fmax: %f\n", path, ratio, r->Fe, r->fmax);
    fprintf(out, "#Freq_Hz\t%s_%d_%03d_%d_%03d\n", name, r->start_year, r->start_day,
            r->end_year, r->end_day);
    for (int i = 0; i < n; i++)
        fprintf(out, "%E\t%E \n", freq[static_cast<size_t>(i)], modulus[static_cast<size_t>(i)]);
    // close_output has said " pb to write <path>".
    if (!close_output(out, path))
        qln_fatal_after_key("%s", "");
}
