// Whole runs of KORMA as a subprocess on spike events: station magnitudes,
// result tables, network statistics, ALLPARAM.LOG and the stations that
// the loop leaves out, checked against the closed form of the magnitude.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "captured_output.h"
#include "CMmProcess.h"
#include "korma_spike_test_util.h"
#include "korma_test_util.h"
#include "mm_accumulator.h"
#include "run_program.h"
#include "test_temp_dir.h"
#include "text_fields.h"
#include "text_lines.h"

namespace {

using namespace spike;

std::vector<std::string> split(const std::string &text, char sep)
{
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, sep))
        out.push_back(item);
    return out;
}

// Lines of text that begin with prefix.
std::vector<std::string> lines_starting(const std::string &text, const std::string &prefix)
{
    std::vector<std::string> out;
    for (const std::string &l : split(text, '\n'))
        if (l.rfind(prefix, 0) == 0)
            out.push_back(l);
    return out;
}

std::string fmt(const char *format, double a, double b = 0.0, double c = 0.0, double e = 0.0)
{
    char buf[200];
    snprintf(buf, sizeof buf, format, a, b, c, e);
    return buf;
}

// Network figures of station magnitudes: mean and population spread of
// the values above 0.5, and the values kept within mean +- 1.8 spread.
struct Network {
    double mean = 0.0, spread = 0.0;
    std::vector<double> kept;
    explicit Network(const std::vector<double> &v)
    {
        int n = 0;
        for (double x : v)
            if (x > 0.5) {
                mean += x;
                n++;
            }
        mean /= n;
        for (double x : v)
            if (x > 0.5)
                spread += (x - mean) * (x - mean);
        spread = std::sqrt(spread / n);
        for (double x : v)
            if (x >= mean - 1.8 * spread && x <= mean + 1.8 * spread)
                kept.push_back(x);
    }
};

struct Design {
    Station st;
    double mm_r, mm_l; // designed station magnitudes (mm_l 0: no Love)
    bool plateau_r, plateau_l;
};

struct Runs : ::testing::Test {
    Event ev;
    ScopedEnv tolva{"TOLVACFGDIR", ev.cfg_dir.c_str()};
    KormaTmp env{ev.tmp};

    RunResult run(const std::vector<std::string> &a)
    {
        mkdir(ev.root.file("work").c_str(), 0700);
        RunResult r = run_program(KORMA_EXE, a, ev.root.file("work"));
        EXPECT_EQ(r.err, ""); // every message goes to standard output
        return r;
    }
};

// Five accepted stations whose Rayleigh magnitudes are 6, 6, 6, 6 and 9
// (the four 6 without a plateau, marked "*", the 9 with one), the fourth
// without horizontals; and a bad-listed, a too-near, a too-far, a
// too-short and a zero-SCALE station that the loop leaves out.
TEST_F(Runs, SpikeEventGivesTheClosedFormMagnitudes)
{
    std::vector<Design> d = {
        {{"STA1", 30.0}, 6.0, 6.5, false, false}, {{"STA2", 45.0}, 6.0, 6.5, false, false},
        {{"STA3", 60.0}, 6.0, 6.5, false, false}, {{"STA4", 75.0}, 6.0, 0.0, false, false},
        {{"STA5", 90.0}, 9.0, 8.5, true, true},
    };
    d[3].st.horizontals = false;
    for (Design &x : d) {
        x.st.a_z = amplitude_for(false, x.st.delta, x.mm_r, x.plateau_r);
        x.st.a_n = x.mm_l > 0 ? amplitude_for(true, x.st.delta, x.mm_l, x.plateau_l) : 0.0;
        // A plateau needs a ratio (the amplitude over the noise's 1.0) of
        // SIG_NOISE_MIN, 1e5, or more.
        ASSERT_EQ(x.st.a_z >= 1e5, x.plateau_r) << x.st.name;
        if (x.mm_l > 0) {
            ASSERT_EQ(x.st.a_n >= 1e5, x.plateau_l) << x.st.name;
        }
        ev.put(x.st);
    }
    const Station left_out[] = {{"BADS", 50.0, 1000.0, 1000.0}, {"NEAR", 5.0, 1000.0, 1000.0},
                                {"FARS", 170.0, 1000.0, 1000.0},
                                {"SHRT", 80.0, 1000.0, 1000.0, true, 20}};
    for (const Station &s : left_out)
        ev.put(s);
    SacAscii zero_scale;
    zero_scale.station = "ZERS";
    zero_scale.scale = 0.0;
    zero_scale.samples = ramp(0, 10);
    const std::string zers = "2009.049.21.28.G.ZERS.00.LHZ.SAC";
    write_file(ev.data + "/" + zers, zero_scale.text());

    const RunResult r = run(ev.args());
    ASSERT_EQ(r.status, 1) << r.out;
    const std::string dir = ev.event_dir();

    // Result tables: one line per station with a Rayleigh (a Love) spectrum,
    // in listing order, Mm and its period from the closed form.
    const struct {
        bool love;
        std::string file;
    } waves[] = {{false, dir + "/Mm_R_result.txt"}, {true, dir + "/Mm_L_result.txt"}};
    for (const auto &w : waves) {
        SCOPED_TRACE(w.file);
        const std::string table = read_file(w.file);
        const std::vector<std::string> rows = lines_starting(table, "0");
        std::vector<const Design *> expected;
        for (const Design &x : d)
            if (!w.love || x.mm_l > 0)
                expected.push_back(&x);
        ASSERT_EQ(rows.size(), expected.size()) << table;
        for (size_t i = 0; i < rows.size(); i++) {
            const Design &x = *expected[i];
            const std::vector<std::string> f = split(rows[i], '\t');
            ASSERT_EQ(f.size(), 9u) << rows[i];
            double T = 0.0;
            const double A = w.love ? x.st.a_n : x.st.a_z;
            const bool plateau = w.love ? x.plateau_l : x.plateau_r;
            const double mm = station_mm(w.love, x.st.delta, A, plateau, &T);
            char counter[32];
            snprintf(counter, sizeof counter, "%02d", static_cast<int>(i));
            EXPECT_EQ(f[0], counter);
            EXPECT_NEAR(atof(f[1].c_str()), w.love ? x.mm_l : x.mm_r, 0.006) << rows[i];
            EXPECT_NEAR(mm, w.love ? x.mm_l : x.mm_r, 1e-9);
            EXPECT_EQ(f[3], fmt("%4.1f", (mm + 3.9) / 1.5));
            EXPECT_EQ(f[5], fmt("%5.1f", T));
            EXPECT_NEAR(atof(f[6].c_str()) / A, 1.0, 0.06) << rows[i];
            EXPECT_EQ(f[7], " " + x.st.name);
            EXPECT_EQ(f[8], plateau ? " " : "*");
        }
    }

    // Network blocks, from the designed magnitudes.
    const struct {
        char wave;
        std::string file;
        std::vector<double> mm;
    } nets[] = {{'R', dir + "/Mm_R_result.txt", {6, 6, 6, 6, 9}},
                {'L', dir + "/Mm_L_result.txt", {6.5, 6.5, 6.5, 8.5}}};
    for (const auto &n : nets) {
        const Network before(n.mm);
        const Network after(before.kept);
        const std::string table = read_file(n.file);
        const std::string w(1, n.wave);
        const auto mw = [](double mm) { return (mm + 13.0 - 9.1) / 1.5; };
        EXPECT_TRUE(contains(table, "#" + w + ": BEFORE removing extrema values:  Nsta:"
                                        + std::to_string(n.mm.size()) + "\n"));
        EXPECT_TRUE(contains(table, "#<Mw_" + w + ">:" + fmt("%4.1f <Mm> %4.1f", mw(before.mean),
                                                                before.mean)
                                        + fmt("\t<Mo>%6.1E Nm", std::pow(10.0, before.mean + 13))
                                        + "\tNSTA:\t:" + std::to_string(n.mm.size())
                                        + fmt(" std_ERR:%4.2f\n", before.spread)))
            << table;
        EXPECT_TRUE(contains(table, "new nber of station :" + std::to_string(after.kept.size())
                                        + "\n#<Mw>:\t"
                                        + fmt("%4.1f\t<Mm>\t%4.1f", mw(after.mean), after.mean)
                                        + fmt("\t<Mo>%6.1E Nm", std::pow(10.0, after.mean + 13))
                                        + "\tNSTA:\t:" + std::to_string(after.kept.size())
                                        + fmt(" std_ERR:%4.2f\n", after.spread)))
            << table;
    }
    EXPECT_TRUE(contains(r.out, "#<Mw_R>: 7.0 <Mm>  6.6\t<Mo>4.0E+19 Nm\tNSTA:\t:5 std_ERR:1.20\n"
                                "#Mm_max :  9.0 (index:4)"));
    EXPECT_TRUE(contains(r.out, "new nber of station :4\n#<Mw_R>: 6.6 <Mm>  6.0\t<Mo>1.0E+19 Nm"));

    // ALLPARAM.LOG: a block for each station with a positive Rayleigh
    // magnitude; the vertical-only station has zeros in the Love columns.
    // The amplitudes are the spikes' to 0.5%: detrending takes the window's
    // mean, spike / 1215, off every sample, and that tapered step leaks
    // into the band.
    const std::vector<std::string> blocks = split(read_file(dir + "/ALLPARAM.LOG"), '\n');
    const std::vector<double> periods = band_periods();
    const size_t block = 7 + periods.size() + 1;
    ASSERT_EQ(blocks.size(), d.size() * block);
    for (size_t b = 0; b < d.size(); b++) {
        const Design &x = d[b];
        SCOPED_TRACE(x.st.name);
        const std::string *l = &blocks[b * block];
        EXPECT_EQ(l[0], "1");
        EXPECT_EQ(l[1], "18 02 2009 21 28 45");
        EXPECT_EQ(l[2], "0  0 0.0E+000  0.00  0.00  0.0");
        EXPECT_EQ(l[4], "9:15: 0. 0     0  2860     0     0 15859 10000");
        EXPECT_EQ(l[5], x.st.name + fmt(" %lf  %lf %lf  %lf V 0", 0.0, x.st.delta, 12.5, 0.0));
        EXPECT_EQ(l[6], "1.0E+00 000 1.0E+00 000 000");
        for (size_t i = 0; i < periods.size(); i++) {
            const std::vector<std::string> f = split(l[7 + i], '\t');
            ASSERT_EQ(f.size(), 5u) << l[7 + i];
            EXPECT_EQ(f[0], fmt("%5.1f", periods[i]));
            EXPECT_NEAR(atof(f[1].c_str()) / x.st.a_z, 1.0, 5e-3) << l[7 + i];
            EXPECT_NEAR(atof(f[2].c_str()) / x.st.a_z, 1.0, 0.06) << l[7 + i];
            if (x.mm_l > 0) {
                EXPECT_NEAR(atof(f[3].c_str()) / x.st.a_n, 1.0, 5e-3) << l[7 + i];
            } else {
                EXPECT_EQ(f[3] + "\t" + f[4], "0.000000E+00\t0.0e+00");
            }
        }
        EXPECT_EQ(l[block - 1], "");
    }

    // The stations left out, each named with its reason by one line that the
    // console and the run log share; then the count for each wave.
    const std::string run_log = read_file(ev.root.file("logs/run.log"));
    for (const std::string &line :
         {std::string("BADS bad station removed\n"),
          std::string("* Rayleigh delta too small:NEAR delta:   5.0 azim:  90.0\n"),
          std::string("* Rayleigh delta too large:FARS delta: 170.0 azim:  90.0\n"),
          std::string("* SHRT Rayleigh out of window "),
          " " + zers + " left out: SCALE is 0 or not a number\n",
          std::string(" STA4 left out of Love: the two horizontal components are not both "
                      "loaded (north not found, east not found)\n")}) {
        EXPECT_TRUE(contains(run_log, line)) << line;
        EXPECT_TRUE(contains(r.out, line)) << line;
    }
    EXPECT_TRUE(contains(r.out, "* SHRT  Rayleigh out of window  ifin:"));
    EXPECT_TRUE(contains(run_log, "STA4 calling Mm computation for Rayleigh\n"
                                  "LOVE SELECTION station    :STA4_G_00_LH delta:  75.0 azim:  "
                                  "90.0 bazim:270.0 \npb with with Love selection\n"
                                  "pb with Love selection \n STA4 left out of Love: "));
    EXPECT_TRUE(contains(r.out, " Rayleigh: stations measured 5, left out 5\n"
                                " Love: stations measured 4, left out 6\n"));
    for (const char *s : {"BADS", "NEAR", "FARS", "SHRT"})
        EXPECT_FALSE(contains(read_file(dir + "/Mm_R_all_res.txt"), s)) << s;

    // The window files: the Rayleigh window holds the raw vertical, the
    // Love window the scaled transverse (north x sin 270 degrees, negated):
    // both with the spike at their centre sample.
    const double t = origin_epoch() + 30.0 * kKmPerDeg / kU - kMargin;
    const time_t whole = static_cast<time_t>(t);
    struct tm b;
    gmtime_r(&whole, &b);
    char stamp[64];
    snprintf(stamp, sizeof stamp, "_2009_02_18.STA1.%02d%02d_", b.tm_hour, b.tm_min);
    const struct {
        std::string file;
        double spike;
    } windows[] = {{"RAYL" + std::string(stamp) + "Z_00.SAC", d[0].st.a_z},
                   {"LOV" + std::string(stamp) + "T_00.SAC", d[0].st.a_n}};
    for (const auto &w : windows) {
        SCOPED_TRACE(w.file);
        const std::vector<std::string> lines = split(read_file(ev.root.file("rl/" + w.file)), '\n');
        ASSERT_GT(lines.size(), 30u + kWindow / 5);
        std::vector<double> x;
        for (size_t i = 30; i < lines.size(); i++) {
            std::istringstream in(lines[i]);
            double v;
            while (in >> v)
                x.push_back(v);
        }
        ASSERT_EQ(x.size(), static_cast<size_t>(kWindow));
        const int centre = (kWindow - 1) / 2;
        EXPECT_NEAR(x[centre] / w.spike, 1.0, 1e-6);
        double rest = 0.0;
        for (int i = 0; i < kWindow; i++)
            rest += i == centre ? 0.0 : std::fabs(x[i]);
        EXPECT_LT(rest, 1e-9 * w.spike);
    }
}

// A DURAX run lists its directory but reads no file: no station reaches a
// selection, and the statistics are written for none.
TEST_F(Runs, DuraxFilesReachNoSelection)
{
    ev.put({"STA1", 30.0, 1000.0, 1000.0});
    const RunResult r = run(ev.args("DURAX"));
    EXPECT_EQ(r.status, 1);
    const std::string run_log = read_file(ev.root.file("logs/run.log"));
    EXPECT_EQ(run_log, "\nfile: " + ev.data + "/2009.049.21.28.G.STA1.00.LHZ.SAC\nDURAX files are "
                       "not read: " + ev.data + "/2009.049.21.28.G.STA1.00.LHZ.SAC left out\n");
    EXPECT_TRUE(contains(read_file(ev.event_dir() + "/Mm_R_result.txt"),
                         "#R: BEFORE removing extrema values:  Nsta:0\n"));
}

// More matching files than the list holds: the first 500 are processed and
// the run says how many were left out.
TEST_F(Runs, FilesBeyondTheListAreReported)
{
    for (int i = 0; i < 502; i++) {
        char name[64];
        snprintf(name, sizeof name, "/%03d.LHZ.SAC", i);
        write_file(ev.data + name, "x\n"); // a header line too short: left out
    }
    const RunResult r = run(ev.args());
    EXPECT_EQ(r.status, 1);
    const std::string note = " 2 files *.LHZ.* in " + ev.data + " are left out: at most 500 are "
                             "processed\n";
    EXPECT_TRUE(contains(r.out, note));
    EXPECT_TRUE(contains(read_file(ev.root.file("logs/run.log")), note));
    EXPECT_TRUE(contains(r.out, "file: " + ev.data + "/499.LHZ.SAC\n"));
    EXPECT_FALSE(contains(r.out, "file: " + ev.data + "/500.LHZ.SAC\n"));
}

// A station beyond the 2000 rows of the tables is reported and left out
// before any selection.
TEST_F(Runs, StationBeyondTheTablesIsReported)
{
    ev.put({"STA1", 30.0, 1000.0, 1000.0});
    mkdir(ev.root.file("logs").c_str(), 0700);
    mm_config cfg{};
    copy_text(cfg.format, sizeof cfg.format, "SAC_ASCII");
    copy_text(cfg.sac_ascii_dir, QLN_PATH, ev.data.c_str());
    copy_text(cfg.station_bad, QLN_PATH, ev.root.file("bad.txt").c_str());
    copy_text(cfg.run_log, QLN_PATH, ev.root.file("logs/run.log").c_str());
    copy_text(cfg.debug_log, QLN_PATH, ev.root.file("logs/debug.log").c_str());
    mm_accumulator *acc_r = alloc_mm_accumulator(1);
    mm_accumulator *acc_l = alloc_mm_accumulator(1);
    acc_r->count = KORMA_MAX_STATIONS;
    CMmProcess proc;
    int result = -1;
    const std::string out = captured([&] {
        result = proc.process_station_file(
            (ev.data + "/2009.049.21.28.G.STA1.00.LHZ.SAC").c_str(), &cfg, acc_r, acc_l);
    });
    EXPECT_EQ(result, 0);
    const std::string note = " STA1 left out: the tables hold at most 2000 stations\n";
    EXPECT_TRUE(contains(out, note)) << out;
    EXPECT_TRUE(contains(read_file(cfg.run_log), note));
    EXPECT_FALSE(contains(read_file(cfg.run_log), "RAYLEIGH SELECTION"));
    EXPECT_EQ(acc_r->count, KORMA_MAX_STATIONS);
    free_mm_accumulator(acc_r);
    free_mm_accumulator(acc_l);
}

} // namespace
