#include "orlune_response.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fatal.h"
#include "path_names.h"
#include "result_file.h"
#include "safe_files.h"
#include "text_fields.h"

namespace {

const double PI = 3.141592653589793;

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

// The text of line from column col on ("" past its end), as it may be
// echoed: control bytes escaped, so that a file never drives the terminal.
std::string echo_from(const std::string &line, size_t col)
{
    return line.size() > col ? printable_text(line.data() + col, line.size() - col) : "";
}

// One field at col, when the line reaches it; true when it was read.
// Words are cut to their buffers.
bool scan_at(const std::string &line, size_t col, const text_field &field)
{
    const char *text = text_at_column(line, col);
    return text != nullptr && scan_fields(text, &field, 1) == 1;
}

// The number at column 50, the rest of the line, when the line holds one
// there; true when it was read. Anything else there ("2.5" as a count,
// "1.5xyz") sets *bad and reads nothing.
bool number_at_50(const std::string &line, const text_field &field, bool *bad)
{
    const column_number got = number_at_column(line, 50, field);
    *bad = got == column_number::not_whole;
    return got == column_number::read;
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

// One header line of index idx (not a comment) into *r, echoed. True when
// it gave the field read at that index; *bad set when that field is a
// number with text after it.
bool read_header_line(int idx, const std::string &line, resp_header *r, bool *bad)
{
    bool given = false;
    switch (idx) {
    case 3:
    case 4:
    case 6:
        printf("%s\n", echo_from(line, 0).c_str());
        if (idx == 3)
            given = scan_at(line, 20, {FIELD_WORD, r->station, sizeof r->station});
        else if (idx == 4)
            given = scan_at(line, 20, {FIELD_WORD, r->network, sizeof r->network});
        else
            given = scan_at(line, 20, {FIELD_WORD, r->channel, sizeof r->channel});
        break;
    case 7:
        printf("%s\n", echo_from(line, 25).c_str());
        given = scan_year_day(text_at_column(line, 24), &r->start_year, &r->start_day) == 2;
        printf("%d  %d \n", r->start_year, r->start_day);
        break;
    case 8:
        printf("%s\n", echo_from(line, 25).c_str());
        if (line.size() >= 25 + 14 && line.compare(25, 14, "No Ending Time") == 0) {
            r->end_year = 2999;
            r->end_day = 999;
            given = true;
        } else {
            given = scan_year_day(text_at_column(line, 24), &r->end_year, &r->end_day) == 2;
            printf("%d %d \n", r->end_year, r->end_day);
        }
        break;
    case 14:
        printf("%s\n", echo_from(line, 50).c_str());
        // A blank there is no letter.
        if (line.size() > 51 && !isspace(static_cast<unsigned char>(line[51]))) {
            r->type = line[51];
            given = true;
        }
        // No letter echoes nothing (never a NUL byte); a control byte is
        // escaped.
        printf("type Resp: ->%s\n", printable_text(&r->type, given ? 1 : 0).c_str());
        break;
    case 18:
    case 19:
    case 20:
    case 21:
        printf("i: %d -> %s\n", idx, echo_from(line, 0).c_str());
        if (idx == 18)
            given = number_at_50(line, {FIELD_DOUBLE, &r->A0, 0}, bad);
        else if (idx == 19)
            given = number_at_50(line, {FIELD_DOUBLE, &r->norm_freq, 0}, bad);
        else
            given = number_at_50(line, {FIELD_INT32, idx == 20 ? &r->nzeros : &r->npoles, 0},
                                 bad);
        break;
    default:
        break;
    }
    return given;
}

// "line N: " + what, N counted from 1.
std::string at_line(int line, const std::string &what)
{
    return "line " + std::to_string(line) + ": " + what;
}

// The reason for a header field that its line did not give: the line's
// text quoted (at most 79 characters, anything unprintable as '?').
std::string not_given(const header_scan &scan, int idx, const char *what, size_t col)
{
    const std::string quoted = echo_from(scan.text[idx].substr(0, 79), 0);
    return at_line(idx + 1, std::string("no ") + what + " from column " + std::to_string(col + 1)
                                + "; the line reads \"" + quoted + "\"");
}

// The reason for a number at column 51 of header line idx that has text
// after it; what says what it is.
std::string not_whole(const header_scan &scan, int idx, const std::string &what)
{
    const std::string quoted = echo_from(scan.text[idx].substr(0, 79), 0);
    return at_line(idx + 1, what + " from column 51 does not scan whole; the line reads \""
                                + quoted + "\"");
}

// The fault of a count of zeros or poles (header line idx), "" for none.
std::string count_fault(const header_scan &scan, int idx, int count, const char *what)
{
    if (scan.bad[idx])
        return not_whole(scan, idx, std::string("the number of ") + what);
    if (!scan.given[idx])
        return not_given(scan, idx, (std::string("number of ") + what).c_str(), 50);
    if (count < 0 || count > ORLUNE_MAX_ROOTS)
        return at_line(idx + 1, std::to_string(count) + " " + what + ", not 0 to "
                                    + std::to_string(ORLUNE_MAX_ROOTS));
    return "";
}

// One table row into *root (index, real, imaginary, two error estimates,
// from column 11), echoed. False when it is missing or gives fewer than 5.
bool read_root_row(FILE *f, dcpx *root)
{
    std::string line;
    const bool present = read_text_line(f, line);
    printf("%s\n", echo_from(line, 0).c_str());
    int32_t index = 0;
    double re_error = 0.0, im_error = 0.0;
    const text_field fields[] = {
        {FIELD_INT32, &index, 0},     {FIELD_DOUBLE, &root->re, 0},
        {FIELD_DOUBLE, &root->im, 0}, {FIELD_DOUBLE, &re_error, 0},
        {FIELD_DOUBLE, &im_error, 0},
    };
    const char *text = text_at_column(line, ROW_COLUMN);
    if (!present || text == nullptr)
        return false;
    // Each a whole word: an index of 0.5 or a part of -1.2x is none.
    for (const text_field &field : fields)
        if (!scan_field_word(&text, field))
            return false;
    return true;
}

// Reads one table's count rows into roots, echoing each root when
// echo_roots is set; *line is the number (from 1) of the last line read.
// "" when every row was read and is finite in rad/s (unit: 2 pi for roots
// in Hz, else 1), else the reason.
std::string read_table(FILE *f, int count, dcpx *roots, double unit, const char *what,
                       bool echo_roots, int *line)
{
    for (int i = 0; i < count; i++) {
        ++*line;
        const std::string row = std::string(what) + " " + std::to_string(i);
        if (!read_root_row(f, &roots[i])) {
            printf(" pb to read %s \n", what);
            return at_line(*line, row + " of " + std::to_string(count)
                                      + " expected there: index, real and imaginary parts and "
                                        "two errors from column 12");
        }
        if (!std::isfinite(roots[i].re * unit) || !std::isfinite(roots[i].im * unit))
            return at_line(*line, row + " is not a finite number");
        if (echo_roots)
            printf(" %E %E\n", roots[i].re, roots[i].im);
    }
    return "";
}

void skip_lines(FILE *f, int n, int *line)
{
    std::string text;
    for (int k = 0; k < n; k++)
        read_text_line(f, text);
    *line += n;
}

int table_size(int count)
{
    return count < 0 ? 0 : (count > ORLUNE_MAX_ROOTS ? ORLUNE_MAX_ROOTS : count);
}

} // namespace

int read_header(FILE *f, resp_header *r, header_scan *scan)
{
    *r = resp_header{};
    header_scan own;
    header_scan &s = scan != nullptr ? *scan : own;
    s = header_scan{};
    std::string line;
    for (; s.count < ORLUNE_HEADER_LINES && read_text_line(f, line); s.count++) {
        s.text[s.count] = line;
        if (!line.empty() && line[0] == '#')
            continue;
        s.given[s.count] = read_header_line(s.count, line, r, &s.bad[s.count]);
    }
    // The exponent in double: the counts are not checked yet.
    if (r->type == 'B')
        r->A0 *= std::pow(2.0 * PI, static_cast<double>(r->npoles) - r->nzeros);
    r->nfreq = ORLUNE_NFREQ;
    set_band(r);
    return s.count == ORLUNE_HEADER_LINES ? 1 : 0;
}

std::string header_fault(const resp_header &r, const header_scan &scan)
{
    if (scan.count < ORLUNE_HEADER_LINES)
        return at_line(scan.count + 1, "the file ends inside its header (lines 1 to "
                                           + std::to_string(ORLUNE_HEADER_LINES) + ")");
    // The counts first: one out of range also spoils A0 of a type 'B' file.
    std::string fault = count_fault(scan, 20, r.nzeros, "zeros");
    if (fault.empty())
        fault = count_fault(scan, 21, r.npoles, "poles");
    if (fault.empty() && r.npoles == 0)
        fault = at_line(22, "no poles");
    if (!fault.empty())
        return fault;
    if (!scan.given[6])
        return not_given(scan, 6, "channel code", 20);
    if (!(r.fmin > 0.0 && r.fmax > r.fmin))
        return at_line(7, "no frequency band for channel " + printable_text(r.channel)
                              + " (SH, BH, LH or VH)");
    if (!scan.given[14])
        return not_given(scan, 14, "transfer-function type", 51);
    if (scan.bad[18])
        return not_whole(scan, 18, "A0");
    if (scan.bad[19])
        return not_whole(scan, 19, "the normalisation frequency");
    if (!scan.given[18])
        return not_given(scan, 18, "A0", 50);
    if (r.A0 == 0.0)
        return at_line(19, "A0 is 0");
    if (!std::isfinite(r.A0))
        return at_line(19, "A0 is not a finite number");
    if (!std::isfinite(r.norm_freq))
        return at_line(20, "the normalisation frequency is not a finite number");
    return "";
}

std::string read_zepo(FILE *f, char type, int nzeros, int npoles, dcpx *zeros, dcpx *poles)
{
    const dcpx w = dcmplx(2.0 * PI, 0.0);
    const double unit = type == 'B' ? 2.0 * PI : 1.0;
    nzeros = table_size(nzeros);
    npoles = table_size(npoles);
    int line = ORLUNE_HEADER_LINES;
    skip_lines(f, 2, &line);
    std::string fault = read_table(f, nzeros, zeros, unit, "zero", false, &line);
    if (!fault.empty())
        return fault;
    printf("end of reading zeros \n\n");
    skip_lines(f, 2, &line);
    fault = read_table(f, npoles, poles, unit, "pole", true, &line);
    if (!fault.empty())
        return fault;
    printf(" end of reading poles \n");
    if (type == 'B') {
        for (int i = 0; i < nzeros; i++)
            zeros[i] = dmulC(zeros[i], w);
        for (int i = 0; i < npoles; i++)
            poles[i] = dmulC(poles[i], w);
    }
    return "";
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
            qln_fatal(" pb: the modulus of %s is not a finite number at %E Hz\n",
                      printable_text(name).c_str(), f);
        freq[static_cast<size_t>(i)] = f;
        modulus[static_cast<size_t>(i)] = m;
        f *= ratio;
    }
    // The table is written beside its name and put in place whole: a run
    // that fails or is stopped leaves an earlier table as it was, or none.
    result_file table;
    errno = ENAMETOOLONG;
    FILE *out = strlen(path) < QLN_PATH ? table.open(path, "w") : nullptr;
    if (out == nullptr) {
        const int error = errno;
        qln_fatal_after_key(" pb to open %s: %s\n", printable_text(path).c_str(),
                            open_failure(error));
    }
    printf("writing de %s df: %f Fe:%f fmax: %f\n", printable_text(path).c_str(), ratio, r->Fe,
           r->fmax);
    fprintf(out, "#Freq_Hz\t%s_%d_%03d_%d_%03d\n", name, r->start_year, r->start_day,
            r->end_year, r->end_day);
    for (int i = 0; i < n; i++)
        fprintf(out, "%E\t%E \n", freq[static_cast<size_t>(i)], modulus[static_cast<size_t>(i)]);
    // commit has said " pb to write <path>: <reason>" and removed what was
    // written.
    if (!table.commit())
        qln_fatal_after_key(
            " %s is not written; an earlier file of that name is left as it was\n", path);
}
