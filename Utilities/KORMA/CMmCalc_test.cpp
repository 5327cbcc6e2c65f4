#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "captured_output.h"
#include "CMmCalc.h"
#include "exit_output.h"
#include "mm_accumulator.h"
#include "model_files.h"
#include "test_temp_dir.h"

namespace {

const double PI = 4.0 * atan(1.0);
const double K = 6371.0 * PI / 180.0;

// Lines of a text, each with its line end.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        const size_t nl = text.find('\n', start);
        const size_t end = nl == std::string::npos ? text.size() : nl + 1;
        out.push_back(text.substr(start, end - start));
        start = end;
    }
    return out;
}

// Source correction b x^3 + c x^2 + d x + e, x = log10 T + a, of the set
// that the depth table gives for wave (0 Rayleigh, 1 Love), depth h and
// period T; false when no set applies.
bool depth_set(int wave, double h, double T, double *cs)
{
    static const double sets[4][5] = {{-1.8209, 1.6163, -0.83322, 0.42861, 3.7411},
                                      {-2.1565, 0.14174, 2.06812, 0.7004, 3.7761},
                                      {-2.4058, 7.6035, 7.7495, -0.078171, 3.9664},
                                      {-2.4058, 0.80263, -0.13524, 0.2857, 3.8112}};
    int s = -1;
    if (wave == 1)
        s = h < 70 ? 3 : -1;
    else if (h < 70)
        s = 0;
    else if (h < 200)
        s = T >= 100 ? 1 : -1;
    else
        s = T >= 190 ? 2 : -1;
    if (s < 0)
        return false;
    const double *p = sets[s];
    const double x = log10(T) + p[0];
    *cs = p[1] * pow(x, 3) + p[2] * pow(x, 2) + p[3] * x + p[4];
    return true;
}

// Mm(T) at the distance delta (degrees) through a uniform Earth of group
// velocity U and quality factor Q, from the textbook formula.
double expected_mm(int wave, double h, double T, double amp, double delta, double U, double Q,
                   bool *has)
{
    double cs = 0.0;
    *has = depth_set(wave, h, T, &cs);
    const double G = PI / (U * Q * T);
    return log10(amp) + log10(sqrt(fabs(sin(delta * PI / 180.0))) * exp(delta * K * G)) + cs -
           0.90;
}

// One station 30 degrees east of the epicentre along the equator, through
// model files of U = 4 km/s and Q = 100 everywhere, every block of region 1.
struct Station {
    ModelFiles model;
    mm_config cfg{};
    std::vector<double> period{250, 200, 150, 100, 80, 60, 50};
    std::vector<double> signal = std::vector<double>(7, 1000.0);
    std::vector<double> snr = std::vector<double>(7, 10.0);
    mm_accumulator *acc = alloc_mm_accumulator(4);
    std::string out;

    explicit Station(double depth)
    {
        model.U = [](int, int) { return 4.0; };
        model.Q = [](int, int) { return 100.0; };
        model.code = [](int, int) { return 1; };
        model.zel();
        const std::string d = model.dir.path();
        snprintf(cfg.earth_model_dir, sizeof cfg.earth_model_dir, "%s", d.c_str());
        snprintf(cfg.log_dir, sizeof cfg.log_dir, "%s", d.c_str());
        snprintf(cfg.model_name, sizeof cfg.model_name, "zel");
        snprintf(cfg.run_log, sizeof cfg.run_log, "%s/run.log", d.c_str());
        const struct {
            char *dst;
            const char *name;
        } tables[] = {{cfg.mm_r_result, "Mm_R_result.txt"}, {cfg.mm_r_all_res, "Mm_R_all_res.txt"},
                      {cfg.mm_r_vs_azim, "Mm_R_vs_azim.txt"}, {cfg.mm_l_result, "Mm_L_result.txt"},
                      {cfg.mm_l_all_res, "Mm_L_all_res.txt"}, {cfg.mm_l_vs_azim, "Mm_L_vs_azim.txt"}};
        for (const auto &t : tables)
            snprintf(t.dst, QLN_PATH, "%s/%s", d.c_str(), t.name);
        cfg.per_min_sec = 50.0;
        cfg.per_max_sec = 250.0;
        cfg.sig_noise_min = 3.0;
        cfg.depth_km = depth;
    }
    ~Station() { free_mm_accumulator(acc); }
    Station(const Station &) = delete;
    Station &operator=(const Station &) = delete;

    mm_spectrum spectrum()
    {
        mm_spectrum s{};
        s.n = static_cast<int32_t>(period.size());
        s.period = period.data();
        s.signal = signal.data();
        s.snr = snr.data();
        return s;
    }
    // The station's magnitude for wave 0 (Rayleigh) or 1 (Love).
    double run(int wave, const char *name = "KONO")
    {
        const mm_spectrum s = spectrum();
        CMmCalc calc;
        double mm = 0.0;
        out = captured([&] {
            mm = wave == 0 ? calc.calcul_mm_R(name, &s, 0.0, 30.0, "zel", &cfg, acc)
                           : calc.calcul_mm_L(name, &s, 0.0, 30.0, "zel", &cfg, acc);
        });
        return mm;
    }
    std::string table(const char *name) const { return read_file(model.dir.file(name)); }
};

// The per-period magnitudes and the station value of both wave types
// against the formula, 25 km deep: spreading and attenuation over 30
// degrees, the source correction of the depth, the constant -0.90.
TEST(CalculMm, FormulaChainAgainstTheTextbookFormula)
{
    for (int wave : {0, 1}) {
        Station st(25.0);
        const double mm = st.run(wave);
        ASSERT_NE(st.acc->Mm[0], nullptr);
        std::vector<double> want;
        for (double T : st.period) {
            bool has = false;
            want.push_back(expected_mm(wave, 25.0, T, 1000.0, 30.0, 4.0, 100.0, &has));
            EXPECT_TRUE(has);
        }
        for (size_t i = 0; i < want.size(); i++) {
            EXPECT_NEAR(st.acc->Mm[0][i], want[i], 1e-9) << wave << " T=" << st.period[i];
            EXPECT_EQ(st.acc->periods[i], st.period[i]);
        }
        // Every ratio clears the threshold: the run spans indices 2 to 4 and
        // the value is the largest of indices 1 to 5 (200 s to 60 s).
        size_t best = 1;
        for (size_t i = 1; i <= 5; i++)
            if (want[i] >= want[best])
                best = i;
        EXPECT_NEAR(mm, want[best], 1e-9);
        EXPECT_EQ(st.acc->idx, static_cast<int>(best));
        EXPECT_EQ(st.acc->no_plateau, 0);
        EXPECT_EQ(st.acc->nper, 7);
        EXPECT_EQ(st.acc->last_period, st.period[best]);
        EXPECT_NEAR(st.acc->last_Mo, pow(10.0, want[best] + 13.0), 1e-6 * st.acc->last_Mo);

        char line[200];
        snprintf(line, sizeof line, "00\t%5.2f\t#\t%4.1f\t%1.1E\t%5.1f\t%1.1E\t%5s\t \n",
                 want[best], (want[best] + 3.9) / 1.5, pow(10.0, want[best] + 13.0),
                 st.period[best], 10.0, "KONO");
        const char *result = wave == 0 ? "Mm_R_result.txt" : "Mm_L_result.txt";
        const std::string head = wave == 0 ? "#Nbr\tMm\t#\tMw\tMo_N.m__\tPer_sec\tSIG_NOISE\tstation\n"
                                           : "#Nbr\tMm\t#\tMw\tMo_N.m__\tPer_s\tSIG_NOISE\tstation\n";
        EXPECT_EQ(st.table(result), head + line);

        // All-results: header with the bytes EF BF BD, one row a period.
        const std::vector<std::string> all =
            lines_of(st.table(wave == 0 ? "Mm_R_all_res.txt" : "Mm_L_all_res.txt"));
        ASSERT_EQ(all.size(), 9u);
        EXPECT_EQ(all[0], std::string("#FmHz\tMm\t#\tPer_s\tDelta\tAzim\tMw_\tMo___N.m\tSIG_NOISE\t"
                                      "Spe_Ampl_\xEF\xBF\xBDm.s\tstation\t") +
                              (wave == 0 ? "G___\tCD\n" : "G\tCd\n"));
        const double G = PI / (4.0 * 100.0 * 100.0);
        const double prod = sqrt(0.5) * exp(30.0 * K * G);
        snprintf(line, sizeof line,
                 "%5.2f\t%5.2f\t#\t%03.1f\t%03.1f\t%05.1f\t%4.2f\t%1.1E\t%1.1E\t%1.2E\t%s\t%1.4E\t"
                 "%1.4E\n",
                 10.0, want[3], 100.0, 30.0, 90.0, (want[3] + 3.9) / 1.5, pow(10.0, want[3] + 13),
                 10.0, 1000.0, wave == 0 ? "KONO" : " KONO", G, wave == 0 ? prod : log10(prod));
        EXPECT_EQ(all[4], line);
        EXPECT_EQ(all[8], "\n");

        const std::vector<std::string> azim =
            lines_of(st.table(wave == 0 ? "Mm_R_vs_azim.txt" : "Mm_L_vs_azim.txt"));
        ASSERT_EQ(azim.size(), 8u);
        EXPECT_EQ(azim[0], "#Azim\tMm\t#\tstation\tPer\n");
        snprintf(line, sizeof line, "090.0\t%5.1f\t#\tKONO\t 50.0\n", want[6]);
        EXPECT_EQ(azim[7], line);

        // Rayleigh prints one console line a period, Love none.
        const size_t at = st.out.find("KONO\t100.0\t30.0\t1.00E+03\t");
        EXPECT_EQ(at != std::string::npos, wave == 0) << st.out;
        EXPECT_NE(st.out.find(" index_MIN :6 (permin: 50.0  index_MAX: 0 per_max: 250.0\n"),
                  std::string::npos);
    }
}

// Which periods get a magnitude at each depth: Rayleigh every period above
// 70 km, 100 s and more from 70 km, 190 s and more from 200 km; Love only
// above 70 km. A period without one keeps 0 and has no all-results row.
TEST(CalculMm, DepthSetsAsATable)
{
    const struct {
        int wave;
        double depth;
        int rows; // all-results rows
    } cases[] = {{0, 69.9, 7}, {0, 70.0, 4}, {0, 100.0, 4}, {0, 200.0, 2},
                 {1, 69.9, 7}, {1, 70.0, 0}, {1, 100.0, 0}, {1, 200.0, 0}};
    for (const auto &c : cases) {
        Station st(c.depth);
        const double mm = st.run(c.wave);
        int with = 0;
        double best = 0.0;
        for (size_t i = 0; i < st.period.size(); i++) {
            bool has = false;
            const double want =
                expected_mm(c.wave, c.depth, st.period[i], 1000.0, 30.0, 4.0, 100.0, &has);
            EXPECT_NEAR(st.acc->Mm[0][i], has ? want : 0.0, 1e-9)
                << c.wave << " " << c.depth << " T=" << st.period[i];
            with += has;
            if (i >= 1 && i <= 5 && st.acc->Mm[0][i] >= best)
                best = st.acc->Mm[0][i];
        }
        EXPECT_EQ(with, c.rows) << c.wave << " " << c.depth;
        const std::string all = st.table(c.wave == 0 ? "Mm_R_all_res.txt" : "Mm_L_all_res.txt");
        EXPECT_EQ(static_cast<int>(lines_of(all).size()), c.rows + 2) << all;
        EXPECT_NEAR(mm, best, 1e-9) << c.wave << " " << c.depth;
    }
}

// The plateau rule over snr patterns ('+' clears the threshold 3, '-' does
// not), periods 400 - 20 k. The value is the largest magnitude from one
// period beyond the first run (from the short-period end) up to the period
// before the short-period end; ties go to the shorter period.
TEST(SelectMmPlateau, SnrPatternsAsATable)
{
    const std::vector<double> row10{9.0, 6.0, 6.6, 6.4, 6.1, 6.4, 6.3, 6.0, 5.9, 9.5};
    std::vector<double> row16(16, 5.0);
    row16[9] = 6.2, row16[11] = 6.2, row16[13] = 6.1, row16[3] = 7.0;
    const struct {
        const char *what, *snr;
        const std::vector<double> *row;
        double per_min, per_max;
        int idx, no_plateau;
    } cases[] = {
        {"all clear: run 3..6, from index 2", "++++++++++", &row10, 240, 380, 2, 0},
        {"none clear: the short-period end", "----------", &row10, 240, 380, 8, 1},
        {"a dip in the middle breaks every window", "+++++-++++", &row10, 240, 380, 8, 1},
        {"band ends are never read", "-++++++++-", &row10, 240, 380, 2, 0},
        {"run 4..6, from index 3; tie to index 5", "+-++++++++", &row10, 240, 380, 5, 0},
        {"run 3..4, from index 2", "+++++++-++", &row10, 240, 380, 2, 0},
        {"first run from the short end: 10..12", "+++++++-++++++++", &row16, 120, 380, 11, 0},
        {"n = 5: index 2 only, from index 1", "+++++", &row10, 320, 400, 2, 0},
        {"n = 5, one ratio short", "++++-", &row10, 320, 400, 4, 1},
        {"no period at or below PER_MIN: the last index", "----------", &row10, 100, 380, 9, 1},
    };
    for (const auto &c : cases) {
        const int n = static_cast<int>(strlen(c.snr));
        std::vector<double> P, S;
        for (int k = 0; k < n; k++) {
            P.push_back(400.0 - 20.0 * k);
            S.push_back(c.snr[k] == '+' ? 5.0 : 1.0);
        }
        mm_spectrum spe{};
        spe.n = n;
        spe.period = P.data();
        spe.snr = S.data();
        std::unique_ptr<mm_accumulator, void (*)(mm_accumulator *)> acc(alloc_mm_accumulator(1),
                                                                        free_mm_accumulator);
        double *row = mm_station_row(acc.get(), n);
        for (int k = 0; k < n; k++)
            row[k] = (*c.row)[static_cast<size_t>(k)];
        CMmCalc calc;
        captured([&] { calc.select_mm_plateau(0, n, 3.0, c.per_min, c.per_max, 25.0, &spe, acc.get()); });
        EXPECT_EQ(acc->idx, c.idx) << c.what;
        EXPECT_EQ(acc->no_plateau, c.no_plateau) << c.what;
        EXPECT_EQ(acc->last_Mm, row[c.idx]) << c.what;
        EXPECT_EQ(acc->last_period, P[static_cast<size_t>(c.idx)]) << c.what;
        EXPECT_EQ(acc->last_snr, S[static_cast<size_t>(c.idx)]) << c.what;
        EXPECT_EQ(acc->last_Mo, pow(10.0, row[c.idx] + 13.0)) << c.what;
    }
}

// Without a search (fewer than five periods, Love below 70 km) the
// preliminary choice stands and the line is marked; Love clears its period
// and ratio.
TEST(SelectMmPlateau, NoSearch)
{
    std::vector<double> P{300, 200, 100}, S{5, 5, 5};
    mm_spectrum spe{};
    spe.n = 3;
    spe.period = P.data();
    spe.snr = S.data();
    std::unique_ptr<mm_accumulator, void (*)(mm_accumulator *)> acc(alloc_mm_accumulator(1),
                                                                    free_mm_accumulator);
    mm_station_row(acc.get(), 3);
    acc->idx = 1;
    acc->last_Mm = 6.5;
    acc->last_period = 200.0;
    CMmCalc calc;
    EXPECT_EQ(captured([&] { calc.select_mm_plateau(0, 3, 3.0, 100, 300, 25.0, &spe, acc.get()); }), "");
    EXPECT_EQ(acc->idx, 1);
    EXPECT_EQ(acc->last_Mm, 6.5);
    EXPECT_EQ(acc->last_period, 200.0);
    EXPECT_EQ(acc->no_plateau, 1);

    std::vector<double> P5{300, 250, 200, 150, 100}, S5{5, 5, 5, 5, 5};
    spe.n = 5;
    spe.period = P5.data();
    spe.snr = S5.data();
    acc->no_plateau = 0;
    calc.select_mm_plateau(1, 5, 3.0, 100, 300, 70.5, &spe, acc.get());
    EXPECT_EQ(acc->last_period, 0.0);
    EXPECT_EQ(acc->last_snr, 0.0);
    EXPECT_EQ(acc->last_Mm, 6.5);
    EXPECT_EQ(acc->no_plateau, 1);
}

TEST(MmMaxInRange, TiesToTheLaterIndexAndTheEmptyRange)
{
    const double v[] = {1.0, 3.0, 2.0, 3.0, 0.5};
    const double p[] = {50, 40, 30, 20, 10};
    CMmCalc calc;
    int idx = -1;
    double per = 0.0;
    EXPECT_EQ(calc.mm_max_in_range(0, 5, &idx, &per, v, p), 3.0);
    EXPECT_EQ(idx, 3);
    EXPECT_EQ(per, 20.0);
    EXPECT_EQ(calc.mm_max_in_range(0, 3, &idx, &per, v, p), 3.0);
    EXPECT_EQ(idx, 1);
    EXPECT_EQ(calc.mm_max_in_range(4, 4, &idx, &per, v, p), 0.5);
    EXPECT_EQ(idx, 4);
    EXPECT_EQ(per, 10.0);
}

// G from the path's segments: code c reads table row c - 1 (codes 1 to 7),
// other codes weigh nothing, and every segment counts, not the first 50.
TEST(PathAttenuation, SegmentsCodesAndPeriodBrackets)
{
    static double U[KORMA_MODEL_REGIONS][KORMA_MODEL_PERIODS], Q[KORMA_MODEL_REGIONS][KORMA_MODEL_PERIODS];
    const double periods[] = {50.0, 100.0, 200.0};
    for (int j = 0; j < KORMA_MODEL_REGIONS; j++) {
        const double u[] = {3.0, 4.0, 5.0}, q[] = {80.0, 100.0, 140.0};
        for (int k = 0; k < 3; k++) {
            U[j][k] = u[k] + j;
            Q[j][k] = q[k];
        }
    }
    const auto g = [](double u, double q, double T) { return PI / (u * q * T); };
    const struct {
        const char *what;
        std::vector<int32_t> code;
        std::vector<double> len;
        double T, want;
    } cases[] = {
        {"one region, model period", {1}, {30}, 100.0, g(4.0, 100.0, 100.0)},
        {"code 3 reads row 2", {3}, {30}, 100.0, g(6.0, 100.0, 100.0)},
        {"interpolated between 100 and 200 s", {1}, {30}, 150.0, g(4.5, 120.0, 150.0)},
        {"the bracket tests whole seconds", {1}, {30}, 99.7,
         g(3.0 + 49.7 / 50.0, 80.0 + 49.7 * 20.0 / 50.0, 99.7)},
        {"at or beyond the last model period", {2}, {30}, 250.0, g(6.0, 140.0, 250.0)},
        {"below the first model period", {1}, {30}, 40.0, 0.0},
        {"codes 0, 8 and 9 weigh nothing", {0, 1, 8, 9}, {10, 10, 10, 10}, 100.0,
         g(4.0, 100.0, 100.0) / 3},
        {"two regions", {1, 7}, {20, 10}, 100.0, (20 * g(4.0, 100.0, 100.0) + 10 * g(10.0, 100.0, 100.0)) / 30},
    };
    CMmCalc calc;
    for (const auto &c : cases) {
        int32_t code[KORMA_PATH_ROOM] = {0};
        double len[KORMA_PATH_ROOM] = {0.0};
        for (size_t s = 0; s < c.code.size(); s++) {
            code[s] = c.code[s];
            len[s] = c.len[s];
        }
        EXPECT_NEAR(calc.path_attenuation(3, 30.0, c.T, periods, code, len, U, Q), c.want, 1e-15)
            << c.what;
    }
    // Sixty segments of half a degree through region 1.
    int32_t code[KORMA_PATH_ROOM] = {0};
    double len[KORMA_PATH_ROOM] = {0.0};
    for (int s = 0; s < 60; s++) {
        code[s] = 1;
        len[s] = 0.5;
    }
    EXPECT_NEAR(calc.path_attenuation(3, 30.0, 100.0, periods, code, len, U, Q),
                g(4.0, 100.0, 100.0), 1e-15);
    // Fewer than two model periods leave G at 0.
    EXPECT_EQ(calc.path_attenuation(1, 30.0, 100.0, periods, code, len, U, Q), 0.0);
}

// Two stations: the headers once, the result lines numbered from 00; a
// rejected station's row is cleared before the next one fills it.
TEST(CalculMm, HeadersOnceAndTheRowClearedOnEntry)
{
    Station st(100.0);
    mm_station_row(st.acc, 7);
    for (int k = 0; k < 7; k++)
        st.acc->Mm[0][k] = 7.0; // left by a rejected station
    st.run(0, "AAA");
    // 100 km deep: periods under 100 s get no magnitude and stay 0.
    for (int k = 4; k < 7; k++)
        EXPECT_EQ(st.acc->Mm[0][k], 0.0) << k;
    st.acc->count = 1;
    st.run(0, "BBB");
    const std::vector<std::string> result = lines_of(st.table("Mm_R_result.txt"));
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[1].substr(0, 3), "00\t");
    EXPECT_EQ(result[2].substr(0, 3), "01\t");
    EXPECT_NE(result[2].find("\t  BBB\t \n"), std::string::npos) << result[2];
    EXPECT_EQ(lines_of(st.table("Mm_R_vs_azim.txt")).size(), 15u);
    EXPECT_EQ(st.acc->nlines, 2);
}

// An empty band and a station beyond the accumulator's rows give 0.0 and
// write nothing; a band of fewer than five periods prints the ratio of the
// preliminary choice, inside the band, marked "*".
TEST(CalculMm, EmptyBandFullAccumulatorAndShortBand)
{
    Station st(25.0);
    st.period.clear();
    EXPECT_EQ(st.run(0), 0.0);
    EXPECT_EQ(st.out, " KONO: no period in the band, Rayleigh Mm not computed\n");
    st.period = {200, 100};
    st.signal = {1000, 10};
    st.snr = {2.0, 7.0};
    st.acc->count = KORMA_MAX_STATIONS;
    EXPECT_EQ(st.run(1), 0.0);
    EXPECT_EQ(st.out, " KONO: more than 2000 stations, Love Mm not computed\n");
    // The run log says it too: the station is named with its reason.
    EXPECT_EQ(read_file(st.cfg.run_log), " KONO: no period in the band, Rayleigh Mm not computed\n"
                                         " KONO: more than 2000 stations, Love Mm not computed\n");
    EXPECT_FALSE(file_exists(st.model.dir.file("Mm_L_result.txt")));
    EXPECT_FALSE(file_exists(st.model.dir.file("Mm_R_result.txt")));

    st.acc->count = 0;
    st.acc->idx = 6; // left by a station with a longer band
    const double mm = st.run(0);
    bool has = false;
    EXPECT_NEAR(mm, expected_mm(0, 25.0, 200.0, 1000.0, 30.0, 4.0, 100.0, &has), 1e-9);
    EXPECT_EQ(st.acc->idx, 0);
    const std::vector<std::string> result = lines_of(st.table("Mm_R_result.txt"));
    ASSERT_EQ(result.size(), 2u);
    EXPECT_NE(result[1].find("\t200.0\t2.0E+00\t KONO\t*\n"), std::string::npos) << result[1];
}

TEST(CalculMm, ResultTableThatCannotBeOpened)
{
    Station st(25.0);
    snprintf(st.cfg.mm_r_all_res, QLN_PATH, "%s/no/such/dir/Mm_R_all_res.txt",
             st.model.dir.path().c_str());
    const mm_spectrum spe = st.spectrum();
    const std::string out = output_of_exit(st.model.dir.file("out.txt"), [&] {
        CMmCalc().calcul_mm_R("KONO", &spe, 0.0, 30.0, "zel", &st.cfg, st.acc);
    });
    EXPECT_NE(out.find(" pb to open " + st.model.dir.path() +
                       "/no/such/dir/Mm_R_all_res.txt: No such file or directory in calcul_mm "
                       "calcul_mm\n"),
              std::string::npos)
        << out;
}

// A two-hour window at one sample a second gives some 130 periods between
// 50 and 250 s: the row takes them all.
TEST(CalculMm, BandWiderThanAHundredPeriods)
{
    Station st(25.0);
    st.period.clear();
    for (int j = 33; j <= 163; j++)
        st.period.insert(st.period.begin(), 8192.0 / j);
    const size_t n = st.period.size();
    st.signal.assign(n, 1000.0);
    st.snr.assign(n, 10.0);
    st.run(0);
    ASSERT_EQ(st.acc->Mm_len[0], static_cast<int32_t>(n));
    for (size_t i = 0; i < n; i += 10) {
        bool has = false;
        EXPECT_NEAR(st.acc->Mm[0][i],
                    expected_mm(0, 25.0, st.period[i], 1000.0, 30.0, 4.0, 100.0, &has), 1e-9);
    }
    EXPECT_EQ(st.acc->periods[n - 1], st.period[n - 1]);
    EXPECT_EQ(st.acc->nper, static_cast<int32_t>(n));
}

} // namespace
