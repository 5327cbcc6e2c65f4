#include "tf_plot.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "result_file.h"
#include "tf_export.h"
#include "tf_gmt_dir.h"
#include "tf_readback.h"

const char tf_script_name[] = "gmt_plot_time_freq.bat";

namespace {

// The grid and colour table, as the script names them and as they lie in
// the working directory.
const char grid_name[] = "./TF.grd";
const char cpt_name[] = "./tempo.cpt";
const char *const made_by_script[] = {"TF.grd", "tempo.cpt"};
const double image_width = 23.0;
const double image_height = 13.0;
const double trace_height = 4.0;

// One row of a tick table: above this quantity, this tick.
struct tick_row {
    double above;
    double tick;
};

// The tick of the last row whose threshold q strictly exceeds, else first.
template <size_t N>
double pick_tick(double q, double first, const tick_row (&table)[N])
{
    double tick = first;
    for (const tick_row &r : table)
        if (q > r.above)
            tick = r.tick;
    return tick;
}

void append(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void append(std::string &out, const char *format, ...)
{
    va_list ap, again;
    va_start(ap, format);
    va_copy(again, ap);
    const int n = vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    if (n > 0) {
        std::string line(static_cast<size_t>(n) + 1, '\0');
        vsnprintf(&line[0], line.size(), format, again);
        line.resize(static_cast<size_t>(n));
        out += line;
    }
    va_end(again);
}

// path as the plot script, run one level down in a directory of its own,
// names it: "../" before a relative path. False after a message when it
// does not fit size bytes.
bool path_from_script_dir(const char *path, char *dst, size_t size)
{
    const std::string from = path[0] == '/' ? std::string(path) : "../" + std::string(path);
    if (copy_text(dst, size, from.c_str()))
        return true;
    printf(" pb: the path %s is longer than %d characters\n", printable_text(from.c_str()).c_str(),
           static_cast<int>(size) - 1);
    return false;
}

// Copies the figure GMT made at `made` into the file `out` opened for
// final (its descriptor fd) and puts it in place. False after
// " pb to write <final>: <reason>"; the earlier figure is then as it was.
bool deliver_figure(const std::string &made, int fd, result_file &out, const char *final)
{
    struct stat st;
    const int in = open_input_fd(made.c_str(), &st);
    int error = in >= 0 ? 0 : errno;
    char buf[1 << 16];
    long long copied = 0;
    while (error == 0) {
        errno = 0;
        const size_t n = read_full(in, buf, sizeof buf);
        if (n < sizeof buf && errno != 0)
            error = errno;
        if (n > 0 && error == 0 && !write_all(fd, buf, n))
            error = errno != 0 ? errno : EIO;
        copied += static_cast<long long>(n);
        if (n < sizeof buf)
            break;
    }
    if (in >= 0)
        close(in);
    // A read that stopped early is no end of the file.
    if (error == 0 && copied != static_cast<long long>(st.st_size))
        error = EIO;
    if (error != 0) {
        print_write_failure(final, error);
        out.discard();
        return false;
    }
    return out.commit() == 1;
}

// True when the PostScript file at path ends with its "%%EOF" trailer (white
// space after it allowed): every page was written whole.
bool postscript_whole(const char *path)
{
    FILE *f = open_input(path, "rb");
    if (f == nullptr)
        return false;
    char tail[64];
    size_t n = 0;
    if (fseek(f, 0, SEEK_END) == 0) {
        const long size = ftell(f);
        const long room = static_cast<long>(sizeof tail);
        const long from = size > room ? size - room : 0;
        if (size >= 0 && fseek(f, from, SEEK_SET) == 0)
            n = fread(tail, 1, sizeof tail, f);
    }
    fclose(f);
    while (n > 0 && isspace(static_cast<unsigned char>(tail[n - 1])))
        n--;
    static const char trailer[] = "%%EOF";
    const size_t len = sizeof trailer - 1;
    return n >= len && memcmp(tail + n - len, trailer, len) == 0;
}

bool entry_exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

double tf_time_tick(double tmax)
{
    static const tick_row table[] = {{20, 2},         {50, 5},          {100, 10},
                                     {200, 20},       {500, 50},        {1000, 200},
                                     {2000, 400},     {4000, 1000},     {8000, 2000},
                                     {16000, 4000},   {32000, 8000},    {64000, 16000},
                                     {400000, 50000}, {4000000, 500000}};
    return pick_tick(tmax, 1, table);
}

double tf_frequency_tick(double band)
{
    static const tick_row table[] = {{0.2, 0.05}, {0.5, 0.1}, {1, 0.2}, {2, 0.5},
                                     {5, 1},      {10, 2},    {20, 5}};
    return pick_tick(band, 0.02, table);
}

double tf_amplitude_tick(double range)
{
    static const tick_row table[] = {{0.01, 0.01}, {0.2, 0.1},    {1, 0.5},       {10, 5},
                                     {20, 10},     {50, 20},      {100, 50},      {200, 100},
                                     {500, 200},   {1000, 500},   {5000, 2000},   {10000, 5000},
                                     {50000, 20000}};
    double tick = pick_tick(range, 0.01, table);
    // Above the table the rows go on in steps of 1, 2 and 5 (above 1e5,
    // 5e4; above 2e5, 1e5; above 5e5, 2e5; ...): 2 to 5 ticks over any
    // range, where a tick of 20000 over raw counts would be billions.
    static const double row[3][2] = {{1, 0.5}, {2, 1}, {5, 2}};
    for (double decade = 1e5; decade < 1e308 && range > decade; decade *= 10)
        for (const auto &r : row)
            if (range > r[0] * decade)
                tick = r[1] * decade;
    return tick;
}

std::string script_quoted(const char *text)
{
    std::string q = "'";
    for (const char *p = text; *p != '\0'; p++) {
        if (*p == '\'')
            q += "'\\''";
        else
            q += *p;
    }
    return q + "'";
}

std::string script_in_double_quotes(const char *text)
{
    std::string q;
    for (const char *p = text; *p != '\0'; p++) {
        if (strchr("$`\"\\", *p) != nullptr)
            q += '\\';
        q += *p;
    }
    return q;
}

std::string tf_script_text(const tf_plot &plot, const char *figure)
{
    // Rows are laid out on their frequency indices, kmin to kmax, and each
    // cell at its window's centre, half a window (one time step) after the
    // start the grid file gives; both panels span the trace.
    const int kmin = plot.kmin;
    const int kmax = plot.kmax;
    const double half = plot.time_step;
    const double end = plot.trace_end;
    const double T = tf_time_tick(end);
    const double F = tf_frequency_tick(plot.Fmax - plot.Fmin);
    const double A = tf_amplitude_tick(plot.maxi - plot.mini);
    const std::string grid_text = script_quoted(plot.tf_file);
    const std::string trace_text = script_quoted(plot.signal_file);
    const std::string fig = script_quoted(figure);
    const std::string station = script_in_double_quotes(plot.station);
    const std::string channel = script_in_double_quotes(plot.channel);
    std::string s;
    append(s, "gmt xyz2grd -i0+o%.10g,1,2 -G%s -I%.10g/1 -R%.10g/%.10g/%d/%d -V < %s\n\n", half,
           grid_name, plot.time_step, plot.tmin + half, plot.tmax + half, kmin, kmax,
           grid_text.c_str());
    // -D: a cell beyond the table's ends (the row above the band, below
    // 0 dB; the largest value, past the last step) takes the end's colour.
    append(s, "gmt grd2cpt %s -Crainbow -I -L%f/%f -S0/%f/%f -Z -D -V > %s\n\n", grid_name,
           plot.DB_min, plot.DB_max, plot.DB_max, plot.DB_max / 100, cpt_name);
    append(s, "gmt grdimage %s -X3.5 -C%s -JX%4.2f/%4.2f -R0/%.10g/%d/%d -K > %s\n\n", grid_name,
           cpt_name, image_width, image_height, end, kmin, kmax, fig.c_str());
    append(s,
           "gmt psbasemap -R0/%.10g/%E/%E -JX -Bf%fa%f:\"%s %s %02d/%02d/%d %dh%dm%ds\":/f%fa%f:\"  "
           "frequency\":WSnE -O -K >> %s\n\n",
           end, kmin * plot.Df, kmax * plot.Df, T / 2, T, station.c_str(), channel.c_str(),
           plot.day, plot.month, plot.year, plot.hour, plot.minute, plot.second, F / 4, F,
           fig.c_str());
    append(s, "gmt psxy -Y14.0 -JX%f/%f -R0/%.10g/%1.3E/%1.3E -O -K < %s >> %s\n\n", image_width,
           trace_height, end, plot.mini, plot.maxi, trace_text.c_str(), fig.c_str());
    append(s, "gmt psbasemap -R -JX -Bf%fa%f:\"time s\":/f%fa%f:\" micr.m \":WSnE -O >> %s\n",
           T / 2, T, A / 2, A, fig.c_str());
    return s;
}

int gmt_plot_time_freq(const char *name, tf_plot *plot)
{
    char figure[TF_SCRIPT_NAME];
    const std::string figure_name = std::string(name) + ".ps";
    if (!tf_join_path(figure, sizeof figure, plot->log_dir, figure_name.c_str()))
        return 0;
    read_signal_file(plot->signal_file, plot);
    read_TF_file(plot->tf_file, plot);

    if (!(plot->DB_max > plot->DB_min) || !(plot->DB_max > 0)) {
        printf(" no colour range for %s (decibels from %f to %f): no figure\n",
               printable_text(name).c_str(), plot->DB_min, plot->DB_max);
        return 0;
    }
    // Every value is quoted in the script; only a newline cannot be.
    const char *placed[] = {name, plot->tf_file, plot->signal_file, plot->station, plot->channel};
    for (const char *value : placed) {
        if (strchr(value, '\n') != nullptr) {
            printf(" no plot script for %s: \"%s\" holds a newline, which the script cannot "
                   "carry\n",
                   printable_text(name).c_str(), printable_text(value).c_str());
            return 0;
        }
    }
    // The script runs one level down, in a directory of its own, and
    // writes the figure there.
    tf_plot in_script = *plot;
    if (!path_from_script_dir(plot->tf_file, in_script.tf_file, sizeof in_script.tf_file)
        || !path_from_script_dir(plot->signal_file, in_script.signal_file,
                                 sizeof in_script.signal_file))
        return 0;
    const std::string made = "./" + figure_name;
    // The figure's own file beside its name: a link or anything but a
    // regular file there is refused before GMT runs.
    result_file fig;
    const int fig_fd = fig.open_fd(figure);
    if (fig_fd < 0) {
        const int error = errno;
        printf("pb to open :%s (%s)\n", printable_text(figure).c_str(), open_failure(error));
        return 0;
    }

    tf_gmt_dir gmt;
    if (!gmt.make())
        qln_fatal_after_key("%s gmt batch ", printable_text(plot->tf_file).c_str());
    const std::string script = gmt.file(tf_script_name);
    FILE *f = open_output(script.c_str(), "w");
    if (f == nullptr) {
        gmt.remove();
        qln_fatal_after_key("%s gmt batch ", printable_text(plot->tf_file).c_str());
    }
    fputs(tf_script_text(in_script, made.c_str()).c_str(), f);
    if (!close_output(f, script.c_str())) {
        gmt.remove();
        qln_fatal(" the plot script %s is incomplete\n", tf_script_name);
    }

    // -e: a failing line ends the script with its status. A full disk or a
    // file-size limit is no failure to GMT: a figure counts only when it
    // ends whole as well.
    const int status = gmt.run(tf_script_name);
    const bool whole = status == 0 && postscript_whole(gmt.file(made.c_str()).c_str());
    // What the script made, then the script, under their names in the
    // working directory: the grid and colour table only from a script
    // that succeeded, so that earlier ones stay whole.
    if (whole)
        for (const char *grid_file : made_by_script)
            if (entry_exists(gmt.file(grid_file)))
                gmt.place(grid_file);
    if (!gmt.place(tf_script_name)) {
        gmt.remove();
        qln_fatal_after_key("%s gmt batch ", printable_text(plot->tf_file).c_str());
    }
    const bool delivered = whole && deliver_figure(gmt.file(made.c_str()), fig_fd, fig, figure);
    gmt.remove();
    printf("\n\n%s file is created \n", tf_script_name);
    if (status != 0) {
        printf(" gmt script failed for %s (status %d)\n", printable_text(name).c_str(), status);
        return 0;
    }
    if (!whole) {
        printf(" pb to write %s: GMT's figure ends without its %%%%EOF trailer, no figure for "
               "%s\n",
               printable_text(figure).c_str(), printable_text(name).c_str());
        return 0;
    }
    if (!delivered)
        return 0;
    printf("postscript file %s  is created \n\n", printable_text(figure).c_str());
    return 1;
}
