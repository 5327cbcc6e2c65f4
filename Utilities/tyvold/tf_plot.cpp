#include "tf_plot.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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
    char buf[2048];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    out += buf;
}

// Creates (or empties) the figure before the script writes it, so that it
// is never written through a link planted at its name. False after a
// message.
bool prepare_output(const char *path)
{
    FILE *f = open_output(path, "w");
    if (f == nullptr || !close_output(f, path)) {
        printf("pb to open :%s \n", path);
        return false;
    }
    return true;
}

// path as the plot script, run in a directory of its own, must name it:
// made absolute from the working directory when relative. False after a
// message when it does not fit size bytes.
bool absolute_path(const char *path, char *dst, size_t size)
{
    if (path[0] == '/') {
        if (copy_text(dst, size, path))
            return true;
        printf(" pb: the path %s is longer than %d characters\n", path,
               static_cast<int>(size) - 1);
        return false;
    }
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
        printf(" pb: the working directory cannot be named (%s)\n", strerror(errno));
        return false;
    }
    return tf_join_path(dst, size, cwd, path);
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

bool script_safe(const char *text)
{
    if (text[0] == '-')
        return false;
    for (const char *p = text; *p != '\0'; p++)
        if (isspace(static_cast<unsigned char>(*p)) || strchr("*?[]~#$`\\\"';&|<>(){}!", *p) != nullptr)
            return false;
    return true;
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
    std::string s;
    append(s, "gmt xyz2grd %s -i0+o%.10g,1,2 -G%s -I%.10g/1 -R%.10g/%.10g/%d/%d -V\n\n",
           plot.tf_file, half, grid_name, plot.time_step, plot.tmin + half, plot.tmax + half,
           kmin, kmax);
    append(s, "gmt grd2cpt %s -Crainbow -I -L%f/%f -S0/%f/%f -Z -V > %s\n\n", grid_name,
           plot.DB_min, plot.DB_max, plot.DB_max, plot.DB_max / 100, cpt_name);
    append(s, "gmt grdimage %s -X3.5 -C%s -JX%4.2f/%4.2f -R0/%.10g/%d/%d -K > %s\n\n", grid_name,
           cpt_name, image_width, image_height, end, kmin, kmax, figure);
    append(s,
           "gmt psbasemap -R0/%.10g/%E/%E -JX -Bf%fa%f:\"%s %s %02d/%02d/%d %dh%dm%ds\":/f%fa%f:\"  "
           "frequency\":WSnE -O -K >> %s\n\n",
           end, kmin * plot.Df, kmax * plot.Df, T / 2, T, plot.station, plot.channel, plot.day,
           plot.month, plot.year, plot.hour, plot.minute, plot.second, F / 4, F, figure);
    append(s, "gmt psxy %s -Y14.0 -JX%f/%f -R0/%.10g/%1.3E/%1.3E -O -K >> %s\n\n",
           plot.signal_file, image_width, trace_height, end, plot.mini, plot.maxi, figure);
    append(s, "gmt psbasemap -R -JX -Bf%fa%f:\"time s\":/f%fa%f:\" micr.m \":WSnE -O >> %s\n",
           T / 2, T, A / 2, A, figure);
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
        printf(" no colour range for %s (decibels from %f to %f): no figure\n", name,
               plot->DB_min, plot->DB_max);
        return 0;
    }
    // The script runs in a directory of its own: it is given absolute paths.
    tf_plot in_script = *plot;
    char figure_path[QLN_PATH];
    if (!absolute_path(plot->tf_file, in_script.tf_file, sizeof in_script.tf_file)
        || !absolute_path(plot->signal_file, in_script.signal_file,
                          sizeof in_script.signal_file)
        || !absolute_path(figure, figure_path, sizeof figure_path))
        return 0;
    const char *placed[] = {name,          plot->log_dir, in_script.tf_file, figure_path,
                            in_script.signal_file, plot->station, plot->channel};
    for (const char *value : placed) {
        if (!script_safe(value)) {
            printf(" no plot script for %s: \"%s\" holds a character the command interpreter "
                   "would act on\n",
                   name, value);
            return 0;
        }
    }
    if (!prepare_output(figure))
        return 0;

    tf_gmt_dir gmt;
    if (!gmt.make())
        qln_fatal_after_key("%s gmt batch ", plot->tf_file);
    const std::string script = gmt.file(tf_script_name);
    FILE *f = open_output(script.c_str(), "w");
    if (f == nullptr) {
        gmt.remove();
        qln_fatal_after_key("%s gmt batch ", plot->tf_file);
    }
    fputs(tf_script_text(in_script, figure_path).c_str(), f);
    if (!close_output(f, script.c_str())) {
        gmt.remove();
        qln_fatal(" the plot script %s is incomplete\n", tf_script_name);
    }

    // -e: a failing line ends the script with its status. A full disk is
    // no failure to GMT: a figure counts only when it ends whole as well.
    const int status = gmt.run(tf_script_name);
    const bool whole = status == 0 && postscript_whole(figure);
    // The grid and colour table that the script made, then the script,
    // under their names in the working directory.
    for (const char *made : made_by_script)
        if (entry_exists(gmt.file(made)))
            gmt.place(made);
    if (!gmt.place(tf_script_name)) {
        gmt.remove();
        qln_fatal_after_key("%s gmt batch ", plot->tf_file);
    }
    gmt.remove();
    printf("\n\n%s file is created \n", tf_script_name);
    if (status != 0) {
        printf(" gmt script failed for %s (status %d)\n", name, status);
        return 0;
    }
    if (!whole) {
        printf(" postscript file %s is incomplete (no %%%%EOF at its end): no figure for %s\n",
               figure, name);
        return 0;
    }
    printf("postscript file %s  is created \n\n", figure);
    return 1;
}
