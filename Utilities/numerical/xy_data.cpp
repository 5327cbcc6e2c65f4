#include "xy_data.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fatal.h"
#include "safe_files.h"
#include "text_fields.h"

namespace {

FILE *open_data(const char *path)
{
    FILE *f = open_input(path, "r");
    if (f == nullptr)
        qln_fatal(" pb to open %s\n", path);
    return f;
}

// Reads the next line of f into buf (at most size - 1 characters, the rest
// of a longer line skipped). False at the end of the file.
bool next_line(FILE *f, char *buf, int size)
{
    if (fgets(buf, size, f) == nullptr)
        return false;
    if (strchr(buf, '\n') == nullptr) {
        int c;
        while ((c = fgetc(f)) != EOF && c != '\n') {
        }
    }
    return true;
}

// The point of the next line of f; false at the end of the file or on a
// line that does not start with two finite numbers (nan and inf would
// carry into every result).
bool next_point(FILE *f, double *x, double *y)
{
    char line[1024];
    if (!next_line(f, line, sizeof line))
        return false;
    const char *p = line;
    double vx, vy;
    if (!scan_double(&p, &vx) || !scan_double(&p, &vy) || !std::isfinite(vx) ||
        !std::isfinite(vy))
        return false;
    *x = vx;
    *y = vy;
    return true;
}

void close_data(FILE *f, const char *path)
{
    const bool failed = ferror(f) != 0;
    fclose(f);
    if (failed)
        qln_fatal(" pb to read %s\n", path);
}

} // namespace

int count_XY_data(const char *path)
{
    FILE *f = open_data(path);
    int count = 0;
    double x, y;
    while (count < INT_MAX && next_point(f, &x, &y))
        count++;
    close_data(f, path);
    printf("%d points read in %s\n", count, path);
    return count;
}

int read_XY_data(int n, const char *path, double *x, double *y)
{
    printf(" read data in %s\n", path);
    FILE *f = open_data(path);
    int i = 0;
    while (i < n && next_point(f, &x[i], &y[i]))
        i++;
    close_data(f, path);
    printf("%d points read in %s\n", i, path);
    return i;
}

void read_XY_all(int n, const char *path, double *x, double *y)
{
    const int got = read_XY_data(n, path, x, y);
    if (got < n)
        qln_fatal(" pb: %s changed while read: %d points instead of %d\n", path, got, n);
}

int write_XY_data(int n, const char *path, double *x, double *y)
{
    for (int k = 0; k < n; k++)
        if (!std::isfinite(x[k]) || !std::isfinite(y[k]))
            qln_fatal(" point %d is not finite: nothing written in %s\n", k, path);
    printf("write_data in %s\n", path);
    FILE *f = open_output(path, "w");
    if (f == nullptr)
        qln_fatal(" pb to open %s\n", path);
    int i = 0;
    while (i < n && fprintf(f, "%lf\t%lf\n", x[i], y[i]) > 1)
        i++;
    // A failed fprintf leaves the stream's error flag set: close_output
    // then prints " pb to write %s\n" itself.
    if (!close_output(f, path))
        qln_fatal("%s", "");
    if (i < n)
        qln_fatal(" pb to write %s\n", path);
    printf("%d points written in %s\n", i, path);
    return i;
}
