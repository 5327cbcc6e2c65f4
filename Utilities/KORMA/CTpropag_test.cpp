/*
 * Checks the surface-wave travel time of CTpropag, the path record that CMmPath builds, and the
 * model-file readers. All of them run against model files that ModelFiles writes into a temporary
 * directory from its U, Q, code and period functions, with zel() and ubo() each writing one model.
 * Each travel-time case goes through travel(), which drops the console output, then reads and
 * deletes tps_surface.log so the next call sees only its own lines. Reader failures end the run,
 * so those cases go through output_of_exit and compare the text printed before the exit. The
 * kept-tables case rereads files inside and after a korma_tables_kept scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "captured_output.h"
#include "CMmPath.h"
#include "CTpropag.h"
#include "CUtil.h"
#include "exit_output.h"
#include "model_files.h"
#include "test_temp_dir.h"

namespace {

// Kilometres per degree of arc on a 6371 km sphere, about 111.195; ten degrees at 4 km/s is about
// 277.987 s.
const double KM_PER_DEG = 6371.0 * M_PI / 180.0;

// Travel time and the log it writes.
struct TravelTime {
    double t;
    std::string log;
};

// Runs one travel-time computation with a 10 s short period end and station KONO, using the
// temporary directory for both the model and the log.
TravelTime travel(const ModelFiles &m, int wave, int period, double per_max, double elat,
                  double elon, double slat, double slon)
{
    CTpropag T;
    TravelTime r{0.0, ""};
    captured([&] {
        r.t = T.Calcul_Tpropag_R_L(wave, period, 10.0, per_max, elat, elon, slat, slon, "KONO",
                                   m.dir.path().c_str(), m.dir.path().c_str(), "zel");
    });
    // The log is read only after the call, which has closed it by then.
    r.log = read_file(m.dir.file("tps_surface.log"));
    // The log is opened for appending, so without this removal every later call in the same test
    // would see the earlier calls' lines too.
    remove(m.dir.file("tps_surface.log").c_str());
    return r;
}

// Ten degrees along the equator at 4 km/s everywhere.
TEST(TravelTime, EquatorPathAtUniformVelocity)
{
    ModelFiles m;
    // The lambda takes a region and a period index; here it gives the same velocity for every
    // pair.
    m.U = [](int, int) { return 4.0; };
    m.zel();
    const double want = 10.0 * KM_PER_DEG / 4.0;
    // Pins the derived constant: 10 * 111.1949 / 4 = 277.987.
    EXPECT_NEAR(want, 277.987, 5e-4);
    for (int wave : {0, 1}) {
        // Wave 0 is Rayleigh and 1 is Love; period 0 asks for the fastest period up to 400 s.
        const TravelTime r = travel(m, wave, 0, 400.0, 0.0, 0.0, 0.0, 10.0);
        EXPECT_NEAR(r.t, want, 1e-9) << wave;
        char line[200];
        // The mean velocity is delta * KM_PER_DEG / tmin, which gives 4 back. Equal times let the
        // last period not above 400 win, which the expectation shows to be 330 in this model.
        snprintf(line, sizeof line,
                 "%s tps prop mini : %f delta: %f vit_moyenne: %f periode la plus rapide:%3.0f\n",
                 wave == 0 ? "Rayl:" : " LOVE: ", r.t, 10.0, 4.0, 330.0);
        EXPECT_NE(r.log.find(line), std::string::npos) << r.log.substr(r.log.size() - 200);
        // rfind at position 0 tests that the log starts with the station header, which begins with
        // a line end.
        EXPECT_EQ(r.log.rfind("\nSTATION : KONO ", 0), 0u);
        // A path due east along the equator has azimuth 90.
        EXPECT_NE(r.log.find("lat_s : 0.000000 lon_s : 10.000000 lat_e: 0.000000 lon_e: 0.000000"
                             "  delta: 10.000000 azim: 90.000000 \n"),
                  std::string::npos);
        // The velocity table is echoed while the log is open.
        EXPECT_NE(r.log.find("REGION_9\n"), std::string::npos);
        // Index [9][31] is the last of 10 regions and 32 periods, the zel dimensions listed in the
        // MmPath cases.
        EXPECT_NE(r.log.find("per:330.000000 vitesse[9][31] = 4.000000\n"), std::string::npos);
    }
}

// Two regions along the path, each crossed over 5 degrees: the time is the
// sum of the two crossings at their own velocities.
TEST(TravelTime, SumsTheRegionsCrossed)
{
    ModelFiles m;
    // Cells whose second argument is 0 get region code 3 and all others get 7; the expected sum
    // below shows the path crossing 5 degrees of each.
    m.code = [](int, int c) { return c == 0 ? 3 : 7; };
    // Velocities rise with the period index in both regions, so with every period allowed the last
    // index, 31, is the fastest: 3.31 and 5.62 km/s.
    m.U = [](int r, int k) { return r == 3 ? 3.0 + 0.01 * k : 5.0 + 0.02 * k; };
    m.zel();
    const TravelTime r = travel(m, 0, 0, 1000.0, 0.0, 0.0, 0.0, 10.0);
    const double want = 5 * KM_PER_DEG / (3.0 + 0.31) + 5 * KM_PER_DEG / (5.0 + 0.62);
    EXPECT_NEAR(r.t, want, 1e-9);
    // A given period: the time at that period; 40.7 s matches 40.
    m.period = [](int k) { return k == 3 ? 40.7 : 15.0 + 10 * k; };
    m.zel();
    EXPECT_NEAR(travel(m, 0, 40, 1000.0, 0.0, 0.0, 0.0, 10.0).t,
                5 * KM_PER_DEG / 3.03 + 5 * KM_PER_DEG / 5.06, 1e-9);
    // No period matches: the first period's time.
    EXPECT_NEAR(travel(m, 0, 41, 1000.0, 0.0, 0.0, 0.0, 10.0).t,
                5 * KM_PER_DEG / 3.0 + 5 * KM_PER_DEG / 5.0, 1e-9);
}

TEST(TravelTime, FastestPeriodTiesAndEmptyBand)
{
    ModelFiles m;
    m.U = [](int, int) { return 4.0; };
    m.zel();
    // Equal times up to 100 s: the later period is the fastest.
    TravelTime r = travel(m, 0, 0, 100.0, 0.0, 0.0, 0.0, 10.0);
    // Every period gives the same time, and the `<=` comparison lets each later one replace the
    // best, so the last period not above 100 is reported.
    EXPECT_NE(r.log.find("periode la plus rapide:100\n"), std::string::npos);
    // No model period up to PER_MAX_SEC: 1e20, compared as a double.
    r = travel(m, 1, 0, 19.0, 0.0, 0.0, 0.0, 10.0);
    // The result is compared exactly, since nothing is added to the start value.
    EXPECT_EQ(r.t, 1e20);
    EXPECT_GT(r.t, 1e19);
}

// The path record of each model: its tables, geometry and the segments,
// with every entry past the last segment zero.
TEST(MmPath, FillsTheRecordFromTheConfiguredModel)
{
    ModelFiles m;
    m.zel();
    m.ubo();
    // Zero-initialised, then pointed at the temporary directory with the epicentre at 43 N, 12 E;
    // the station is at 10 S, 40 E.
    mm_config cfg{};
    snprintf(cfg.earth_model_dir, sizeof cfg.earth_model_dir, "%s", m.dir.path().c_str());
    snprintf(cfg.log_dir, sizeof cfg.log_dir, "%s", m.dir.path().c_str());
    cfg.epi_lat = 43.0;
    cfg.epi_lon = 12.0;
    const struct {
        const char *model;
        bool love;
        int nper, regions;
    } cases[] = {{"zel", false, 32, 10}, {"zel", true, 32, 10}, {"ubo", false, 31, 7}, {"ubo", true, 13, 7}};
    for (const auto &c : cases) {
        auto path = std::make_unique<mm_path>();
        // Non-zero sentinels, so an entry past the last segment only reads 0 if the call cleared
        // it.
        for (int k = 0; k < KORMA_PATH_ROOM; k++) {
            path->code[k] = 9;
            path->dbloc[k] = 99.0;
        }
        CMmPath P;
        std::string out = captured([&] {
            if (c.love)
                P.mm_path_love(-10.0, 40.0, &cfg, path.get(), c.model);
            else
                P.mm_path_rayleigh(-10.0, 40.0, &cfg, path.get(), c.model);
        });
        const std::string tag = std::string(c.model) + (c.love ? " love" : " rayl");
        EXPECT_EQ(path->nper, c.nper) << tag;
        for (int k = 0; k < c.nper; k++) {
            EXPECT_EQ(path->periods[k], m.period(k)) << tag;
            for (int r = 0; r < c.regions; r++) {
                EXPECT_EQ(path->U[r][k], m.U(r, k)) << tag;
                EXPECT_EQ(path->Q[r][k], m.Q(r, k)) << tag;
            }
        }
        CUtil util;
        double dist = 0.0;
        // The record's azimuth and distance must match dist_azimuth from the epicentre to the
        // station exactly.
        EXPECT_EQ(path->azimuth, util.dist_azimuth(&dist, 43.0, 12.0, -10.0, 40.0));
        EXPECT_EQ(path->distance, dist);
        int n = 0;
        double sum = 0.0;
        // Segments are counted up to the first of length 0, the same stop rule travel_time uses.
        while (n < KORMA_PATH_ROOM && path->dbloc[n] != 0.0)
            sum += path->dbloc[n++];
        EXPECT_GT(n, 5) << tag;
        // The segment lengths add up to the whole epicentral distance.
        EXPECT_NEAR(sum, dist, 1e-12) << tag;
        for (int k = n; k < KORMA_PATH_ROOM; k++) {
            EXPECT_EQ(path->dbloc[k], 0.0) << tag << " " << k;
            EXPECT_EQ(path->code[k], 0) << tag << " " << k;
        }
        // A path record echoes no table into the travel-time log.
        EXPECT_FALSE(file_exists(m.dir.file("tps_surface.log")));
    }
}

// Every reader refuses a missing or short file, and a word that is no
// whole number (named with its line): the run ends with status -1 after
// its message.
TEST(ModelReaders, RefuseFilesTheyCannotRead)
{
    ModelFiles m;
    const std::string f = m.dir.file("model.txt");
    const std::string out = m.dir.file("out.txt");
    double U[KORMA_MODEL_REGIONS][KORMA_MODEL_PERIODS], Q[KORMA_MODEL_REGIONS][KORMA_MODEL_PERIODS];
    double per[KORMA_MODEL_PERIODS];
    CTpropag T;
    const struct {
        std::function<void()> reader;
        const char *short_text, *bad_text, *bad_line;
    } cases[] = {
        {[&] { T.read_model_table(f.c_str(), 2, 3, U); }, "A 1 2 3 4 5\n",
         "A\n10 1\n20 2\n30 3\nB 10 1 20 2x 30 3\n", " line 5: \"2x\" is not a number\n"},
        {[&] { T.read_model_matrix(f.c_str(), 2, 3, U); }, "1 2 3 4 5\n", "1 2 3\n4 5,5 6\n",
         " line 2: \"5,5\" is not a number\n"},
        {[&] { T.read_rayl_u_q_t(f.c_str(), 2, 3, U, Q, per); }, "10 1 2 3 4\n20\n",
         "A 1 2 3 4\n", " line 1: \"A\" is not a number\n"},
        {[&] { T.read_model_periods(f.c_str(), 6, per); }, "10 20 30\n40\n", "10 20 30 4O 50 60\n",
         " line 1: \"4O\" is not a number\n"},
    };
    // output_of_exit runs a reader that is expected to end the run and returns what it printed,
    // using the out file.
    auto ends = [&](const std::function<void()> &fn) { return output_of_exit(out, fn); };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        // Only read_model_table prints the file name and a colon before anything else, even before
        // a failed open.
        const std::string head = i == 0 ? f + ":\n" : "";
        remove(f.c_str());
        EXPECT_EQ(ends(cases[i].reader), head + "pb to open " + f + ": No such file or directory\n")
            << i;
        // Too few numbers for the layout: for example, 2 regions of 3 period pairs need six
        // numbers after each name, and "A 1 2 3 4 5" gives five.
        write_file(f, cases[i].short_text);
        EXPECT_EQ(ends(cases[i].reader), head + " pb to read " + f + " \n") << i;
        write_file(f, cases[i].bad_text);
        EXPECT_EQ(ends(cases[i].reader), head + " pb to read " + f + cases[i].bad_line) << i;
    }
}

// Each file holds its layout's count of numbers and nothing after them, and
// its periods are above 0 and increase: a file laid out otherwise (a record
// too wide, a period too many, periods in decreasing order) would be read
// shifted. A byte-order mark at its start is skipped.
TEST(ModelReaders, RefuseFilesLaidOutOtherwise)
{
    ModelFiles m;
    const std::string f = m.dir.file("model.txt");
    double U[KORMA_MODEL_REGIONS][KORMA_MODEL_PERIODS], Q[KORMA_MODEL_REGIONS][KORMA_MODEL_PERIODS];
    double per[KORMA_MODEL_PERIODS];
    CTpropag T;
    const std::function<void()> table = [&] { T.read_model_table(f.c_str(), 2, 2, U); };
    const std::function<void()> matrix = [&] { T.read_model_matrix(f.c_str(), 2, 3, U); };
    const std::function<void()> uqt = [&] { T.read_rayl_u_q_t(f.c_str(), 2, 2, U, Q, per); };
    const std::function<void()> periods = [&] { T.read_model_periods(f.c_str(), 3, per); };
    // A null message marks a file that must be read. In the three-region case, the record's fifth
    // number, 5, is taken as the next record's period, so the order check fires before the extra
    // width is noticed.
    const struct {
        const std::function<void()> *reader;
        const char *text;
        const char *message; // null: read
    } cases[] = {
        {&periods, "\xEF\xBB\xBF" "20 40 60\n", nullptr},
        {&periods, "20 40 60\n\n  \n", nullptr},
        {&periods, "10 20 40 60\n", " line 1: \"60\" after the end of its layout (3 periods)\n"},
        {&periods, "60\n40\n20\n", " line 2: period 40 after 60: the periods must increase\n"},
        {&periods, "20 40 40\n", " line 1: period 40 after 40: the periods must increase\n"},
        {&periods, "-60 -40 -20\n", " line 1: period -60 is not above 0\n"},
        {&uqt, "\xEF\xBB\xBF" "30 1 100 2 200\n60 3 300 4 400\n", nullptr},
        // Three regions a record where the layout has two.
        {&uqt, "30 1 100 2 200 5 500\n60 3 300 4 400 6 600\n",
         " line 1: period 5 after 30: the periods must increase\n"},
        {&uqt, "30 1 100 2 200\n60 3 300 4 400\n90 5 500 6 600\n",
         " line 3: \"90\" after the end of its layout (2 records of a period and 2 pairs of U and "
         "Q)\n"},
        {&matrix, "1 2 3\n4 5 6 7\n",
         " line 2: \"7\" after the end of its layout (2 rows of 3 values)\n"},
        {&table, "\xEF\xBB\xBF" "A 10 1 20 2\nB 10 3 20 4\n", nullptr},
        {&table, "A 10 1 20 2\nB 10 3 20 4\nC\n",
         " line 3: \"C\" after the end of its layout (2 blocks of a region name and 2 pairs of a "
         "period and a value)\n"},
    };
    for (const auto &c : cases) {
        write_file(f, c.text);
        // The expected output starts with the name-and-colon header only for the table reader.
        const std::string head = c.reader == &table ? f + ":\n" : "";
        if (c.message == nullptr) {
            // A file that is read prints nothing but that header.
            const std::string out = captured(*c.reader);
            EXPECT_EQ(out, head) << c.text;
            continue;
        }
        EXPECT_EQ(output_of_exit(m.dir.file("out.txt"), *c.reader),
                  head + " pb to read " + f + c.message)
            << c.text;
    }
    // The values read past a mark are the file's.
    write_file(f, "\xEF\xBB\xBF" "20 40 60\n");
    // Rereads the marked file to show the mark did not shift the first value.
    captured(periods);
    EXPECT_EQ(per[0], 20.0);
    EXPECT_EQ(per[2], 60.0);
}

// A value that is not finite, or a velocity or Q not above 0, ends the run
// with the file and the line that holds it.
TEST(ModelReaders, RefuseValuesTheModelCannotHold)
{
    ModelFiles m;
    const std::string f = m.dir.file("model.txt");
    double U[KORMA_MODEL_REGIONS][KORMA_MODEL_PERIODS], Q[KORMA_MODEL_REGIONS][KORMA_MODEL_PERIODS];
    double per[KORMA_MODEL_PERIODS];
    CTpropag T;
    const std::function<void()> table = [&] { T.read_model_table(f.c_str(), 2, 3, U); };
    const std::function<void()> matrix = [&] { T.read_model_matrix(f.c_str(), 2, 3, U); };
    const std::function<void()> uqt = [&] { T.read_rayl_u_q_t(f.c_str(), 2, 2, U, Q, per); };
    const std::function<void()> periods = [&] { T.read_model_periods(f.c_str(), 6, per); };
    // An overflowing literal such as 1e999 or 1e400 counts as not finite. Blank lines, with or
    // without CR, still advance the line count, and the value is printed in %g form, so -1e-9
    // appears as -1e-09.
    const struct {
        const std::function<void()> *reader;
        const char *text;
        const char *message;
    } cases[] = {
        {&table, "A\n10 1\n20 2\n30 3\nB\n10 1\n20 nan\n30 3\n", " line 7: not a finite number\n"},
        {&table, "A\n10 1\ninf 2\n30 3\n", " line 3: not a finite number\n"},
        {&table, "A 10 1 20 -2 30 3\n", " line 1: -2 is not above 0\n"},
        {&matrix, "1 2 3\n4 0 6\n", " line 2: 0 is not above 0\n"},
        {&matrix, "1 2 3\r\n\r\n4 5 1e999\r\n", " line 3: not a finite number\n"},
        {&uqt, "30 1 100 2 200\n60 3 300 4 -1e-9\n", " line 2: -1e-09 is not above 0\n"},
        {&uqt, "30 1 100 2 200\n-nan 3 300 4 400\n", " line 2: not a finite number\n"},
        {&periods, "10 20\n30\n\n1e400 50 60\n", " line 4: not a finite number\n"},
    };
    for (const auto &c : cases) {
        write_file(f, c.text);
        const std::string head = c.reader == &table ? f + ":\n" : "";
        EXPECT_EQ(output_of_exit(m.dir.file("out.txt"), *c.reader),
                  head + " pb to read " + f + c.message)
            << c.text;
    }
}

TEST(ModelReaders, ReadTheirLayouts)
{
    ModelFiles m;
    const std::string f = m.dir.file("model.txt");
    double U[KORMA_MODEL_REGIONS][KORMA_MODEL_PERIODS] = {};
    double Q[KORMA_MODEL_REGIONS][KORMA_MODEL_PERIODS] = {};
    double per[KORMA_MODEL_PERIODS] = {};
    CTpropag T;
    // A region name is read bounded: a longer one is cut at 259 characters.
    write_file(f, std::string(300, 'N') + "\n 10 1.5 20 2.5\nS 10 3.5 20 4.5\n");
    // The fifth argument receives the echo of each region name and each period/velocity pair; a
    // temporary file captures it.
    FILE *echo = tmpfile();
    ASSERT_NE(echo, nullptr);
    const std::string out = captured([&] { T.read_model_table(f.c_str(), 2, 2, U, echo); });
    EXPECT_EQ(out, f + ":\n");
    EXPECT_EQ(U[0][0], 1.5);
    EXPECT_EQ(U[0][1], 2.5);
    EXPECT_EQ(U[1][0], 3.5);
    EXPECT_EQ(U[1][1], 4.5);
    rewind(echo);
    std::string echoed;
    for (int ch; (ch = fgetc(echo)) != EOF;)
        echoed.push_back(static_cast<char>(ch));
    fclose(echo);
    EXPECT_EQ(echoed, std::string(259, 'N') +
                          "\nper:10.000000 vitesse[0][0] = 1.500000\nper:20.000000 vitesse[0][1] = 2.500000\n"
                          "S\nper:10.000000 vitesse[1][0] = 3.500000\nper:20.000000 vitesse[1][1] = 4.500000\n");

    write_file(f, "30 1 100 2 200\n60 3 300 4 400\n");
    T.read_rayl_u_q_t(f.c_str(), 2, 2, U, Q, per);
    EXPECT_EQ(per[0], 30.0);
    EXPECT_EQ(per[1], 60.0);
    EXPECT_EQ(U[1][0], 2.0);
    EXPECT_EQ(Q[1][0], 200.0);
    EXPECT_EQ(U[0][1], 3.0);
    EXPECT_EQ(Q[1][1], 400.0);
}

// While tables are kept, a file is read once: a later reading gives the
// first values and echo even after the file changed; otherwise (and once
// the keeping ends) every reading opens the file again.
TEST(ModelReaders, KeptTablesAreReadOnce)
{
    ModelFiles m;
    const std::string f = m.dir.file("model.txt");
    const std::string p = m.dir.file("periods.txt");
    CTpropag T;
    double U[KORMA_MODEL_REGIONS][KORMA_MODEL_PERIODS] = {};
    double per[KORMA_MODEL_PERIODS] = {};
    // Reads both files with a fresh echo file each time, leaving what was echoed in *echoed.
    const auto read = [&](std::string *echoed) {
        FILE *echo = tmpfile();
        ASSERT_NE(echo, nullptr);
        captured([&] {
            T.read_model_table(f.c_str(), 1, 2, U, echo);
            T.read_model_periods(p.c_str(), 2, per);
        });
        rewind(echo);
        echoed->clear();
        for (int ch; (ch = fgetc(echo)) != EOF;)
            echoed->push_back(static_cast<char>(ch));
        fclose(echo);
    };
    const std::string first = "A\nper:10.000000 vitesse[0][0] = 1.500000\n"
                              "per:20.000000 vitesse[0][1] = 2.500000\n";
    std::string echoed;
    {
        // The keeping lasts as long as this object, which is until the closing brace.
        korma_tables_kept keep;
        ASSERT_TRUE(write_file(f, "A 10 1.5 20 2.5\n"));
        ASSERT_TRUE(write_file(p, "10 20\n"));
        read(&echoed);
        ASSERT_TRUE(write_file(f, "B 10 7.5 20 8.5\n"));
        ASSERT_TRUE(write_file(p, "30 40\n"));
        // Clearing these entries shows the second reading writes the kept values again rather than
        // leaving the arrays untouched.
        U[0][1] = 0.0;
        per[1] = 0.0;
        read(&echoed);
        EXPECT_EQ(echoed, first);
        EXPECT_EQ(U[0][0], 1.5);
        EXPECT_EQ(U[0][1], 2.5);
        EXPECT_EQ(per[1], 20.0);
    }
    // After the scope ends, the changed files are opened again: B's 8.5, period 40 and its echo.
    read(&echoed);
    EXPECT_EQ(U[0][1], 8.5);
    EXPECT_EQ(per[1], 40.0);
    EXPECT_EQ(echoed.substr(0, 2), "B\n");
}

TEST(TravelTime, LogThatCannotBeOpened)
{
    ModelFiles m;
    m.zel();
    // The log directory does not exist, so the log cannot be created; the expected message has two
    // spaces after "open".
    const std::string none = m.dir.file("none");
    const std::string out = m.dir.file("out.txt");
    CTpropag T;
    const std::string printed = output_of_exit(out, [&] {
        T.Calcul_Tpropag_R_L(0, 0, 10, 300, 0, 0, 0, 10, "KONO", m.dir.path().c_str(), none.c_str(),
                             "zel");
    });
    EXPECT_EQ(printed,
              "\nERROR in function Calcul_Tpropag_R_L \npb to open  " + none
                  + "/tps_surface.log: No such file or directory\n");
}

} // namespace
