// SAC alphanumeric files of the windowed traces: a minimal header and the
// samples.
#include "CSacFile.h"

#include <cstdlib>
#include <string>
#include <cerrno>

#include "CUtil.h"
#include "fatal.h"
#include "korma_format.h"
#include "result_file.h"
#include "safe_files.h"
#include "text_fields.h"

namespace {

// One default header line: `fields` undefined values, two tabs apart.
void write_undefined_line(FILE *f, int fields)
{
    // The first field stands alone and each later one follows two tabs, so a five-field line holds
    // four "\t\t" separators.
    for (int i = 0; i < fields; i++)
        format_file(f, i == 0 ? "%d" : "\t\t%d", -12345);
    fputc('\n', f);
}

} // namespace

// Names the file dir/TYPE_YYYY_MM_DD.STATION.HHMM_COMP_LOC.SAC, then writes the 30 header lines
// and the npts samples of x; any failure ends the run. The name is built before the header
// rewrites a two-digit year, so a year of 95 gives 0095 in the name.
void CSacFile::write_sac_file(const char *type, const char *dir, station_record *w,
                              const double *x)
{
    char path[QLN_PATH];
    const int n = snprintf(path, sizeof path, "%s%s%s_%04d_%02d_%02d.%s.%02d%02d_%s_%s.SAC", dir,
                           "/", type, w->year, w->month, w->day, w->station, w->hour, w->minute,
                           w->comp[0], w->location);
    // Refuses a name whose station, first component or location fails is_name_part (a "/" or "..",
    // as the tests show), or a path that snprintf could not format or had to cut.
    const bool nameable = is_name_part(w->station) && is_name_part(w->comp[0])
                          && is_name_part(w->location) && n > 0
                          && static_cast<size_t>(n) < sizeof path;
    // Written beside its name and put in place whole.
    result_file out;
    FILE *f = nameable ? out.open(path) : nullptr;
    if (f == nullptr)
        qln_fatal("pb to write %s in write_sac_file: %s\n", printable_text(path).c_str(),
                  nameable ? open_failure(errno)
                           : "a name code holds a \"/\" or the path is too long");
    write_sac_ascii_header(f, w);
    write_sac_ascii_data(f, w->npts, x);
    if (!out.commit())
        qln_fatal("%s", "");
}

int CSacFile::write_sac_ascii_header(FILE *f, station_record *w)
{
    const int u = -12345;
    // Years 71 to 99 become 1971 to 1999 and are written back into *w, so the caller sees the
    // change; other values, such as 2009 or 5, are kept.
    if (w->year >= 71 && w->year <= 99)
        w->year = static_cast<int16_t>(w->year + 1900);
    for (int line = 1; line <= 30; line++) {
        switch (line) {
        case 1:
            format_file(f, "%5.3lf\t\t%d\t\t%d\t\t%1.4E\t\t%d\n", w->delta, u, u, w->scale[0], u);
            break;
        case 7:
            format_file(f, "%d\t\t%+8.4lf\t\t%+9.4lf\t\t%+06.1lf\t\t%d\n", u, w->stla, w->stlo,
                    w->stel, u);
            break;
        case 15:
            format_file(f, "%04d\t\t%03d\t\t%02d\t\t%02d\t\t%02d\n", w->year, w->jday, w->hour,
                    w->minute, w->second);
            break;
        case 16:
            format_file(f, "%+04d\t\t%d\t\t%d\t\t%d\t\t%05ld\n", w->msec, u, u, u,
                    static_cast<long>(w->npts));
            break;
        case 23:
            format_file(f, "%s\t\t%d\n", w->station, u);
            break;
        case 29:
            format_file(f, "%d\t\t%d\t\t%s\n", u, u, w->comp[0]);
            break;
        default:
            write_undefined_line(f, line <= 23 ? 5 : 3);
            break;
        }
    }
    return 1;
}

int CSacFile::write_sac_ascii_data(FILE *f, int n, const double *x)
{
    // "%15E " five a line, formatted without printf, written in blocks: a
    // window of thousands of samples is written four times for every
    // station.
    block_writer out(f);
    for (int i = 0; i < n; i++) {
        // Reserves 40 bytes for the field. format_E returns its length, the trailing space is
        // placed by hand, and used counts both.
        char *field = out.room(40);
        const int len = format_E(field, x[i], 15);
        field[len] = ' ';
        out.used(static_cast<size_t>(len) + 1);
        // A newline after every fifth sample and one more at the end: 12 samples give lines of 5,
        // 5 and 2, and 10 samples give two full lines and then an empty one.
        if ((i + 1) % 5 == 0)
            out.push_back('\n');
    }
    out.push_back('\n');
    return 1;
}
