#include "xy_data.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fatal.h"
#include "plain_decimal.h"
#include "result_file.h"
#include "safe_files.h"
#include "text_fields.h"

namespace {

// Characters of a line that are looked at, as fgets with a 1024-byte
// buffer holds them.
const size_t kLineWindow = 1023;

// The end of the run after " pb to open <path>: <reason>\n".
[[noreturn]] void open_failed(const char *path)
{
    const int error = errno;
    qln_fatal(" pb to open %s: %s\n", printable_text(path).c_str(), open_failure(error));
}

// The file at path, past a byte-order mark at its start.
FILE *open_data(const char *path)
{
    FILE *f = open_input(path, "r");
    if (f == nullptr)
        open_failed(path);
    skip_byte_order_mark(f);
    return f;
}

bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The lines of a data file, read in blocks of 64 KB. Each line shows its
// first kLineWindow characters (through its '\n' when that is among them),
// and the rest of a longer line is skipped, as with fgets into a buffer of
// kLineWindow + 1 bytes followed by a skip to the line end when no '\n'
// stands before the buffer's first NUL.
class line_reader {
public:
    explicit line_reader(FILE *f) : f_(f), buf_(1 << 16) {}

    // The next line's window in *text and *len; false at the end of the
    // file. The window stays valid until the next call.
    bool next(const char **text, size_t *len)
    {
        if (skip_line_) {
            skip_through_newline();
            skip_line_ = false;
        }
        fill(kLineWindow);
        if (pos_ == len_)
            return false;
        const char *s = buf_.data() + pos_;
        const size_t avail = std::min(len_ - pos_, kLineWindow);
        const char *nl = static_cast<const char *>(memchr(s, '\n', avail));
        const size_t n = nl != nullptr ? static_cast<size_t>(nl - s) + 1 : avail;
        skip_line_ = nl == nullptr || memchr(s, '\0', n) != nullptr;
        pos_ += n;
        *text = s;
        *len = n;
        return true;
    }

private:
    // Reads until `want` bytes are held from pos_ on, or the file ends.
    void fill(size_t want)
    {
        if (len_ - pos_ >= want || at_end_)
            return;
        memmove(buf_.data(), buf_.data() + pos_, len_ - pos_);
        len_ -= pos_;
        pos_ = 0;
        while (len_ < want && !at_end_) {
            const size_t got = fread(buf_.data() + len_, 1, buf_.size() - len_, f_);
            at_end_ = got == 0;
            len_ += got;
        }
    }

    void skip_through_newline()
    {
        for (;;) {
            const char *s = buf_.data() + pos_;
            const char *nl = static_cast<const char *>(memchr(s, '\n', len_ - pos_));
            if (nl != nullptr) {
                pos_ += static_cast<size_t>(nl - s) + 1;
                return;
            }
            pos_ = len_;
            if (at_end_)
                return;
            fill(1);
        }
    }

    FILE *f_;
    std::vector<char> buf_;
    size_t pos_ = 0, len_ = 0;
    bool at_end_ = false;
    bool skip_line_ = false;
};

// Converts, from s[*i] on (white space skipped), a plain decimal number
// ending at white space or at the end of the window whose value one
// rounding gives (plain_decimal.h). False for any other text, left to
// strtod.
bool plain_number(const char *s, size_t len, size_t *i, double *value)
{
    size_t k = *i;
    while (k < len && is_space(s[k]))
        k++;
    plain_decimal d{};
    if (scan_plain_decimal(s + k, len - k, true, &d) != number_form::plain
        || !exact_decimal_value(d, value))
        return false;
    *i = k + d.used;
    return true;
}

// The point of a line's window; false when the line does not start with two
// finite numbers (nan and inf would carry into every result).
bool line_point(const char *text, size_t len, double *x, double *y)
{
    double vx, vy;
    size_t i = 0;
    if (!plain_number(text, len, &i, &vx) || !plain_number(text, len, &i, &vy)) {
        // Any other form: the window as one string, through strtod.
        char line[kLineWindow + 1];
        memcpy(line, text, len);
        line[len] = '\0';
        const char *p = line;
        if (!scan_double(&p, &vx) || !scan_double(&p, &vy) || !std::isfinite(vx)
            || !std::isfinite(vy))
            return false;
    }
    *x = vx;
    *y = vy;
    return true;
}

// The point of the next line; false at the end of the file or on a line
// that does not start with two finite numbers.
bool next_point(line_reader &lines, double *x, double *y)
{
    const char *text = nullptr;
    size_t len = 0;
    return lines.next(&text, &len) && line_point(text, len, x, y);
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
    line_reader lines(f);
    int count = 0;
    double x, y;
    while (count < INT_MAX && next_point(lines, &x, &y))
        count++;
    close_data(f, path);
    printf("%d points read in %s\n", count, path);
    return count;
}

int read_XY_data(int n, const char *path, double *x, double *y)
{
    printf(" read data in %s\n", path);
    FILE *f = open_data(path);
    line_reader lines(f);
    int i = 0;
    while (i < n && next_point(lines, &x[i], &y[i]))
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

void restore_Y_data(int n, const char *path, const double *y0, double *y)
{
    printf(" read data in %s\n", path);
    std::copy(y0, y0 + n, y);
    printf("%d points read in %s\n", n, path);
}

int write_XY_data(int n, const char *path, double *x, double *y)
{
    for (int k = 0; k < n; k++)
        if (!std::isfinite(x[k]) || !std::isfinite(y[k]))
            qln_fatal(" point %d is not finite: nothing written in %s\n", k, path);
    printf("write_data in %s\n", path);
    // Written beside its final name and renamed into place once whole: a
    // failed or stopped run leaves the earlier file, or none.
    result_file out;
    FILE *f = out.open(path, "w");
    if (f == nullptr)
        open_failed(path);
    int i = 0;
    while (i < n && fprintf(f, "%lf\t%lf\n", x[i], y[i]) > 1)
        i++;
    if (i < n) {
        const int error = errno;
        out.discard();
        print_write_failure(path, error);
        qln_fatal("%s", "");
    }
    if (!out.commit())
        qln_fatal("%s", "");
    printf("%d points written in %s\n", i, path);
    return i;
}
