/*
 * Reads back two text files of a trace into a tf_plot record: a signal file whose first two lines
 * hold the start date, extremes, station and channel, and a grid file whose second line holds the
 * time step, frequency step and band. The helpers walk a char cursor through each header line and
 * stop at the first label or number that does not match, so earlier fields are kept and later ones
 * keep their prior values. Each reader then scans rows to widen its min/max extents, and returns
 * the row count, or -1 when the open fails.
 */
#include "tf_readback.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Skips white space, then the literal text lit. Moves *pos past it.
bool expect(const char **pos, const char *lit)
{
    const char *p = *pos;
    // Only blanks and tabs are skipped, and *pos moves only on a match, so a failed expect leaves
    // the cursor where it was.
    while (*p == ' ' || *p == '\t')
        p++;
    const size_t n = strlen(lit);
    if (strncmp(p, lit, n) != 0)
        return false;
    *pos = p + n;
    return true;
}

// Scans "#beg:%d/%d/%d %d:%d:%d" into the start date of *plot. Returns
// the number of fields stored.
int scan_start(const char *line, tf_plot *plot)
{
    int16_t *dst[] = {&plot->day, &plot->month, &plot->year,
                      &plot->hour, &plot->minute, &plot->second};
    // Each entry is the text before its field; the empty one stands for the blank between date and
    // time, which expect's skipping absorbs. For example, "#beg:18/02/2009 21:53:0" gives day 18,
    // month 2, year 2009, 21:53:0.
    const char *before[] = {"#beg:", "/", "/", "", ":", ":"};
    const char *p = line;
    for (int i = 0; i < 6; i++) {
        int32_t v = 0;
        if (!expect(&p, before[i]) || !scan_int32(&p, &v, true))
            return i;
        *dst[i] = static_cast<int16_t>(v);
    }
    return 6;
}

// Scans "#mini:%lf maxi:%lf %s %s" into *plot.
void scan_extremes(const char *line, tf_plot *plot)
{
    const char *p = line;
    // The chain stops at the first failing field; fields before it stay stored, and the channel is
    // read only after the station.
    if (expect(&p, "#mini:") && scan_double(&p, &plot->mini) && expect(&p, "maxi:")
        && scan_double(&p, &plot->maxi) && scan_word(&p, plot->station, sizeof plot->station))
        scan_word(&p, plot->channel, sizeof plot->channel);
}

// Scans "#time_step:%lf Df:%lf Fmin:%lf Fmax:%lf" into *plot.
void scan_grid_header(const char *line, tf_plot *plot)
{
    double *dst[] = {&plot->time_step, &plot->Df, &plot->Fmin, &plot->Fmax};
    const char *label[] = {"#time_step:", "Df:", "Fmin:", "Fmax:"};
    const char *p = line;
    for (int i = 0; i < 4; i++)
        if (!expect(&p, label[i]) || !scan_double(&p, dst[i]))
            return;
}

// Reads the next line into line and prints it; false at the end of f.
bool read_and_print(FILE *f, std::string &line)
{
    if (!read_text_line(f, line))
        return false;
    printf("%s\n", printable_text(line.data(), line.size()).c_str());
    return true;
}

// The n leading numbers of a row into v; false when fewer come.
bool scan_row(const std::string &line, int n, double v[])
{
    const char *p = line.c_str();
    for (int i = 0; i < n; i++)
        if (!scan_double(&p, &v[i]))
            return false;
    return true;
}

// A frequency index column, bounded to [0, INT_MAX] before it is converted.
int frequency_index(double v)
{
    // Negatives, zero and NaN all fail v > 0 and become 0; values at or above INT_MAX are clamped
    // before the cast. For example, 19.0 gives 19 and -3 gives 0.
    if (!(v > 0))
        return 0;
    return v >= INT_MAX ? INT_MAX : static_cast<int>(v);
}

} // namespace

int read_signal_file(const char *path, tf_plot *plot)
{
    FILE *f = open_input(path, "r");
    if (f == nullptr) {
        // errno is copied at once, before printable_text or printf can change it.
        const int error = errno;
        printf(" pb to open : %s (%s)\n", printable_text(path).c_str(), open_failure(error));
        return -1;
    }
    std::string line;
    if (read_and_print(f, line))
        scan_start(line.c_str(), plot);
    if (read_and_print(f, line))
        scan_extremes(line.c_str(), plot);
    int rows = 0;
    double v[2];
    // The sentinels let the first row replace both; with no rows, 1e60 and 0 are stored as they
    // are.
    double tmin = 1e60, tmax = 0;
    // Rows end at the end of the file or at the first line without two leading numbers; later
    // lines are never read.
    while (read_text_line(f, line) && scan_row(line, 2, v)) {
        if (v[0] < tmin)
            tmin = v[0];
        if (v[0] > tmax)
            tmax = v[0];
        rows++;
    }
    fclose(f);
    plot->tmin = tmin;
    plot->tmax = tmax;
    plot->trace_end = tmax;
    printf(" nber lines read: %d\n", rows);
    printf(" tmin:%f tmax:%f \n", plot->tmin, plot->tmax);
    return rows;
}

int read_TF_file(const char *path, tf_plot *plot)
{
    // The extents are reset before the open, so a failed open still leaves these sentinels; a
    // scanned header then overwrites Fmin and Fmax.
    plot->tmin = plot->DB_min = plot->Fmin = 1e60;
    plot->tmax = plot->DB_max = plot->Fmax = 0;
    plot->kmin = INT_MAX;
    plot->kmax = 0;
    FILE *f = open_input(path, "r");
    if (f == nullptr) {
        const int error = errno;
        printf(" pb to open : %s (%s)\n", printable_text(path).c_str(), open_failure(error));
        return -1;
    }
    std::string line;
    // The first line is read and dropped unprinted; only the second is printed and scanned.
    if (read_text_line(f, line) && read_and_print(f, line))
        scan_grid_header(line.c_str(), plot);
    int rows = 0;
    double v[3];
    while (read_text_line(f, line) && scan_row(line, 3, v)) {
        if (v[0] < plot->tmin)
            plot->tmin = v[0];
        if (v[0] > plot->tmax)
            plot->tmax = v[0];
        if (v[2] < plot->DB_min)
            plot->DB_min = v[2];
        if (v[2] > plot->DB_max)
            plot->DB_max = v[2];
        // Row "40 2 -12.5" widens the time range to 40, the index range to 2 and the decibel range
        // to -12.5.
        const int k = frequency_index(v[1]);
        if (k < plot->kmin)
            plot->kmin = k;
        if (k > plot->kmax)
            plot->kmax = k;
        rows++;
    }
    fclose(f);
    printf(" nber lines read: %d\n", rows);
    printf(" tmin:%f tmax:%f time_step:%f Df:%f\n", plot->tmin, plot->tmax, plot->time_step,
           plot->Df);
    printf(" freq_min:%f freq_max:%f \n,", plot->Fmin, plot->Fmax);
    printf(" ps->DB_min: %f ps->DB_max:%f\n", plot->DB_min, plot->DB_max);
    return rows;
}
