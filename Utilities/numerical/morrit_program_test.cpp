// morrit run as a subprocess: the fitted curve written beside the input,
// and the arguments and data it refuses, writing nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "numerical_test_util.h"
#include "stopped_run.h"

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

TEST_F(Morrit, Refusals)
{
    put("two.txt", "0 1\n1 3\n");
    put("two_x.txt", "1 0\n1 1\n2 4\n2 5\n2 6\n");
    put("tiny.txt", "0 1\n1e-300 3\n2e-300 5\n3e-300 7\n");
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
        // Abscissae whose squares underflow: the normal equations are singular.
        {{"tiny.txt", "1"}, 255,
         "smoothing_poly: a coefficient is not finite\n"
         " pb: the polynomial fit of tiny.txt is not finite: nothing written\n"},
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
