/*
 * Tests CMmStat by filling an accumulator through the Network fixture, calling the public methods
 * and comparing the tables they append and their console text with exact strings or with an
 * independent least-squares fit. Each test builds its own Network, so its tables go to their own
 * directory. stations() sets only the station magnitudes and the count, for cal_mm_stat. rows()
 * sets per-period station rows and the period band, for the per-period and fit writers. The last
 * test expects the run to end with the open-failure message when a table path lies in a directory
 * that does not exist.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "captured_output.h"
#include "CMmStat.h"
#include "exit_output.h"
#include "mm_accumulator.h"
#include "test_temp_dir.h"

namespace {

// A run's configuration with its tables in a fresh directory, and one
// accumulator.
struct Network {
    // Each Network has its own directory, so appended tables from one test never mix with
    // another's.
    TempDir dir;
    mm_config cfg{};
    mm_accumulator *acc = alloc_mm_accumulator(8);

    Network()
    {
        // Pairs each path field of cfg with a file name so that the loop writes every table path
        // as dir/name, bounded by QLN_PATH.
        const struct {
            char *dst;
            const char *name;
        } tables[] = {{cfg.mm_r_result, "Mm_R_result.txt"},
                      {cfg.mm_l_result, "Mm_L_result.txt"},
                      {cfg.mm_r_vs_period, "Mm_R_vs_period.txt"},
                      {cfg.mm_l_vs_period, "Mm_L_vs_period.txt"},
                      {cfg.res_r_linear_fit, "Res_R_linear_fit.txt"}};
        for (const auto &t : tables)
            snprintf(t.dst, QLN_PATH, "%s/%s", dir.path().c_str(), t.name);
        // These fields are what kOrigin and the dated fit lines print: 45.5 s as 21:53:45.5 and a
        // depth of 25.0 as "25 km".
        cfg.origin_year = 2009;
        cfg.origin_month = 2;
        cfg.origin_day = 18;
        cfg.origin_hour = 21;
        cfg.origin_minute = 53;
        cfg.origin_second = 45.5;
        cfg.epi_lat = -21.2;
        cfg.epi_lon = -175.2;
        cfg.depth_km = 25.0;
        snprintf(cfg.sRegion, sizeof cfg.sRegion, "TONGA");
        // A band of 50 to 500 s is 20 to 2 mHz (1000 / 500 = 2), the Fmin_config and Fmax_config
        // that the fit tests expect on the console.
        cfg.per_min_sec = 50.0;
        cfg.per_max_sec = 500.0;
    }
    ~Network() { free_mm_accumulator(acc); }
    // Copying is deleted because a copy would free the same accumulator twice in its destructor.
    Network(const Network &) = delete;
    Network &operator=(const Network &) = delete;

    // Touches only Mm_sta and count; nper is left as it is, and the no-station test expects
    // "averaged_on:0 period" from it.
    void stations(const std::vector<double> &mm)
    {
        for (size_t i = 0; i < mm.size(); i++)
            acc->Mm_sta[i] = mm[i];
        acc->count = static_cast<int32_t>(mm.size());
    }
    // Station rows of per-period magnitudes over the band `periods`.
    void rows(const std::vector<double> &periods, const std::vector<std::vector<double>> &rows)
    {
        for (size_t r = 0; r < rows.size(); r++) {
            // count is set to r before each mm_station_row request; the true station count is set
            // only after the loop.
            acc->count = static_cast<int32_t>(r);
            // Each row keeps its own length, which may be shorter than the band.
            double *row = mm_station_row(acc, static_cast<int>(rows[r].size()));
            for (size_t k = 0; k < rows[r].size(); k++)
                row[k] = rows[r][k];
        }
        for (size_t k = 0; k < periods.size(); k++)
            acc->periods[k] = periods[k];
        acc->count = static_cast<int32_t>(rows.size());
        // nper is the band length, not a row length, so a row of 2 values under a band of 3 stays
        // possible.
        acc->nper = static_cast<int32_t>(periods.size());
    }
    std::string table(const char *name) const { return read_file(dir.file(name)); }
};

// Header that every result table starts with: the origin time with one decimal of seconds,
// latitude, longitude, the depth without decimals and the region.
const char kOrigin[] =
    "\n\n#Origin time (TU): 2009/02/18 21:53:45.5\tlat: -21.2 lon: -175.2 depth:  25 km TONGA\n";

// The worked example: 6, 6, 6, 6, 9 give a mean of 6.6 with a
// spread of 1.2 (Mw 7.0, Mo 4.0E+19); 9 lies beyond 6.6 + 1.8 x 1.2, and
// the four others average 6.0.
TEST(CalMmStat, WorkedExampleBeforeAndAfterRemoval)
{
    Network net;
    net.stations({6, 6, 6, 6, 9});
    CMmStat stat;
    int ret = 0;
    const std::string out =
        captured([&] { ret = stat.cal_mm_stat('R', net.cfg.mm_r_result, net.acc, &net.cfg); });
    EXPECT_EQ(ret, 1);
    // Only the four 6s lie within 6.6 -+ 2.16, so count drops from 5 to 4 and they are moved to
    // the front.
    EXPECT_EQ(net.acc->count, 4);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(net.acc->Mm_sta[i], 6.0);
    // Among the four equal minima, index 3, the last, is reported. The file's after-removal block
    // uses "<Mw>:" with tabs and two-decimal max and min. The console writes "<Mw_R>:" with one
    // decimal.
    EXPECT_EQ(net.table("Mm_R_result.txt"),
              std::string(kOrigin) +
                  "\n\n#R: BEFORE removing extrema values:  Nsta:5\n"
                  "#<Mw_R>: 7.0 <Mm>  6.6\t<Mo>4.0E+19 Nm\tNSTA:\t:5 std_ERR:1.20\n"
                  "#Mm_max :  9.0 (index:4)  Mm_min:  6.0 (index:3)\n\n"
                  "#R: Results AFTER removing extrema values  -- new nber of station :4\n"
                  "#<Mw>:\t 6.6\t<Mm>\t 6.0\t<Mo>1.0E+19 Nm\tNSTA:\t:4 std_ERR:0.00\n"
                  "#Mm_max : 6.00 (index:3)  Mm_min: 6.00 (index:3)\n");
    // find() only needs the block somewhere in the console output. There it follows the "# date"
    // line, and the before-removal header has " : " where the file has ":".
    EXPECT_NE(out.find("# 2009/02/18 21:53:45.5\n\n\n#R: BEFORE removing extrema values : "
                       "Nsta:5\n#<Mw_R>: 7.0 <Mm>  6.6\t<Mo>4.0E+19 Nm\tNSTA:\t:5 std_ERR:1.20\n"
                       "#Mm_max :  9.0 (index:4)  Mm_min:  6.0 (index:3)\n\n"
                       "#R: Results AFTER removing extrema values  -- new nber of station :4\n"
                       "#<Mw_R>: 6.6 <Mm>  6.0\t<Mo>1.0E+19 Nm\tNSTA:\t:4 std_ERR:0.00\n"
                       "#Mm_max :  6.0 (index:3)  Mm_min:  6.0 (index:3)\n"),
              std::string::npos)
        << out;
}

// No station, or no magnitude above 0.5: a block of zeros, never 0/0, and
// nobody kept.
TEST(CalMmStat, NoUsableStationWritesADefinedBlock)
{
    // The maximum and minimum cover all values, even those at or below 0.5: for {-0.3, 0.4} they
    // are 0.4 at index 1 and -0.3 at index 0. The means are 0.
    const struct {
        std::vector<double> mm;
        const char *max_min;
    } cases[] = {{{}, "#Mm_max :  0.0 (index:0)  Mm_min:  0.0 (index:0)\n\n"},
                 {{-0.3, 0.4}, "#Mm_max :  0.4 (index:1)  Mm_min: -0.3 (index:0)\n\n"}};
    for (const auto &c : cases) {
        Network net;
        net.stations(c.mm);
        CMmStat stat;
        const std::string out =
            captured([&] { stat.cal_mm_stat('L', net.cfg.mm_l_result, net.acc, &net.cfg); });
        // With no magnitude above 0.5, every station is dropped.
        EXPECT_EQ(net.acc->count, 0);
        const std::string n = std::to_string(c.mm.size());
        EXPECT_EQ(net.table("Mm_L_result.txt"),
                  std::string(kOrigin) + "\n\n#L: BEFORE removing extrema values:  Nsta:" + n +
                      "\n#<Mw_L>: 0.0 <Mm>  0.0\t<Mo>0.0E+00 Nm\tNSTA:\t:" + n +
                      " std_ERR:0.00\n" + c.max_min +
                      "#L: Results AFTER removing extrema values  -- new nber of station :0\n"
                      "#<Mw>:\t 0.0\t<Mm>\t 0.0\t<Mo>0.0E+00 Nm\tNSTA:\t:0 std_ERR:0.00\n"
                      "#Mm_max : 0.00 (index:0)  Mm_min: 0.00 (index:0)\n");
        // No "nan" anywhere in the console shows that the empty mean was not computed as 0/0.
        EXPECT_EQ(out.find("nan"), std::string::npos) << out;
        // Love writes no fit line.
        EXPECT_FALSE(file_exists(net.dir.file("Res_R_linear_fit.txt")));
        // The header alone: n stations, 0 periods averaged and no data lines.
        EXPECT_EQ(net.table("Mm_L_vs_period.txt"),
                  "#Freq_mHz\tMm_L\tPER_s\tstations:" + n + "\taveraged_on:0 period\n");
    }
}

TEST(MmMeanStd, OnlyValuesAboveHalfAndInclusiveBounds)
{
    CMmStat stat;
    const struct {
        std::vector<double> v;
        double mean, spread;
    } cases[] = {{{6, 6, 6, 6, 9}, 6.6, 1.2},
                 {{0.5, 5, 7}, 6.0, 1.0},
                 {{0.2, 0.5, -3}, 0.0, 0.0},
                 {{}, 0.0, 0.0}};
    for (const auto &c : cases) {
        // spread starts at -1, so the expected 0.0 proves that the method writes it.
        double spread = -1.0;
        EXPECT_NEAR(stat.mm_mean_std(static_cast<int>(c.v.size()), &spread, c.v.data()), c.mean,
                    1e-12);
        EXPECT_NEAR(spread, c.spread, 1e-12);
    }
    // Values exactly on mean -+ 1.8 spread stay, one step beyond goes; a
    // value of 0.5 or less within the bounds stays too.
    const double lo = 4.0 - 1.8 * 0.5, hi = 4.0 + 1.8 * 0.5;
    // lo = 3.1 and hi = 4.9. nextafter moves one representable step outside each bound, and those
    // two values must go. 3.5 keeps its order and lands at index 3.
    std::vector<double> v{nextafter(lo, 0.0), lo, 4.0, hi, nextafter(hi, 10.0), 3.5};
    EXPECT_EQ(stat.remove_extrema(6, 4.0, 0.5, v.data()), 4);
    EXPECT_EQ(v[0], lo);
    EXPECT_EQ(v[1], 4.0);
    EXPECT_EQ(v[2], hi);
    EXPECT_EQ(v[3], 3.5);
    // Bounds 0.6 -+ 0.36 = 0.24 to 0.96: 0.3 stays although it is not above 0.5, and 2.0 goes.
    std::vector<double> w{0.3, 0.6, 2.0};
    EXPECT_EQ(stat.remove_extrema(3, 0.6, 0.2, w.data()), 2);
    EXPECT_EQ(w[0], 0.3);
    EXPECT_EQ(w[1], 0.6);
}

// The mean above 0.5 at each band index; a row shorter than the band (a
// station on another grid) counts as 0 beyond its end.
TEST(WriteMmVsPeriod, MeansPerPeriod)
{
    Network net;
    net.rows({200, 100, 50}, {{6.0, 0.5, 0.9}, {7.0, 0.6, 0.4}, {6.5, 0.0}});
    CMmStat stat;
    stat.write_mm_vs_period('R', net.cfg.mm_r_vs_period, net.acc);
    // Index 0: (6 + 7 + 6.5) / 3 = 6.5. Index 1: only 0.6 is above 0.5. Index 2: 0.9, because 0.4
    // is too small and the short row has nothing there. 1000 / 200 s prints as " 5.00" mHz.
    EXPECT_EQ(net.table("Mm_R_vs_period.txt"),
              "#Freq_mHz\tMm_R\tPER_s\tstations:3\taveraged_on:3 period\n"
              " 5.00\t6.500\t#\t200.0\n"
              "10.00\t0.600\t#\t100.0\n"
              "20.00\t0.900\t#\t50.0\n");
}

// Numbers of a fit line after its date: slope, error, intercept, error for
// bands 1 to 3, then ax.
std::vector<double> fit_numbers(const std::string &line)
{
    std::vector<double> v;
    // The date before the first tab is skipped; strtod reads each field after a tab, skipping the
    // leading spaces of the last one.
    size_t at = line.find('\t');
    while (at != std::string::npos && at + 1 < line.size()) {
        v.push_back(strtod(line.c_str() + at + 1, nullptr));
        at = line.find('\t', at + 1);
    }
    return v;
}

// Least-squares line of y on x over [i, j) from centred sums, with the
// standard errors of slope and intercept: {slope, error, intercept, error}.
std::vector<double> centred_fit(const std::vector<double> &x, const std::vector<double> &y,
                                size_t i, size_t j)
{
    // Needs j - i of at least 3 and x values that are not all equal; otherwise sxx or n - 2 is
    // zero.
    const double n = static_cast<double>(j - i);
    double mx = 0, my = 0;
    for (size_t k = i; k < j; k++) {
        mx += x[k] / n;
        my += y[k] / n;
    }
    double sxx = 0, sxy = 0;
    for (size_t k = i; k < j; k++) {
        sxx += (x[k] - mx) * (x[k] - mx);
        sxy += (x[k] - mx) * (y[k] - my);
    }
    const double b = sxy / sxx, a = my - b * mx;
    double rss = 0;
    for (size_t k = i; k < j; k++)
        rss += (y[k] - a - b * x[k]) * (y[k] - a - b * x[k]);
    const double s = sqrt(rss / (n - 2));
    // The intercept error s·sqrt(1/n + mx²/sxx) equals s·sqrt(Σx²/(n·sxx)), the form used in the
    // CNumeric tests.
    return {b, s / sqrt(sxx), a, s * sqrt(1 / n + mx * mx / sxx)};
}

// Frequencies 2 to 20 mHz every 0.5 mHz; the network mean is a line in
// frequency with a wobble. The three fits agree with centred least squares
// over the bands [3.333, 20), [5, 20) and [2, 10) mHz.
TEST(WriteLinearFits, ThreeBandsAgainstCentredLeastSquares)
{
    Network net;
    std::vector<double> f, periods, mean;
    std::vector<std::vector<double>> rows(3);
    // 37 samples: k = 0 gives 2.0 mHz (500 s) and k = 36 gives 20.0 mHz (50 s).
    for (int k = 0; k <= 36; k++) {
        f.push_back(2.0 + 0.5 * k);
        periods.push_back(1000.0 / f.back());
        const double m = 7.6 + 0.1 * f.back() + 0.03 * sin(k);
        mean.push_back(m);
        rows[0].push_back(m - 0.1);
        rows[1].push_back(m + 0.1);
        // Rows 0 and 1 average to m, and row 2 equals m wherever it counts, so the network mean is
        // m at every frequency, whether 2 or 3 stations count.
        rows[2].push_back(k < 20 ? m : 0.0); // no magnitude: left out of the mean
    }
    net.rows(periods, rows);
    CMmStat stat;
    const std::string out =
        captured([&] { stat.write_linear_fits('R', net.cfg.res_r_linear_fit, net.acc, &net.cfg); });
    // Index 4 is the 4.0 mHz sample: 7.6 + 0.4 + 0.03·sin 4 ≈ 7.977 prints as 7.98. With a value
    // under 8, band 1 starts at 3.333 mHz.
    EXPECT_NE(out.find(" I256 :4 MM256: 7.98 Fmin_config:2.000000 Fmax_config: 20.000000\n"
                       "F1min: 3.333000 F1max: 20.000000\nF2min: 5.000000 F2max: 20.000000\n"
                       "F3min: 2.000000 F3max: 10.000000\n"),
              std::string::npos)
        << out;
    // Band 1 reports indices 2 and 36, printed as the frequencies there, 3.0 and 20.0. The fits
    // below use [2, 36), so J is past the end.
    EXPECT_NE(out.find("I1:2 J1:36  3.0 -> 20.0 a1 :"), std::string::npos) << out;
    EXPECT_NE(out.find("I3:0 J3:16  2.0 -> 10.0 a3 :"), std::string::npos) << out;

    const std::string line = net.table("Res_R_linear_fit.txt");
    EXPECT_EQ(line.rfind("2009/02/18 21:53:45.5\t", 0), 0u) << line;
    const std::vector<double> got = fit_numbers(line);
    ASSERT_EQ(got.size(), 13u) << line;
    // Index ranges of the three fits: 3.0–19.5 mHz, 5.0–19.5 mHz and 2.0–9.5 mHz.
    const size_t bands[3][2] = {{2, 36}, {6, 36}, {0, 16}};
    std::vector<double> want;
    for (const auto &b : bands) {
        const std::vector<double> w = centred_fit(f, mean, b[0], b[1]);
        want.insert(want.end(), w.begin(), w.end());
    }
    // The thirteenth number is the band-2 slope minus the band-3 slope, times 1000.
    want.push_back((want[4] - want[8]) * 1000.0);
    // Tolerances of the printed digits: slopes 4 decimals, intercepts 2,
    // errors 2 significant digits, ax 1 decimal.
    for (size_t i = 0; i < 12; i++) {
        const double tol = i % 4 == 0 ? 5.1e-5 : i % 4 == 2 ? 5.1e-3 : 0.051 * fabs(want[i]);
        EXPECT_NEAR(got[i], want[i], tol) << i << " " << line;
    }
    EXPECT_NEAR(got[12], want[12], 0.051) << line;
    // The sine wobble leaves residuals, so the error comparisons check real values and not only
    // zeros.
    EXPECT_GT(want[1], 0.0);
}

// MM256 exactly 8.0 gives band 1 the lower bound 2.0; 4 mHz outside the
// band counts as below 8; fewer than two periods, or fit bands of fewer than
// three points, give zeros. Every call appends one line.
TEST(WriteLinearFits, BoundsOutsideTheBandAndShortBands)
{
    // The line written when no fit is possible: the date, twelve zero fields and ax.
    const std::string zeros = "2009/02/18 21:53:45.5\t0.0000\t0.0E+00\t00.00\t0.0E+00\t0.0000\t"
                              "0.0E+00\t00.00\t0.0E+00\t0.0000\t0.0E+00\t00.00\t0.0E+00\t  0.0\n";
    const struct {
        const char *what;
        double f0;     // first frequency, mHz
        int n;         // periods
        double per_min;
        const char *console; // expected in the console, "" for nothing
        bool zero_line;
    } cases[] = {
        {"MM256 of 8.0", 2.0, 37, 50.0, " I256 :4 MM256: 8.00 Fmin_config:2.000000 Fmax_config: 20.000000\nF1min: 2.000000 ", false},
        {"4 mHz below the band", 5.0, 20, 50.0, " I256 :-1 MM256: 0.00 Fmin_config:2.000000 Fmax_config: 20.000000\nF1min: 3.333000 ", false},
        {"one period", 2.0, 1, 50.0, "", true},
        {"upper bounds under the lower ones", 2.0, 37, 400.0, "F1min: 2.000000 F1max: 2.500000\n", true},
    };
    for (const auto &c : cases) {
        Network net;
        net.cfg.per_min_sec = c.per_min;
        std::vector<double> periods;
        std::vector<std::vector<double>> rows(1);
        for (int k = 0; k < c.n; k++) {
            periods.push_back(1000.0 / (c.f0 + 0.5 * k));
            rows[0].push_back(8.0);
        }
        net.rows(periods, rows);
        CMmStat stat;
        std::string out;
        // Two calls with the same data: the table must then hold two identical lines, and out
        // keeps only the second call's console.
        for (int call = 0; call < 2; call++)
            out = captured(
                [&] { stat.write_linear_fits('R', net.cfg.res_r_linear_fit, net.acc, &net.cfg); });
        if (*c.console == '\0')
            EXPECT_EQ(out, "") << c.what;
        else
            EXPECT_NE(out.find(c.console), std::string::npos) << c.what << "\n" << out;
        const std::string table = net.table("Res_R_linear_fit.txt");
        if (c.zero_line) {
            EXPECT_EQ(table, zeros + zeros) << c.what;
        } else {
            // A constant mean: slopes 0, intercepts 8.
            ASSERT_EQ(table.size() % 2, 0u);
            const std::string first = table.substr(0, table.size() / 2);
            EXPECT_EQ(first, table.substr(table.size() / 2)) << c.what;
            const std::vector<double> got = fit_numbers(first);
            ASSERT_EQ(got.size(), 13u);
            for (int b = 0; b < 3; b++) {
                EXPECT_NEAR(got[4 * b], 0.0, 1e-12) << c.what;
                EXPECT_NEAR(got[4 * b + 2], 8.0, 1e-12) << c.what;
            }
        }
    }
}

TEST(CalMmStat, TablesThatCannotBeOpened)
{
    Network net;
    net.stations({6, 7});
    const std::string bad = net.dir.file("no/such/dir/table.txt");
    // Each case changes a copy of cfg, so the fixture's good paths remain for the next case.
    mm_config cfg = net.cfg;
    snprintf(cfg.mm_r_vs_period, QLN_PATH, "%s", bad.c_str());
    CMmStat stat;
    // The result table path is valid here, and the message names only the unopenable per-period
    // table.
    EXPECT_EQ(output_of_exit(net.dir.file("out1.txt"),
                             [&] { stat.cal_mm_stat('R', cfg.mm_r_result, net.acc, &cfg); }),
              " pb to open " + bad + ": No such file or directory\n");
    cfg = net.cfg;
    snprintf(cfg.res_r_linear_fit, QLN_PATH, "%s", bad.c_str());
    EXPECT_EQ(output_of_exit(net.dir.file("out2.txt"),
                             [&] { stat.cal_mm_stat('R', cfg.mm_r_result, net.acc, &cfg); }),
              " pb to open " + bad + ": No such file or directory\n");
    // A bad result path itself adds " in calcul_mm cal_mm_stat" to the message.
    EXPECT_EQ(output_of_exit(net.dir.file("out3.txt"),
                             [&] { stat.cal_mm_stat('L', bad.c_str(), net.acc, &net.cfg); }),
              " pb to open " + bad + ": No such file or directory in calcul_mm cal_mm_stat\n");
}

} // namespace
