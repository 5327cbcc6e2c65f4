// morrit run as a subprocess: the fitted curve written beside the input,
// and the arguments and data it refuses, writing nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "numerical_test_util.h"
#include "printed_digits.h"
#include "stopped_run.h"
#include "text_lines.h"

namespace {

struct Morrit : ToolRun {
    // Ten irregular points of 0.5 x^2 - 2 x + 3.
    const std::string parabola = "-3 13.5\n-1.5 7.125\n0 3\n0.5 2.125\n1 1.5\n2 1\n4 3\n"
                                 "5.5 7.125\n7 13.5\n10 33\n";
    void SetUp() override { put("data.txt", parabola); }
};

TEST_F(Morrit, FittedCurvesBesideTheInput)
{
    const auto points = xy_rows(parabola);
    double mean = 0;
    for (const auto &p : points)
        mean += p.second / points.size();
    struct Case {
        const char *order;
        bool on_curve; // order 2 repeats the points, order 0 gives their mean
    } cases[] = {{"2", true}, {"0", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        const RunResult r = run(MORRIT_EXE, {"data.txt", c.order, "ignored"});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(std::string("Estimated polynomial of order ") + c.order
                             + " is written in : data.txt_estim\n End\n"),
                  std::string::npos);
        const auto fitted = xy_rows(read_file(at("data.txt_estim")));
        ASSERT_EQ(fitted.size(), points.size());
        for (size_t i = 0; i < points.size(); i++) {
            EXPECT_EQ(fitted[i].first, points[i].first);
            EXPECT_NEAR(fitted[i].second, c.on_curve ? points[i].second : mean, 1e-6);
        }
    }
}

// X in years: X = 2000 + k/2, k = 0..19, Y = sin(k/2) to six decimals. The
// cubic is fitted in X shifted by its mean and divided by its spread: the
// values written are the least-squares cubic's, and the coefficients,
// their errors and the residual error printed are its own in X, each to its
// last digit (exact from fractions, lib/matrice/fit_references.py; the
// fit's own rounding is some 5e-15 of each). Formed in X, the values were
// up to 0.16 away and A0 was 131279 for 1.02207e+07.
TEST_F(Morrit, LeastSquaresCubicOnYears)
{
    const char *ys[20] = {"0.000000",  "0.479426",  "0.841471",  "0.997495",  "0.909297",
                          "0.598472",  "0.141120",  "-0.350783", "-0.756802", "-0.977530",
                          "-0.958924", "-0.705540", "-0.279415", "0.215120",  "0.656987",
                          "0.938000",  "0.989358",  "0.798487",  "0.412118",  "-0.075151"};
    const double c[4] = {10220661.066315724, -15211.114132315424, 7.5458510128844525,
                         -0.0012477295012311835};
    const double err[4] = {59486062.516201489, 89017.858329251438, 44.403514269441594,
                           0.007383050324211474};
    const double sigma = 0.6130617821273151;
    const double fitted[20] = {
        0.84337322010163751,   0.62603797938125949,   0.43750394428363398,
        0.27683531768283764,   0.14309630245294708,   0.03535110146803886,
        -0.04733608239781037,  -0.105901046270524,    -0.14127958727602544,
        -0.15440750254023805,  -0.14622058918908526,  -0.11765464434849039,
        -0.069645465144376875, -0.0031288487026681013, 0.080959407850712553,
        0.18168350738984171,   0.29810765278879597,   0.42929604692165191,
        0.5743128926624862,    0.73222239288537549};
    std::string text;
    for (int k = 0; k < 20; k++)
        text += std::to_string(2000 + k / 2) + (k % 2 ? ".5 " : " ") + ys[k] + "\n";
    put("years.txt", text);
    const RunResult r = run(MORRIT_EXE, {"years.txt", "3"});
    ASSERT_EQ(r.status, 0) << r.out;
    const auto residual = words_of(line_after(r.out, "Residual error on regression", 0));
    ASSERT_EQ(residual.size(), 6u) << r.out;
    EXPECT_TRUE(printed_as(residual[5], sigma));
    for (int j = 0; j < 4; j++) {
        const auto w = words_of(line_after(r.out, "Polynomial coefficients:", j + 1));
        ASSERT_EQ(w.size(), 4u) << r.out;
        EXPECT_TRUE(printed_as(w[1], c[j])) << "A" << j;
        EXPECT_TRUE(printed_as(w[3], err[j])) << "error of A" << j;
    }
    // The file holds X and the fitted values as "%f\t%f".
    const auto rows = split_lines(read_file(at("years.txt_estim")));
    ASSERT_EQ(rows.size(), 20u);
    for (int k = 0; k < 20; k++) {
        const auto w = words_of(rows[k]);
        ASSERT_EQ(w.size(), 2u);
        EXPECT_TRUE(printed_as(w[0], 2000 + k / 2.0));
        EXPECT_TRUE(printed_as(w[1], fitted[k])) << k;
    }
}

TEST_F(Morrit, Refusals)
{
    put("two.txt", "0 1\n1 3\n");
    put("two_x.txt", "1 0\n1 1\n2 4\n2 5\n2 6\n");
    put("steep.txt", "0 0\n1e-300 1e10\n2e-300 2e10\n3e-300 3e10\n");
    put("victim.txt", "keep\n");
    ASSERT_EQ(symlink(at("victim.txt").c_str(), at("linked.txt_estim").c_str()), 0);
    put("linked.txt", parabola);
    const std::string long_name(255, 'd');
    put(long_name, parabola);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string last_line;
    } cases[] = {
        {{"data.txt"}, 0, "narg: 2, usage: morrit FILE_to_read polynomial_ORDER \n"},
        {{}, 0, "narg: 1, usage: morrit FILE_to_read polynomial_ORDER \n"},
        {{"data.txt", "two"}, 255, " the polynomial order must be an integer >= 0: two\n"},
        {{"data.txt", "2x"}, 255, " the polynomial order must be an integer >= 0: 2x\n"},
        {{"data.txt", "1.5"}, 255, " the polynomial order must be an integer >= 0: 1.5\n"},
        {{"data.txt", "-1"}, 255, " the polynomial order must be an integer >= 0: -1\n"},
        {{"data.txt", "99999999999"}, 255,
         " the polynomial order must be an integer >= 0: 99999999999\n"},
        {{"data.txt", "10"}, 255, " 10 points in data.txt: too few for a polynomial of order 10\n"},
        {{"two.txt", "0"}, 255, " 2 points in two.txt: at least 3 are needed\n"},
        {{"two_x.txt", "2"}, 255,
         " two_x.txt has fewer than 3 different X: too few for a polynomial of order 2\n"},
        // A slope beyond the largest double.
        {{"steep.txt", "1"}, 255,
         "smoothing_poly: a coefficient is not finite\n"
         " pb: the polynomial fit of steep.txt is refused: nothing written\n"},
        {{"missing.txt", "1"}, 255, " pb to open missing.txt: No such file or directory\n"},
        {{"linked.txt", "1"}, 255, "write_data in linked.txt_estim\n pb to open linked.txt_estim: a symbolic link\n"},
        {{long_name, "1"}, 255, " output path too long: " + long_name + "_estim\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no argument" : c.args[0] + " " + c.args.back());
        const RunResult r = run(MORRIT_EXE, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(ends_with(r.out, c.last_line)) << r.out;
        EXPECT_EQ(r.out.find("nan"), std::string::npos);
        if (!c.args.empty() && c.args[0] != "linked.txt") {
            EXPECT_FALSE(file_exists(at(c.args[0] + "_estim")));
        }
    }
    EXPECT_EQ(read_file(at("victim.txt")), "keep\n");
}

// The points of a quartic with the value 0.5 at X = 2100: forty of them
// 0.001 apart from 2000 on, and that one far away. In the shifted and
// scaled X the normal matrix of the quartic has a condition number beyond
// what doubles resolve (its smallest eigenvalue is lost in the rounding of
// the largest), that of the quadratic 6.5e7, within the rule. The quartic
// is refused with its reason: no coefficient, no error, nothing written.
TEST_F(Morrit, IllConditionedFitIsRefused)
{
    std::string text;
    char line[80];
    for (int i = 0; i <= 40; i++) {
        const double x = i < 40 ? 2000 + i / 1000.0 : 2100.0, v = x - 2100;
        snprintf(line, sizeof line, "%.17g %.17g\n", x,
                 0.5 + 1e-3 * v + 1e-5 * v * v + 1e-7 * v * v * v + 1e-9 * v * v * v * v);
        text += line;
    }
    put("ill.txt", text);
    const RunResult r = run(MORRIT_EXE, {"ill.txt", "4"});
    EXPECT_EQ(r.status, 255);
    const std::string why = "Eigen_Solve: the normal equations are too badly conditioned for the "
                            "digits printed (condition number ";
    const size_t at_why = r.out.find(why);
    ASSERT_NE(at_why, std::string::npos) << r.out;
    double normal = 0;
    ASSERT_EQ(sscanf(r.out.c_str() + at_why + why.size(), "%lf", &normal), 1);
    EXPECT_GT(normal, 1e12); // far beyond the 4.5e9 of the rule, not near it
    EXPECT_TRUE(ends_with(r.out, ", above 4.5e+09): fit refused\n"
                                 " pb: the polynomial fit of ill.txt is refused: nothing written\n"))
        << r.out;
    EXPECT_EQ(r.out.find("+/-"), std::string::npos);
    EXPECT_EQ(r.out.find("Residual error"), std::string::npos);
    EXPECT_FALSE(file_exists(at("ill.txt_estim")));

    // The quadratic on the same X is within the rule: printed and written.
    const RunResult q = run(MORRIT_EXE, {"ill.txt", "2"});
    EXPECT_EQ(q.status, 0) << q.out;
    EXPECT_NE(q.out.find("A2: "), std::string::npos);
    EXPECT_TRUE(file_exists(at("ill.txt_estim")));
}

// As many points as coefficients: the polynomial passes through them, and
// the residual error and the errors, rounding noise, are said to be
// undefined; the fit itself is printed and written.
TEST_F(Morrit, NoDegreeOfFreedomLeavesTheErrorsUndefined)
{
    put("three.txt", "0 1\n1 3\n3 13\n"); // 1 + x + x^2
    const RunResult r = run(MORRIT_EXE, {"three.txt", "2"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Eigen_Solve: 3 equations for 3 unknowns leave no degree of freedom: the "
                         "residual error and the standard errors are undefined\n"
                         "Polynomial coefficients: \n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Residual error"), std::string::npos);
    for (int j = 0; j < 3; j++) {
        const auto w = words_of(line_after(r.out, "Polynomial coefficients:", j + 1));
        ASSERT_EQ(w.size(), 4u) << r.out;
        EXPECT_TRUE(printed_as(w[1], 1.0)) << "A" << j;
        EXPECT_EQ(w[2] + " " + w[3], "+/- undefined");
    }
    const auto fitted = xy_rows(read_file(at("three.txt_estim")));
    ASSERT_EQ(fitted.size(), 3u);
    for (const auto &p : fitted)
        EXPECT_NEAR(p.second, 1 + p.first + p.first * p.first, 1e-6);
}

// Stopped while it writes the fitted curve (frozen once the file is partly
// written, then the signal: SIGTERM, Ctrl-C, a closed pipe), morrit leaves
// the earlier file byte for byte and nothing of its own beside it.
TEST_F(Morrit, StopWhileWritingLeavesTheEarlierFile)
{
    put("big.txt", many_points(1000000));
    const std::string earlier = "0.000000\t1.000000\n";
    for (const int sig : {SIGTERM, SIGINT, SIGPIPE}) {
        SCOPED_TRACE(strsignal(sig));
        put("big.txt_estim", earlier);
        const StoppedRun r = run_stopped_at_write(MORRIT_EXE, {"big.txt", "1"}, dir.path(), "",
                                                  "big.txt_estim", 1, sig);
        if (!r.traced)
            GTEST_SKIP() << "tracing is not allowed here";
        ASSERT_TRUE(r.reached) << r.out;
        EXPECT_TRUE(WIFSIGNALED(r.wstatus) && WTERMSIG(r.wstatus) == sig) << r.wstatus;
        const std::string now = read_file(at("big.txt_estim"));
        EXPECT_TRUE(now == earlier) << now.size() << " bytes";
        EXPECT_EQ(hidden_entries(dir.path()), std::vector<std::string>());
    }
}

} // namespace
