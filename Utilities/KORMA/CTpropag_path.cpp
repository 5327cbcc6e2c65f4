// The great circle from the epicentre through the block grid, segment by
// segment, from one meridian or parallel crossing to the next.
#include "CTpropag.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>
#include <cerrno>

#include "CUtil.h"
#include "calendar.h"
#include "fatal.h"
#include "korma_format.h"
#include "korma_words.h"
#include "path_names.h"
#include "safe_files.h"
#include "shown_name.h"
#include "text_fields.h"

namespace {

const double PI = 4.0 * std::atan(1.0);
const double D2R = PI / 180.0;

double sind(double a) { return std::sin(a * D2R); }
double cosd(double a) { return std::cos(a * D2R); }

// A course within this many degrees of a meridian is followed along that
// meridian: the crossing formulas lose all precision so near it (a path of
// no segment, or one short of the distance).
const double MERIDIAN_TOLERANCE = 1e-4;

// True when a course of this azimuth (degrees, [0, 360]) runs along a
// meridian, within MERIDIAN_TOLERANCE.
bool along_meridian(double azimuth)
{
    const double a = std::fmod(azimuth, 180.0);
    return a < MERIDIAN_TOLERANCE || 180.0 - a < MERIDIAN_TOLERANCE;
}

// True when v lies exactly on a grid line (a parallel or a meridian).
bool on_line(double v, double R)
{
    return fract(v / R) == 0.0;
}

// floor(v / R) as an int; a value far off the grid (or not a number, after
// a degenerate course) is held to a range the clamps below bring back.
int band_of(double v, double R)
{
    const double b = std::floor(v / R);
    if (!(b > -1e6))
        return -1000000;
    return b < 1e6 ? static_cast<int>(b) : 1000000;
}

// Grid row of a segment that starts at latitude lat and ends at lat_next:
// row 0 is the band just below 90°N, row r the band [90-(r+1)R, 90-rR).
// A start exactly on a parallel counts with the band the segment enters.
int grid_row(double lat, double lat_next, double R)
{
    int band = band_of(lat, R); // [band R, (band+1) R)
    if (on_line(lat, R) && lat_next < lat)
        band--;
    return static_cast<int>(std::lround(90.0 / R)) - 1 - band;
}

// Grid column of a segment that starts at longitude lon going in direction
// J: column q is [qR, (q+1)R); a westward start on a meridian counts with
// the column to its west.
int grid_col(double lon, int J, double R)
{
    int col = band_of(lon, R);
    if (on_line(lon, R) && J == -1)
        col--;
    return col;
}

// Point i as a copy of point i-1.
void copy_point(int i, double *lat, double *lon, double *c)
{
    lat[i] = lat[i - 1];
    lon[i] = lon[i - 1];
    c[i] = c[i - 1];
}

// A meridian course at point i that has come to a pole (or would step past
// it) goes over it: the point is the pole, and the course runs on down the
// opposite meridian (longitude + 180, the path angle turned from north to
// south or back). True when it turned: a course a hair off its meridian
// then lies on the other side of the new one, and the caller turns J.
bool turn_at_pole(int i, double *lat, double *lon, double *c)
{
    const bool north = cosd(c[i]) < 0.0;
    if (north ? !(lat[i] >= 90.0) : !(lat[i] <= -90.0))
        return false;
    lat[i] = north ? 90.0 : -90.0;
    lon[i] += 180.0;
    if (lon[i] > 360.0)
        lon[i] -= 360.0;
    c[i] = 180.0 - c[i];
    return true;
}

} // namespace

std::vector<int> CTpropag::read_grid(const char *path, int nrow, int ncol)
{
    const std::string key =
        "G" + std::to_string(nrow) + "x" + std::to_string(ncol) + ":" + path;
    if (const kept_table *t = find_kept_table(key))
        return std::vector<int>(t->values.begin(), t->values.end());
    errno = EINVAL;
    FILE *f = nrow > 0 && ncol > 0 ? open_input(path) : nullptr;
    // U+FFFD between "ERROR " and "opening", as the bytes EF BF BD.
    if (f == nullptr)
        qln_fatal("\nERROR \xEF\xBF\xBDopening %s: %s\n", printable_text(path).c_str(),
                  open_failure(errno));
    skip_byte_order_mark(f);
    // The codes are the digits of the file's words, one code a digit, with
    // or without blanks between them; every byte of a word is a code.
    std::vector<int> grid(static_cast<size_t>(nrow) * static_cast<size_t>(ncol));
    size_t filled = 0;
    file_words in(f);
    std::string word;
    while (in.next(word)) {
        for (const char c : word) {
            // A code more (a row too long, a row too many) would shift every
            // row after it: the grid holds its count of codes and nothing
            // after them.
            if (filled == grid.size()) {
                fclose(f);
                qln_fatal(" pb to read %s line %d: more than the %d x %d codes of the grid\n",
                          path, in.line(), nrow, ncol);
            }
            if (c < '0' || c > '9') {
                fclose(f);
                const std::string shown =
                    printable_text(word.data(), std::min<size_t>(word.size(), 40));
                qln_fatal(" pb to read %s line %d: \"%s\" is not a run of codes 0 to 9\n", path,
                          in.line(), shown.c_str());
            }
            grid[filled++] = c - '0';
        }
    }
    if (filled < grid.size()) {
        fclose(f);
        qln_fatal(" pb to read %s\n", path);
    }
    fclose(f);
    kept_table kept;
    kept.values.assign(grid.begin(), grid.end());
    keep_table(key, std::move(kept));
    return grid;
}

double CTpropag::asin_clamped(double x)
{
    if (x >= 1.0)
        return PI / 2.0;
    if (x <= -1.0)
        return -PI / 2.0;
    return std::asin(x);
}

double CTpropag::acos_clamped(double x)
{
    if (x >= 1.0)
        return 0.0;
    if (x <= -1.0)
        return PI;
    return std::acos(x);
}

void CTpropag::cross_parallel_north(int i, int J, double R, double *lat, double *lon, double *c)
{
    if (J == 0) {
        copy_point(i, lat, lon, c);
        return;
    }
    lat[i] = std::floor(lat[i - 1] / R) * R + R;
    c[i] = 180.0 - asin_clamped(sind(c[i - 1]) * cosd(lat[i - 1]) / cosd(lat[i])) / D2R;
}

void CTpropag::cross_parallel_south(int i, int J, double R, double *lat, double *lon, double *c)
{
    if (J == 0) {
        copy_point(i, lat, lon, c);
        return;
    }
    lat[i] = on_line(lat[i - 1], R) ? lat[i - 1] - R : std::floor(lat[i - 1] / R) * R;
    c[i] = asin_clamped(sind(c[i - 1]) * cosd(lat[i - 1]) / cosd(lat[i])) / D2R;
}

double CTpropag::lon_step_at_parallel(int i, int J, double *lat, double *lon, double *c)
{
    if (J == 0) {
        copy_point(i, lat, lon, c);
        return 0.0;
    }
    const double P = cosd(c[i - 1]) * cosd(c[i]) +
                     sind(c[i - 1]) * sind(c[i]) * sind(lat[i - 1]) * sind(lat[i]);
    const double Q = 1.0 - sind(c[i - 1]) * sind(c[i]) * cosd(lat[i - 1]) * cosd(lat[i]);
    const double step = J * acos_clamped(P / Q) / D2R;
    lon[i] = lon[i - 1] + step;
    return step;
}

double CTpropag::step_along_meridian(int i, double R, const double *lat, const double *c)
{
    const bool south = cosd(c[i - 1]) > 0.0;
    if (on_line(lat[i - 1], R))
        return south ? lat[i - 1] - R : lat[i - 1] + R;
    const double below = std::floor(lat[i - 1] / R) * R;
    return south ? below : below + R;
}

void CTpropag::Cobloc2(double epi_lat, double epi_lon, double sta_lat, double sta_lon,
                       double azimuth, double distance, int32_t *code, double *dbloc,
                       const char *grid_path, int nrow, int ncol, double R, const char *log_dir)
{
    char log_path[QLN_PATH];
    errno = ENAMETOOLONG;
    FILE *log = join_path(log_path, sizeof log_path, log_dir, "cobloc.log") == 1
                    ? open_rewritten(log_path)
                    : nullptr;
    if (log == nullptr)
        qln_fatal("ERROR in function Cobloc2\n pb to open  %s: %s\n",
                  shown_name(join_path(std::string(log_dir), "cobloc.log").c_str()).c_str(),
                  open_failure(errno));
    if (sta_lon < 0.0)
        sta_lon += 360.0;
    if (epi_lon < 0.0)
        epi_lon += 360.0;
    format_file(log, "\nlats %lf lons %lf late %lf lone %lf", sta_lat, sta_lon, epi_lat, epi_lon);

    const std::vector<int> grid = read_grid(grid_path, nrow, ncol);

    // Points 0 .. 100: the epicentre and the end of each segment.
    double lat[KORMA_PATH_SEGMENTS + 1], lon[KORMA_PATH_SEGMENTS + 1], c[KORMA_PATH_SEGMENTS + 1];
    lat[0] = epi_lat;
    lon[0] = epi_lon;
    double sdis = 0.0;

    if (azimuth < 0.0)
        azimuth += 360.0;
    int J = azimuth < 180.0 ? 1 : -1;
    if (azimuth == 0.0 || azimuth == 180.0)
        J = 0;
    // J keeps the side of a course a hair off its meridian, for the column
    // of a start exactly on a meridian.
    const bool meridian = along_meridian(azimuth);
    c[0] = 180.0 - azimuth;
    if (c[0] < 0.0)
        c[0] += 360.0;
    format_file(log, "\nYELT %lf   c[0] %f", azimuth, c[0]);
    // From a pole, a course "over" it starts down the opposite meridian.
    if (meridian && turn_at_pole(0, lat, lon, c))
        J = -J;

    int i;
    for (i = 1; i <= KORMA_PATH_SEGMENTS; i++) {
        // The next meridian in the direction of travel.
        if (meridian) {
            lon[i] = lon[i - 1];
        } else if (J == 1) {
            lon[i] = std::floor(lon[i - 1] / R) * R + R;
        } else if (J == -1) {
            lon[i] = std::floor(lon[i - 1] / R) * R;
            if (on_line(lon[i - 1], R))
                lon[i] -= R;
        } else {
            lon[i] = lon[i - 1];
        }
        double dl = lon[i] - lon[i - 1];
        const bool meridian_course = J == 0 || dl == 0.0;
        bool over_pole = false;
        if (!meridian_course) {
            // Where the course meets that meridian; a parallel met first
            // (strictly before it) cuts the segment there instead.
            c[i] = J * acos_clamped(cosd(dl) * cosd(c[i - 1]) +
                                    sind(dl) * sind(c[i - 1]) * sind(lat[i - 1])) / D2R;
            lat[i] = -asin_clamped((cosd(c[i - 1]) - cosd(dl) * cosd(c[i])) /
                                   (sind(dl) * sind(c[i]))) / D2R;
            if (std::floor(lat[i - 1] / R) * R + R < lat[i]) {
                cross_parallel_north(i, J, R, lat, lon, c);
                dl = lon_step_at_parallel(i, J, lat, lon, c);
            } else if (lat[i] < lat[i - 1]) {
                const double S = on_line(lat[i - 1], R) ? lat[i - 1] - R
                                                        : std::floor(lat[i - 1] / R) * R;
                if (S > lat[i]) {
                    cross_parallel_south(i, J, R, lat, lon, c);
                    dl = lon_step_at_parallel(i, J, lat, lon, c);
                }
            }
        } else {
            c[i] = c[i - 1];
            lat[i] = step_along_meridian(i, R, lat, c);
            over_pole = turn_at_pole(i, lat, lon, c);
        }
        if (lon[i] <= 0.0)
            lon[i] += 360.0;
        else if (lon[i] > 360.0)
            lon[i] -= 360.0;
        format_file(log, "\nc[%d] = %f  lae %lf loe %lf", i, c[i], lat[i], lon[i]);

        const double len = meridian_course
                               ? std::fabs(lat[i] - lat[i - 1])
                               : asin_clamped(sind(dl) * cosd(lat[i]) / sind(c[i - 1])) / D2R;

        int la1 = grid_row(lat[i - 1], lat[i], R);
        format_file(log, "\nla1 %d", la1);
        if (la1 < 0)
            la1 = 0;
        if (la1 >= nrow)
            la1 = nrow - 1;
        int lo1 = grid_col(lon[i - 1], J, R);
        format_file(log, "\nlo1 %d\n", lo1);
        if (lo1 < 0)
            lo1 = ncol - 1;
        if (lo1 >= ncol)
            lo1 = 0;
        // The next segment runs down the far side of the pole.
        if (over_pole)
            J = -J;
        const int mc = grid[static_cast<size_t>(la1) * static_cast<size_t>(ncol) +
                            static_cast<size_t>(lo1)];
        format_file(log, "AP TEST la1 %d lo1: %d\n", la1, lo1);
        format_file(log, "mc[lo1][la1] = %d \n", mc);
        format_file(log, "lae[%d]:%2.1f loe:%3.1f \n", i, lat[i], lon[i]);
        format_file(log, "la1:%3d lo1:%3d dbloc:%2.1f i:%d \n", la1, lo1, len, i);
        code[i - 1] = mc;
        dbloc[i - 1] = len;
        format_file(log, "####### i-1:%d  mc:%d \n", i - 1, mc);

        // The last possible segment takes whatever distance is left.
        if (i < KORMA_PATH_SEGMENTS && sdis + len < distance)
            sdis += len;
        else
            break;
    }
    dbloc[i - 1] = distance - sdis;
    sdis = distance;
    format_file(log, " i: %d sdis :%f \n bloc final :%f\n ", i, sdis, dbloc[i - 1]);
    end_rewrite(log, log_path);
}
