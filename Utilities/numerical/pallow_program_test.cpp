// pallow run as a subprocess: every method finds the line through exact
// points, and data too poor for a line are refused before any solver.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "piped_program.h"
#include "numerical_test_util.h"
#include "printed_digits.h"

namespace {

using Pallow = ToolRun;

// The numbers scanned with format from the first line that starts with its
// text up to the first conversion.
std::vector<double> scanned(const std::string &out, const char *format, int count)
{
    const std::string head = std::string(format).substr(0, std::string(format).find('%'));
    const size_t at = out.find("\n" + head);
    std::vector<double> v(4, 0.0);
    if (at == std::string::npos ||
        sscanf(out.c_str() + at + 1, format, &v[0], &v[1], &v[2], &v[3]) != count)
        return {};
    v.resize(static_cast<size_t>(count));
    return v;
}

TEST_F(Pallow, EveryMethodFindsTheLine)
{
    // Eight irregular points of y = 2x + 1.
    put("line.txt", "-3.5 -6\n-1 -1\n0.25 1.5\n0.5 2\n2 5\n3.75 8.5\n7 15\n10.5 22\n");
    const RunResult r = run(PALLOW_EXE, {"line.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(scanned(r.out, "linear regression:  Y = %lf X (+/- %lf) +  %lf (+/- %lf)", 4),
              (std::vector<double>{2, 0, 1, 0}));
    // Eigen_Solve: slope and intercept with their standard errors.
    EXPECT_EQ(scanned(r.out, " solution Eigen_Solve \n%lf +/- %lf\n%lf +/- %lf", 4),
              (std::vector<double>{2, 0, 1, 0}));
    // The order-1 polynomial: A0 is the intercept, A1 the slope.
    EXPECT_EQ(scanned(r.out, "A0: %lf +/- %*g\nA1: %lf", 2), (std::vector<double>{1, 2}));
    for (const char *label : {" solution SVD4_Solve ", " solution QR_Golub"})
        EXPECT_EQ(numbers_after(r.out, label), (std::vector<double>{2, 1})) << label;
    EXPECT_TRUE(ends_with(r.out, " fin\n"));
}

TEST_F(Pallow, EveryMethodFitsTheSameLineToScatteredPoints)
{
    // Eigen_Solve leaves its standard errors in the ordinates: the later
    // fits must start from the file's again.
    const double x[8] = {-3.5, -1, 0.25, 0.5, 2, 3.75, 7, 10.5};
    const double noise[8] = {0.3, -0.2, 0.1, -0.4, 0.25, 0.0, -0.15, 0.35};
    std::string text;
    double sx = 0, sy = 0;
    for (int i = 0; i < 8; i++) {
        text += std::to_string(x[i]) + " " + std::to_string(2 * x[i] + 1 + noise[i]) + "\n";
        sx += x[i];
        sy += 2 * x[i] + 1 + noise[i];
    }
    double sxy = 0, sxx = 0;
    for (int i = 0; i < 8; i++) {
        sxy += (x[i] - sx / 8) * (2 * x[i] + 1 + noise[i] - sy / 8);
        sxx += (x[i] - sx / 8) * (x[i] - sx / 8);
    }
    const double slope = sxy / sxx, intercept = sy / 8 - slope * sx / 8;
    put("scatter.txt", text);
    const RunResult r = run(PALLOW_EXE, {"scatter.txt"});
    EXPECT_EQ(r.status, 0);
    const std::vector<std::vector<double>> fits = {
        scanned(r.out, "linear regression:  Y = %lf X (+/- %*f) +  %lf", 2),
        scanned(r.out, " solution Eigen_Solve \n%lf +/- %*f\n%lf", 2),
        scanned(r.out, "A0: %*g +/- %*g\nA1: %lf", 1),
        numbers_after(r.out, " solution SVD4_Solve "),
        numbers_after(r.out, " solution QR_Golub"),
    };
    for (size_t k = 0; k < fits.size(); k++) {
        SCOPED_TRACE(k);
        ASSERT_GE(fits[k].size(), 1u);
        EXPECT_NEAR(fits[k][0], slope, 1e-5);
        if (fits[k].size() > 1) {
            EXPECT_NEAR(fits[k][1], intercept, 1e-5);
        }
    }
}

// X in epoch seconds: 1000 points X = 1308132750 + k, Y = (2 k + (7919 k
// mod 601) - 300) / 1000, a slope of 2e-3 with a scatter of 0.17. Every
// method works in X shifted by its mean and divided by its spread, and
// prints the least-squares line in X to its last digit: slope, intercept,
// their standard errors (the intercept's through the covariance) and the
// residual error, exact from fractions (lib/matrice/fit_references.py).
// Their own rounding is below 1e-14 of each figure. Formed around zero, the
// regression sums put the intercept 890 away and Eigen_Solve 2200.
TEST_F(Pallow, LeastSquaresLineOnEpochSeconds)
{
    const double slope = 0.0019946004746004744, slope_err = 1.9040496079670419e-05;
    const double icpt = -2609202.1994893611, icpt_err = 24907.506008791883;
    const double sigma = 0.17381506657447104;
    std::string text;
    for (int k = 0; k < 1000; k++) {
        const int v = 2 * k + (7919 * k) % 601 - 300;
        char line[64];
        snprintf(line, sizeof line, "%d %s%d.%03d\n", 1308132750 + k, v < 0 ? "-" : "",
                 std::abs(v) / 1000, std::abs(v) % 1000);
        text += line;
    }
    put("epoch.txt", text);
    const RunResult r = run(PALLOW_EXE, {"epoch.txt"});
    ASSERT_EQ(r.status, 0) << r.out;
    const double slack = 1e-14;
    // The regression sums: the line and the residual error.
    auto w = words_of(line_after(r.out, "linear regression:  Y", 0));
    ASSERT_EQ(w.size(), 12u) << r.out;
    // "linear regression:  Y = a X (+/- ea) +  b (+/- eb)"
    EXPECT_TRUE(printed_as(w[4], slope, slack));
    EXPECT_TRUE(printed_as(w[7].substr(0, w[7].size() - 1), slope_err, slack));
    EXPECT_TRUE(printed_as(w[9], icpt, slack));
    EXPECT_TRUE(printed_as(w[11].substr(0, w[11].size() - 1), icpt_err, slack));
    EXPECT_TRUE(printed_as(words_of(line_after(r.out, "Residual error on linear", 0)).at(6), sigma,
                           slack));
    // Eigen_Solve: slope and intercept with their errors.
    const auto slope_line = words_of(line_after(r.out, " solution Eigen_Solve ", 1));
    const auto icpt_line = words_of(line_after(r.out, " solution Eigen_Solve ", 2));
    ASSERT_EQ(slope_line.size(), 3u);
    ASSERT_EQ(icpt_line.size(), 3u);
    EXPECT_TRUE(printed_as(slope_line[0], slope, slack));
    EXPECT_TRUE(printed_as(slope_line[2], slope_err, slack));
    EXPECT_TRUE(printed_as(icpt_line[0], icpt, slack));
    EXPECT_TRUE(printed_as(icpt_line[2], icpt_err, slack));
    // The order-1 polynomial, then the singular values and Householder.
    w = words_of(line_after(r.out, "Polynomial coefficients:", 1));
    ASSERT_EQ(w.size(), 4u);
    EXPECT_TRUE(printed_as(w[1], icpt, slack));
    EXPECT_TRUE(printed_as(w[3], icpt_err, slack));
    w = words_of(line_after(r.out, "Polynomial coefficients:", 2));
    ASSERT_EQ(w.size(), 4u);
    EXPECT_TRUE(printed_as(w[1], slope, slack));
    EXPECT_TRUE(printed_as(w[3], slope_err, slack));
    for (const char *label : {" solution SVD4_Solve ", " solution QR_Golub"}) {
        w = words_of(line_after(r.out, label, 1));
        ASSERT_EQ(w.size(), 2u) << label;
        EXPECT_TRUE(printed_as(w[0], slope, slack)) << label;
        EXPECT_TRUE(printed_as(w[1], icpt, slack)) << label;
    }
}

TEST_F(Pallow, LaterFitsUseThePointsReadFirst)
{
    // The file is read once: rewritten while pallow waits after its first
    // solver, it changes nothing in the later fits.
    put("line.txt", "-3.5 -6\n-1 -1\n0.25 1.5\n0.5 2\n2 5\n3.75 8.5\n7 15\n10.5 22\n");
    int in[2], out = -1;
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    const pid_t pid = start_program(PALLOW_EXE, {"line.txt"}, dir.path(), in[0], &out);
    close(in[0]);
    ASSERT_GT(pid, 0);
    std::string text;
    // The first pause follows the first empty line.
    const bool paused = read_until(out, text, "\n\n");
    put("line.txt", "0 0\n1 5\n");
    close(in[1]);
    read_until(out, text, " fin\n");
    int wstatus = 0;
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    close(out);
    EXPECT_TRUE(paused) << text;
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << text;
    EXPECT_EQ(scanned(text, "A0: %lf +/- %*g\nA1: %lf", 2), (std::vector<double>{1, 2}));
    for (const char *label : {" solution SVD4_Solve ", " solution QR_Golub"})
        EXPECT_EQ(numbers_after(text, label), (std::vector<double>{2, 1})) << label;
}

TEST_F(Pallow, Refusals)
{
    put("header.txt", "x y\n0 1\n1 3\n2 5\n");
    put("two.txt", "0 1\n1 3\n");
    put("same_x.txt", "2 1\n2 3\n2 5\n2 7\n");
    // A slope beyond the largest double.
    put("steep.txt", "0 0\n1e-300 1e10\n2e-300 2e10\n3e-300 3e10\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string last_line;
    } cases[] = {
        {{}, 0, "narg: 1, usage: pallow FILE_to_read \n"},
        {{"missing.txt"}, 255, " pb to open missing.txt: No such file or directory\n"},
        {{"header.txt"}, 255, " 0 points in header.txt: at least 3 are needed for a straight line\n"},
        // Two points leave no degree of freedom for the residual error.
        {{"two.txt"}, 255, " 2 points in two.txt: at least 3 are needed for a straight line\n"},
        {{"same_x.txt"}, 255, " every X of same_x.txt is the same: no straight line can be fitted\n"},
        {{"steep.txt"}, 255, "linear_reg: the fit is not finite\n pb: the linear regression is not finite\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no argument" : c.args[0]);
        const RunResult r = run(PALLOW_EXE, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(ends_with(r.out, c.last_line)) << r.out;
        EXPECT_EQ(r.out.find("linear regression:  Y"), std::string::npos);
        EXPECT_EQ(r.out.find("nan"), std::string::npos);
    }
}

} // namespace
