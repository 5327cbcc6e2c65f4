// curdon run as a subprocess: resampled files against splines worked out
// independently, and every refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "curdon_run.h"
#include "numerical_test_util.h"
#include "stopped_run.h"

namespace {

struct Curdon : ToolRun {
    void SetUp() override
    {
        put("sq.txt", "0 0\n1 1\n2 4\n3 9\n4 16\n");
        put("two.txt", "0 0\n1 1\n");
        put("tenths.txt", "0 1\n0.7 2\n1.4 0.5\n");
    }
    RunResult curdon(const std::vector<std::string> &args) { return run(CURDON_EXE, args); }
};

// Natural cubic spline through (x, y), second derivatives M from the full
// linear system by Gaussian elimination, evaluated in its textbook form;
// beyond the last point the last interval's cubic goes on.
struct NaturalSpline {
    std::vector<double> x, y, M;

    NaturalSpline(const std::vector<double> &xs, const std::vector<double> &ys)
        : x(xs), y(ys), M(xs.size(), 0.0)
    {
        const size_t n = x.size(), k = n - 2;
        std::vector<std::vector<double>> a(k, std::vector<double>(k + 1, 0.0));
        for (size_t r = 0; r < k; r++) {
            const size_t i = r + 1;
            const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
            if (r > 0)
                a[r][r - 1] = h0;
            a[r][r] = 2 * (h0 + h1);
            if (r + 1 < k)
                a[r][r + 1] = h1;
            a[r][k] = 6 * ((y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0);
        }
        for (size_t p = 0; p < k; p++)
            for (size_t r = p + 1; r < k; r++) {
                const double f = a[r][p] / a[p][p];
                for (size_t c = p; c <= k; c++)
                    a[r][c] -= f * a[p][c];
            }
        for (size_t p = k; p-- > 0;) {
            double s = a[p][k];
            for (size_t c = p + 1; c < k; c++)
                s -= a[p][c] * M[c + 1];
            M[p + 1] = s / a[p][p];
        }
    }

    double at(double t) const
    {
        size_t j = 0;
        while (j + 2 < x.size() && x[j + 1] <= t)
            j++;
        const double h = x[j + 1] - x[j], l = x[j + 1] - t, r = t - x[j];
        return M[j] * l * l * l / (6 * h) + M[j + 1] * r * r * r / (6 * h)
               + (y[j] / h - M[j] * h / 6) * l + (y[j + 1] / h - M[j + 1] * h / 6) * r;
    }
};

TEST(NewPointCount, RoundingInTheRatioDoesNotDropAPoint)
{
    // The ratio of the rounding case really falls short of 3.
    ASSERT_LT(3 * 0.7 / 0.7, 3.0);
    struct Case {
        int n;
        double old_dt, dt, m;
    } cases[] = {
        {3, 0.7, 0.7, 3},         {5, 1.0, 0.5, 10},     {4, 1.0, 0.3, 13},
        {10, 0.99999999, 1.0, 9}, {5, 0.0, 1.0, 0},      {3, -1.0, 0.5, -6},
        {2, 1.0, 1e-10, 2e10},    {2, 1.0, 2e-7, 1e7},   {2, 1.0, 2.0 / 10000001, 10000001},
        {2, -1e300, 1e-300, -HUGE_VAL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.old_dt) + " "
                     + std::to_string(c.dt));
        EXPECT_EQ(new_point_count(c.n, c.old_dt, c.dt), c.m);
    }
}

TEST_F(Curdon, ResampledFilesOfWorkedCases)
{
    struct Case {
        std::vector<std::string> args;
        std::string output;
    } cases[] = {
        // Clamped spline of y = x^2 (end slopes 1 and 7) worked by hand; the
        // last grid point lies beyond the last input point.
        {{"REGULAR", "0.5", "sq.txt"},
         "0.000000\t0.000000\n0.500000\t0.406250\n1.000000\t1.000000\n1.500000\t2.218750\n"
         "2.000000\t4.000000\n2.500000\t6.218750\n3.000000\t9.000000\n3.500000\t12.406250\n"
         "4.000000\t16.000000\n4.500000\t19.218750\n"},
        // DT equal to the first interval: the points themselves.
        {{"REGULAR", "1", "sq.txt"},
         "0.000000\t0.000000\n1.000000\t1.000000\n2.000000\t4.000000\n3.000000\t9.000000\n"
         "4.000000\t16.000000\n"},
        // Two points: the straight line, extrapolated too.
        {{"REGULAR", "0.5", "two.txt"},
         "0.000000\t0.000000\n0.500000\t0.500000\n1.000000\t1.000000\n1.500000\t1.500000\n"},
        // 3 x 0.7 / 0.7 is 2.9999999999999996: still 3 points.
        {{"REGULAR", "0.7", "tenths.txt"}, "0.000000\t1.000000\n0.700000\t2.000000\n1.400000\t0.500000\n"},
        {{"NON_REGULAR", "0.7", "tenths.txt"},
         "0.000000\t1.000000\n0.700000\t2.000000\n1.400000\t0.500000\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
        const std::string out_name = c.args[2] + "_interp";
        remove(at(out_name).c_str());
        const RunResult r = curdon(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(read_file(at(out_name)), c.output);
        const int m = static_cast<int>(xy_rows(c.output).size());
        EXPECT_NE(r.out.find(std::to_string(m) + " points written in " + out_name + "\n"
                             "interpolated file is  written in : " + out_name + "\n"),
                  std::string::npos);
    }
}

TEST_F(Curdon, RunMessages)
{
    const RunResult r = curdon({"REGULAR", "0.5", "sq.txt"});
    EXPECT_EQ(r.out, "argument: 1 REGULAR\nargument: 2 0.5\nargument: 3 sq.txt\n"
                     "data are regularly sampled\n5 points read in sq.txt\n"
                     " read data in sq.txt\n5 points read in sq.txt\n"
                     "New number of points: 10 new sampling peridd Dt: 0.500000  old_Npt:5 "
                     "old_Dt:1.000000 \nwrite_data in sq.txt_interp\n"
                     "10 points written in sq.txt_interp\n"
                     "interpolated file is  written in : sq.txt_interp\n");
}

TEST_F(Curdon, IrregularModeIsTheNaturalSplineEverywhere)
{
    // 30 irregular abscissae, the first interval 1; DT 0.25 gives 120
    // points up to 29.75, a little beyond the last abscissa.
    std::vector<double> x{0.0, 1.0}, y;
    for (int i = 2; i < 30; i++)
        x.push_back(i + 0.3 * sin(2.7 * i));
    std::string text;
    for (double v : x) {
        y.push_back(3 * sin(0.5 * v) + 0.05 * v * v);
        char line[80];
        snprintf(line, sizeof line, "%.17g %.17g\n", v, y.back());
        text += line;
    }
    put("irr.txt", text);
    ASSERT_LT(x.back(), 29.75);
    const NaturalSpline spline(x, y);

    const RunResult r = curdon({"NON_REGULAR", "0.25", "irr.txt"});
    EXPECT_EQ(r.status, 1);
    const auto rows = xy_rows(read_file(at("irr.txt_interp")));
    ASSERT_EQ(rows.size(), 120u);
    for (size_t k = 0; k < rows.size(); k++) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(rows[k].first, 0.25 * k, 1e-6);
        EXPECT_NEAR(rows[k].second, spline.at(0.25 * k), 2e-6);
    }
    // Only the exact word selects the regular mode.
    const RunResult lower = curdon({"regular", "0.25", "irr.txt"});
    EXPECT_NE(lower.out.find("data are NOT regularly sampled\n"), std::string::npos);
    EXPECT_EQ(xy_rows(read_file(at("irr.txt_interp"))), rows);
}

TEST_F(Curdon, Refusals)
{
    put("header.txt", "X Y\n0 0\n1 1\n2 4\n");
    put("one.txt", "0 0\n");
    put("dec.txt", "0 0\n-1 1\n-2 4\n");
    put("dup.txt", "0 0\n1 1\n2 4\n3 9\n3 10\n5 25\n");
    put("back.txt", "0 0\n2 1\n1 2\n3 3\n");
    put("far.txt", "0 0\n88888888 -1\n");
    ASSERT_EQ(mkfifo(at("fifo.txt").c_str(), 0600), 0);
    const char usage[] = " usage: curdon REGULAR/NON_REGULAR DT FILE_NAME\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string last_line;
    } cases[] = {
        {{"REGULAR", "0.5"}, 255, usage},
        {{"REGULAR", "0.5", "sq.txt", "more"}, 255, usage},
        {{"REGULAR", "abc", "sq.txt"}, 255, " the new sampling period must be a number > 0: abc\n"},
        {{"REGULAR", "0", "sq.txt"}, 255, " the new sampling period must be a number > 0: 0\n"},
        {{"REGULAR", "-0.5", "sq.txt"}, 255, " the new sampling period must be a number > 0: -0.5\n"},
        {{"REGULAR", "0.5s", "sq.txt"}, 255, " the new sampling period must be a number > 0: 0.5s\n"},
        {{"REGULAR", "inf", "sq.txt"}, 255, " the new sampling period must be a number > 0: inf\n"},
        {{"REGULAR", "2", "sq.txt"}, 0,
         " the new sampling period must be < to the old one:  dt_new: 2.000000  dt_old: 1.000000\n"},
        {{"REGULAR", "0.5", "dec.txt"}, 0,
         " the new sampling period must be < to the old one:  dt_new: 0.500000  dt_old: -1.000000\n"},
        {{"REGULAR", "0.5", "header.txt"}, 255, " 0 points in header.txt: at least 2 are needed\n"},
        {{"REGULAR", "0.5", "one.txt"}, 255, " 1 points in one.txt: at least 2 are needed\n"},
        {{"NON_REGULAR", "0.5", "two.txt"}, 255, " 2 points in two.txt: at least 3 are needed\n"},
        {{"REGULAR", "0.5", "missing.txt"}, 255, " pb to open missing.txt: No such file or directory\n"},
        {{"REGULAR", "0.5", "fifo.txt"}, 255, " pb to open fifo.txt: not a regular file\n"},
        // Beyond 10000000 new points, by one and by far.
        {{"REGULAR", "0.5", "far.txt"}, 255,
         " too many new points: Dt: 0.5 old_Npt:2 old_Dt:8.88889e+07 gives more than 10000000\n"},
        {{"REGULAR", "0.00000019999998", "two.txt"}, 255,
         " too many new points: Dt: 2e-07 old_Npt:2 old_Dt:1 gives more than 10000000\n"},
        {{"REGULAR", "1e-300", "sq.txt"}, 255,
         " too many new points: Dt: 1e-300 old_Npt:5 old_Dt:1 gives more than 10000000\n"},
        // X must increase after the first interval in either mode; two
        // equal X would leave the splines without a value.
        {{"NON_REGULAR", "0.5", "back.txt"}, 255,
         " pb: X does not increase at line 3 of back.txt (1 after 2)\n"},
        {{"REGULAR", "0.5", "back.txt"}, 255,
         " pb: X does not increase at line 3 of back.txt (1 after 2)\n"},
        {{"REGULAR", "0.5", "dup.txt"}, 255,
         " pb: X does not increase at line 5 of dup.txt (3 after 3)\n"},
        {{"NON_REGULAR", "1e-300", "dup.txt"}, 255,
         " pb: X does not increase at line 5 of dup.txt (3 after 3)\n"},
    };
    for (const Case &c : cases) {
        std::string trace;
        for (const std::string &a : c.args)
            trace += a + " ";
        SCOPED_TRACE(trace);
        const RunResult r = curdon(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(ends_with(r.out, c.last_line)) << r.out;
        EXPECT_EQ(r.out.find("nan"), std::string::npos);
        if (c.args.size() == 3) {
            EXPECT_FALSE(file_exists(at(c.args[2] + "_interp")));
        }
    }
}

TEST_F(Curdon, OutputNeverThroughALinkNorCut)
{
    put("victim.txt", "keep\n");
    ASSERT_EQ(symlink(at("victim.txt").c_str(), at("sq.txt_interp").c_str()), 0);
    const RunResult linked = curdon({"REGULAR", "0.5", "sq.txt"});
    EXPECT_EQ(linked.status, 255);
    EXPECT_NE(linked.out.find("write_data in sq.txt_interp\n pb to open sq.txt_interp: a symbolic link\n"),
              std::string::npos);
    EXPECT_EQ(read_file(at("victim.txt")), "keep\n");

    // A 255-character input name leaves no room for "_interp" in a path
    // buffer: refused before the file is read.
    const std::string name(255, 'd');
    put(name, "0 0\n1 1\n");
    const RunResult long_name = curdon({"REGULAR", "0.5", name});
    EXPECT_EQ(long_name.status, 255);
    EXPECT_EQ(long_name.out.find("points read"), std::string::npos);
    EXPECT_NE(long_name.out.find(" output path too long: " + name + "_interp\n"),
              std::string::npos);

    // A 245-character name: its 252-character result leaves no room for
    // the usual private name beside it, and takes a shorter one.
    const std::string name245(245, 'e');
    put(name245, "0 0\n1 1\n2 4\n");
    const RunResult long_ok = curdon({"REGULAR", "0.5", name245});
    EXPECT_EQ(long_ok.status, 1) << long_ok.out;
    EXPECT_EQ(read_file(at(name245 + "_interp")).substr(0, 18), "0.000000\t0.000000\n");
    EXPECT_EQ(hidden_entries(dir.path()), std::vector<std::string>());
}

// Stopped while it writes its resampled file (frozen once the file is
// partly written, then the signal: SIGTERM, Ctrl-C, Ctrl-\), curdon leaves
// the earlier file byte for byte and nothing of its own beside it.
TEST_F(Curdon, StopWhileWritingLeavesTheEarlierFile)
{
    // 200000 points at DT 0.001: 1999990 new points, some 40 MB of lines.
    put("big.txt", many_points(200000));
    const std::string earlier = "0.000000\t1.000000\n";
    for (const int sig : {SIGTERM, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        put("big.txt_interp", earlier);
        const StoppedRun r = run_stopped_at_write(CURDON_EXE, {"REGULAR", "0.001", "big.txt"},
                                                  dir.path(), "", "big.txt_interp", 1, sig);
        if (!r.traced)
            GTEST_SKIP() << "tracing is not allowed here";
        ASSERT_TRUE(r.reached) << r.out;
        EXPECT_TRUE(WIFSIGNALED(r.wstatus) && WTERMSIG(r.wstatus) == sig) << r.wstatus;
        const std::string now = read_file(at("big.txt_interp"));
        EXPECT_TRUE(now == earlier) << now.size() << " bytes";
        EXPECT_EQ(hidden_entries(dir.path()), std::vector<std::string>());
    }
}

} // namespace
