/*
 * Builds the two regionalised models of a synthetic Earth, writes their files and traces
 * surface-wave paths through them. make_model classifies the centre of each grid block with
 * region_at, which tests the point against continent caps, rift and arc spots and active margins.
 * It then fills per-region U and Q tables from smooth functions of period, rounded to the decimals
 * the files use. write_model writes the grid, period lists and tables, with a different set of
 * files for "zel" than for the other model. path_lengths samples a great-circle path through the
 * grid, and group_delay and attenuation combine those lengths with the tables interpolated in
 * period.
 */
#include "synth_earth.h"

#include <cmath>
#include <cstdio>

namespace synth {

const double kPi = 4.0 * std::atan(1.0);
// About 111.19 km.
const double kKmPerDeg = 6371.0 * kPi / 180.0;

namespace {

const double kDeg = kPi / 180.0;

// The ten regions of the synthetic Earth: name, change of the group
// velocity at short periods (km/s) and factor on the quality factor.
struct Region {
    const char *name;
    double dU;
    double qf;
};
// Indexed by region code as returned by region_at. dU enters the group velocities through a term
// that decays with period, and qf scales Q at short periods toward 1 at long ones.
const Region kRegions[10] = {
    {"marginal_sea", -0.04, 0.90}, {"young_ocean", -0.15, 0.75}, {"mid_age_ocean", -0.05, 0.90},
    {"old_ocean", 0.05, 1.05},     {"trench_backarc", -0.10, 0.80}, {"platform", 0.05, 1.15},
    {"shield", 0.15, 1.40},        {"orogen", -0.08, 0.85},         {"rift", -0.12, 0.70},
    {"island_arc", -0.09, 0.80},
};

// Continents as caps: centre, radius and radius of the shield core.
struct Cap {
    double lat, lon, radius, core;
};
const Cap kContinents[] = {
    {52, 90, 30, 15}, {45, 25, 18, 7}, {5, 20, 28, 14}, {47, 262, 25, 12},
    {-15, 300, 20, 10}, {-25, 134, 17, 9}, {-82, 20, 16, 6},
};
// Points along active margins: trenches and arcs lie near them.
struct Point {
    double lat, lon;
};
const Point kActive[] = {
    {-22, 185}, {-32, 181}, {40, 143}, {12, 127}, {-14, 284}, {54, 198}, {-6, 108}, {38, 25},
};
// Rift valleys and island arcs (tectonic spots of the continents and oceans).
const Point kRifts[] = {{0, 36}, {40, 255}};
const Point kArcs[] = {{15, 145}, {-8, 160}, {-18, 168}};

// Great-circle distance in degrees; the two azimuths are computed and discarded.
double arc(double lat1, double lon1, double lat2, double lon2)
{
    double az, baz;
    return distance_azimuth(lat1, lon1, lat2, lon2, &az, &baz);
}

// True as soon as one of the first n points lies closer than radius degrees; callers pass the
// array lengths 2, 3 and 8.
bool near_any(const Point *pts, int n, double lat, double lon, double radius)
{
    for (int i = 0; i < n; i++)
        if (arc(lat, lon, pts[i].lat, pts[i].lon) < radius)
            return true;
    return false;
}

// Region code (0..9) of a point of the synthetic Earth.
int region_at(double lat, double lon, bool ten_regions)
{
    double coast = 1e9; // distance outside the nearest continent (negative: inside)
    // Caps are tested in list order and the first one containing the point decides. Inside it,
    // distance d picks the shield core (6), more than 5 degrees inside the rim a platform (5) or a
    // rift (8 when ten_regions and within 6 degrees of a rift spot), else the 5-degree rim band is
    // orogen (7).
    for (const Cap &c : kContinents) {
        const double d = arc(lat, lon, c.lat, c.lon);
        if (d < c.core)
            return 6;
        if (d < c.radius - 5.0)
            return ten_regions && near_any(kRifts, 2, lat, lon, 6.0) ? 8 : 5;
        if (d < c.radius)
            return 7;
        // Only points outside every cap reach the end, so coast is then the smallest distance
        // beyond any rim.
        if (d - c.radius < coast)
            coast = d - c.radius;
    }
    // Oceanic points: arcs (ten regions only), then active margins within 7 degrees, then coast
    // distance. Under 6 degrees gives marginal sea (0) or old ocean (3), 6 to 12 old ocean, 12 to
    // 24 mid-age ocean (2), farther young ocean (1). Without ten_regions, codes 0, 8 and 9 never
    // occur.
    if (ten_regions && near_any(kArcs, 3, lat, lon, 4.0))
        return 9;
    if (near_any(kActive, 8, lat, lon, 7.0))
        return 4;
    if (coast < 6.0)
        return ten_regions ? 0 : 3;
    if (coast < 12.0)
        return 3;
    if (coast < 24.0)
        return 2;
    return 1;
}

// Mantle-wave group velocity (km/s) and quality factor of region r.
double rayleigh_u(int r, double T)
{
    // The bowl term is 0 at 220 s, so at T = 220 base is 3.60 + 0.35 exp(-1.833) = 3.656; a shield
    // adds 0.15 exp(-0.88) = 0.062, giving 3.718 km/s.
    const double base = 3.60 + 0.35 * std::exp(-T / 120.0) + 0.10 * std::pow((T - 220.0) / 180.0, 2);
    return base + kRegions[r].dU * std::exp(-T / 250.0);
}
double rayleigh_q(int r, double T)
{
    // The regional factor is qf at T = 0 and tends to 1 at long periods; for a shield at 100 s,
    // 120 x (1 + 0.4 x 0.717) = 154.4.
    return (95.0 + 0.25 * T) * (1.0 + (kRegions[r].qf - 1.0) * std::exp(-T / 300.0));
}
double love_u(int r, double T)
{
    // Love waves take 80% of the regional velocity change, decaying more slowly (300 s).
    return 4.38 + 0.10 * std::exp(-T / 150.0) + 0.8 * kRegions[r].dU * std::exp(-T / 300.0);
}
double love_q(int r, double T) { return 1.2 * rayleigh_q(r, T); }

// Rounds to the decimals the model files carry, so the tables in memory
// equal what KORMA reads.
double rounded(double x, double scale) { return std::round(x * scale) / scale; }

// Linear interpolation in T of a table row over increasing periods,
// clamped to the first and last values.
double interpolate(const std::vector<double> &p, const std::vector<double> &v, double T)
{
    // p must be non-empty, increasing and as long as v. The search below stops because T <
    // p.back(); for p = {20, 25, 30} and T = 27, i = 1 and the result is v1 + 2 (v2 - v1) / 5.
    if (T <= p.front())
        return v.front();
    if (T >= p.back())
        return v.back();
    size_t i = 0;
    while (p[i + 1] <= T)
        i++;
    return v[i] + (T - p[i]) * (v[i + 1] - v[i]) / (p[i + 1] - p[i]);
}

// Opens dir/file for text writing, truncating it; null on failure, which every writer checks.
FILE *open_out(const std::string &dir, const std::string &file)
{
    return fopen((dir + "/" + file).c_str(), "w");
}

bool write_grid(const Model &m, const std::string &dir)
{
    // One line per grid row, each code as a single digit character, which holds because codes are
    // 0..9.
    FILE *f = open_out(dir, "mod_cro." + m.name);
    if (f == nullptr)
        return false;
    for (int r = 0; r < m.rows; r++) {
        for (int c = 0; c < m.cols; c++)
            fputc('0' + m.grid[static_cast<size_t>(r * m.cols + c)], f);
        fputc('\n', f);
    }
    return fclose(f) == 0;
}

bool write_periods(const std::vector<double> &p, const std::string &dir, const std::string &file)
{
    FILE *f = open_out(dir, file);
    if (f == nullptr)
        return false;
    // "%g" keeps whole periods such as 256 without decimals.
    for (double T : p)
        fprintf(f, "%g\n", T);
    return fclose(f) == 0;
}

// Region name, then one "period value" pair a line, for each table row.
bool write_region_table(const Model &m, const std::vector<double> &p,
                        const std::vector<std::vector<double>> &t, const char *form,
                        const std::string &dir, const std::string &file)
{
    FILE *f = open_out(dir, file);
    if (f == nullptr)
        return false;
    // region_names must have at least t.size() entries and each row p.size() values.
    for (size_t r = 0; r < t.size(); r++) {
        fprintf(f, "%s\n", m.region_names[r].c_str());
        for (size_t k = 0; k < p.size(); k++) {
            // Period right-aligned in six columns, then the value in the caller's format.
            fprintf(f, "%6g ", p[k]);
            fprintf(f, form, t[r][k]);
            fputc('\n', f);
        }
    }
    return fclose(f) == 0;
}

// One row of values per region.
bool write_matrix(const std::vector<std::vector<double>> &t, const char *form,
                  const std::string &dir, const std::string &file)
{
    FILE *f = open_out(dir, file);
    if (f == nullptr)
        return false;
    for (const auto &row : t) {
        for (size_t k = 0; k < row.size(); k++) {
            fprintf(f, form, row[k]);
            // A space between values and a newline after the last; an empty row writes nothing.
            fputc(k + 1 < row.size() ? ' ' : '\n', f);
        }
    }
    return fclose(f) == 0;
}

// One record a period: the period, then U and Q of each region.
bool write_rayleigh_records(const Model &m, const std::string &dir)
{
    // Each period line holds U with 3 decimals and Q with 1 for each region in turn, the same
    // decimals make_model rounds to.
    FILE *f = open_out(dir, "RAYL_U_Q_T_550." + m.name);
    if (f == nullptr)
        return false;
    const std::vector<double> &p = m.periods[RAYLEIGH];
    for (size_t k = 0; k < p.size(); k++) {
        fprintf(f, "%6g", p[k]);
        for (int r = 0; r < m.regions; r++)
            fprintf(f, " %.3f %.1f", m.U[RAYLEIGH][static_cast<size_t>(r)][k],
                    m.Q[RAYLEIGH][static_cast<size_t>(r)][k]);
        fputc('\n', f);
    }
    return fclose(f) == 0;
}

} // namespace

// Solves the direct problem on the sphere. The sine of the new latitude is clamped to [-1, 1] so
// rounding cannot make asin fail. From (0, 0), azimuth 90 and 90 degrees give (0, 90).
void destination(double lat, double lon, double az, double dist, double *lat2, double *lon2)
{
    const double p1 = lat * kDeg, l1 = lon * kDeg, a = az * kDeg, d = dist * kDeg;
    const double sp2 = std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(a);
    const double p2 = std::asin(std::fmax(-1.0, std::fmin(1.0, sp2)));
    const double l2 = l1 + std::atan2(std::sin(a) * std::sin(d) * std::cos(p1),
                                      std::cos(d) - std::sin(p1) * sp2);
    *lat2 = p2 / kDeg;
    // fmod keeps the sign, so lo lies in (-360, 360); the two steps bring it into (-180, 180],
    // e.g. 200 to -160 and -190 to 170.
    double lo = std::fmod(l2 / kDeg, 360.0);
    if (lo > 180.0)
        lo -= 360.0;
    if (lo <= -180.0)
        lo += 360.0;
    *lon2 = lo;
}

// The cosine of the distance is clamped before acos against rounding. Both azimuths come from
// atan2. From (0, 0) to (0, 90) the distance is 90, az 90 and baz 270.
double distance_azimuth(double lat1, double lon1, double lat2, double lon2, double *az,
                        double *baz)
{
    const double p1 = lat1 * kDeg, p2 = lat2 * kDeg, dl = (lon2 - lon1) * kDeg;
    const double c = std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(dl);
    const double d = std::acos(std::fmax(-1.0, std::fmin(1.0, c)));
    double a = std::atan2(std::sin(dl) * std::cos(p2),
                          std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
    double b = std::atan2(-std::sin(dl) * std::cos(p1),
                          std::cos(p2) * std::sin(p1) - std::sin(p2) * std::cos(p1) * std::cos(dl));
    // Maps atan2's (-180, 180] degrees to [0, 360).
    a = std::fmod(a / kDeg + 360.0, 360.0);
    b = std::fmod(b / kDeg + 360.0, 360.0);
    *az = a;
    *baz = b;
    return d / kDeg;
}

Model make_model(const std::string &name)
{
    Model m;
    m.name = name;
    // Any name other than "zel" yields the 7-region model on 10-degree blocks.
    const bool zel = name == "zel";
    m.regions = zel ? 10 : 7;
    m.block = zel ? 5.0 : 10.0;
    m.rows = zel ? 36 : 18;
    m.cols = zel ? 72 : 36;
    for (int r = 0; r < m.rows; r++) {
        for (int c = 0; c < m.cols; c++) {
            // Block centres in east longitude 0..360; zel's block (0, 0) is centred at 87.5 N, 2.5
            // E.
            const double lat = 90.0 - (r + 0.5) * m.block;
            const double lon = (c + 0.5) * m.block;
            m.grid.push_back(region_at(lat, lon, zel));
        }
    }
    if (zel) {
        // zel's Rayleigh list has 256 s, which the other list lacks, and zel uses it for Love
        // waves too.
        m.periods[RAYLEIGH] = {20,  25,  30,  35,  40,  45,  50,  55,  60,  70,  80,
                               90,  100, 110, 120, 130, 140, 150, 160, 175, 190, 200,
                               220, 240, 256, 275, 300, 325, 350, 375, 400, 450};
        m.periods[LOVE] = m.periods[RAYLEIGH];
    } else {
        m.periods[RAYLEIGH] = {20,  25,  30,  35,  40,  45,  50,  55,  60,  70,  80,
                               90,  100, 110, 120, 130, 140, 150, 160, 175, 190, 200,
                               220, 240, 275, 300, 325, 350, 375, 400, 450};
        m.periods[LOVE] = {40, 50, 60, 80, 100, 125, 150, 175, 200, 250, 300, 350, 400};
    }
    // zel's rows are the regions 0..9; ubo's rows 0..6 are the regions 1..7.
    const int first = zel ? 0 : 1;
    // Names and table rows are appended together so row i of every table belongs to
    // region_names[i].
    for (int row = 0; row < m.regions; row++) {
        const int reg = row + first;
        m.region_names.push_back(kRegions[reg].name);
        // w runs over RAYLEIGH (0) then LOVE (1), matching the index of periods, U and Q.
        for (int w = 0; w < 2; w++) {
            std::vector<double> u, q;
            for (double T : m.periods[w]) {
                // Rounding to 3 and 1 decimals makes the tables equal what "%.3f" and "%.1f"
                // write.
                u.push_back(rounded(w == RAYLEIGH ? rayleigh_u(reg, T) : love_u(reg, T), 1000.0));
                q.push_back(rounded(w == RAYLEIGH ? rayleigh_q(reg, T) : love_q(reg, T), 10.0));
            }
            m.U[w].push_back(u);
            m.Q[w].push_back(q);
        }
    }
    return m;
}

bool write_model(const Model &m, const std::string &dir)
{
    const std::string n = m.name;
    // The && chain stops at the first file that fails; files written before it stay on disk.
    bool ok = write_grid(m, dir) && write_periods(m.periods[LOVE], dir, "lov_per." + n);
    // zel writes every table as named region blocks; the other model writes Rayleigh as per-period
    // records and Love as bare matrices.
    if (n == "zel") {
        ok = ok && write_periods(m.periods[RAYLEIGH], dir, "rper." + n)
             && write_region_table(m, m.periods[RAYLEIGH], m.U[RAYLEIGH], "%.3f", dir, "rvit." + n)
             && write_region_table(m, m.periods[RAYLEIGH], m.Q[RAYLEIGH], "%.1f", dir, "rq." + n)
             && write_region_table(m, m.periods[LOVE], m.U[LOVE], "%.3f", dir, "lov_vit." + n)
             && write_region_table(m, m.periods[LOVE], m.Q[LOVE], "%.1f", dir, "lov_q." + n);
    } else {
        ok = ok && write_rayleigh_records(m, dir)
             && write_matrix(m.U[LOVE], "%.3f", dir, "lov_vit." + n)
             && write_matrix(m.Q[LOVE], "%.1f", dir, "lov_q." + n);
    }
    return ok;
}

std::vector<double> path_lengths(const Model &m, double lat, double lon, double az, double delta)
{
    // Ten slots indexed by region code for either model.
    std::vector<double> len(10, 0.0);
    // Steps of at most 0.01 degree: 25.003 degrees gives 2501 steps. A delta of 0 gives no steps
    // and all-zero lengths.
    const int steps = static_cast<int>(std::ceil(delta / 0.01));
    const double ds = delta / steps;
    for (int i = 0; i < steps; i++) {
        double plat, plon;
        // Each step's length is credited to the block containing its midpoint.
        destination(lat, lon, az, (i + 0.5) * ds, &plat, &plon);
        // Clamping keeps a point at exactly 90 S or N inside the grid.
        int row = static_cast<int>(std::floor((90.0 - plat) / m.block));
        row = row < 0 ? 0 : (row >= m.rows ? m.rows - 1 : row);
        // West longitudes become east ones (-10 to 350, zel column 70); the modulo guards a value
        // that rounds to 360.
        const double east = std::fmod(plon + 360.0, 360.0);
        int col = static_cast<int>(std::floor(east / m.block)) % m.cols;
        len[static_cast<size_t>(m.grid[static_cast<size_t>(row * m.cols + col)])] += ds;
    }
    return len;
}

double group_delay(const Model &m, Wave w, const std::vector<double> &lengths, double T)
{
    double t = 0.0;
    // Only codes below m.regions count, each read from table row c; 10 degrees at 4 km/s gives
    // 1111.9 / 4 = 278 s.
    for (int c = 0; c < m.regions; c++)
        if (lengths[static_cast<size_t>(c)] > 0.0)
            t += lengths[static_cast<size_t>(c)] * kKmPerDeg
                 / interpolate(m.periods[w], m.U[w][static_cast<size_t>(c)], T);
    return t;
}

double attenuation(const Model &m, Wave w, const std::vector<double> &lengths, double T)
{
    double a = 0.0;
    // T must be non-zero. For 10 degrees with U = 3.7, Q = 150 and T = 100, the term is 1111.95 pi
    // / 55500 = 0.063.
    for (int c = 1; c <= 7 && c <= m.regions; c++) {
        const double L = lengths[static_cast<size_t>(c)];
        if (L <= 0.0)
            continue;
        const double U = interpolate(m.periods[w], m.U[w][static_cast<size_t>(c - 1)], T);
        const double Q = interpolate(m.periods[w], m.Q[w][static_cast<size_t>(c - 1)], T);
        a += L * kKmPerDeg * kPi / (U * Q * T);
    }
    return a;
}

} // namespace synth
