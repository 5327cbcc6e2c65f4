/*
 * Tests QLN_CoefFourier end to end. Each test points QLN_LOG somewhere through LogDir, captures
 * what the function prints, and checks the printed lines, the table and the rewritten trace. The
 * signals are exact harmonics of f0 over one whole period, so the fitted coefficients can be
 * compared with known amplitudes. Failures are driven by bad arguments, a missing directory, a
 * planted link, and a file-size limit in a forked child.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "captured_output.h"
#include "fourier_series.h"
#include "signal_checks.h"
#include "test_temp_dir.h"

namespace {


// Sets QLN_LOG for the scope of a test and restores the previous value.
class LogDir {
public:
    // The old value is saved before any change. A null dir unsets the variable, while an empty
    // string sets it empty.
    explicit LogDir(const char *dir)
    {
        const char *old = getenv("QLN_LOG");
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        if (dir != nullptr)
            setenv("QLN_LOG", dir, 1);
        else
            unsetenv("QLN_LOG");
    }
    ~LogDir()
    {
        if (had_)
            setenv("QLN_LOG", old_.c_str(), 1);
        else
            unsetenv("QLN_LOG");
    }

private:
    // had_ keeps an unset variable apart from an empty one, so the destructor restores exactly the
    // earlier state.
    bool had_;
    std::string old_;
};

const int kStart = 3, kL = 64;
// kF0 = 1 / (64 * 0.5) = 0.03125, the inverse of the range's duration, so every harmonic completes
// whole periods over the range.
const double kDt = 0.5, kF0 = 1.0 / (kL * kDt);

// 2 + 3 cos(w t) + 4 sin(2 w t) - 1.5 cos(3 w t) + extra·sin(5 w t), one
// whole period of the fundamental over the range.
std::vector<float> harmonics(double extra)
{
    // Samples outside the range hold 5, so a test can see that nothing outside [kStart, kStart +
    // kL) is touched.
    std::vector<float> x(kStart + kL + 2, 5.0f);
    for (int k = 0; k < kL; k++) {
        const double w = 2 * M_PI * kF0, t = k * kDt;
        x[kStart + k] = static_cast<float>(2 + 3 * std::cos(w * t) + 4 * std::sin(2 * w * t) -
                                           1.5 * std::cos(3 * w * t) + extra * std::sin(5 * w * t));
    }
    return x;
}

TEST(FourierSeries, FitsKnownHarmonicsAndWritesTheTable)
{
    TempDir dir;
    LogDir env(dir.path().c_str());
    const std::string path = dir.path() + "/QLN_Fourier_Coef.txt";
    // Four coefficients cover harmonics 0 to 3, exactly those in harmonics(0.0), so mode 0 must
    // give the trace back within 1e-5.
    std::vector<float> x = harmonics(0.0), orig = x;
    int ok = 0;
    const std::string out = captured([&] {
        ok = QLN_CoefFourier(0, kStart, kStart + kL, 4, static_cast<int>(x.size()), kDt, kF0, x.data());
    });
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(out, " dF0: 0.031250 1/T:0.031250\n 4 coeffs computed on 64 points\n"
                   " coeff of Fourier series and spectrum are written in " +
                       path +
                       " \n The signal is plotted with 4 coefficients \n \t          Coefficients of "
                       "Fourier series and spectrum are written in:  " +
                       path + "\n");
    for (size_t i = 0; i < x.size(); i++)
        EXPECT_NEAR(x[i], orig[i], 1e-5) << i;

    const std::string table = read_file(path);
    const std::string header = "Freq_Hz\tA\tB\tsqrt(A*A+B*B)\n";
    ASSERT_EQ(table.compare(0, header.size(), header), 0);
    // Each expected row is frequency, A, B and magnitude. For example, the sine at 2 f0 has
    // magnitude sqrt(0 + 16) = 4.
    const double expect[3][4] = {{kF0, 3, 0, 3}, {2 * kF0, 0, 4, 4}, {3 * kF0, -1.5, 0, 1.5}};
    const char *p = table.c_str() + header.size();
    for (const auto &row : expect) {
        double v[4];
        int used = 0;
        // %n records how many characters the row used, so p can step to the next row.
        ASSERT_EQ(sscanf(p, "%lf\t%lf\t%lf\t%lf\n%n", &v[0], &v[1], &v[2], &v[3], &used), 4);
        for (int j = 0; j < 4; j++)
            EXPECT_NEAR(v[j], row[j], 1e-6) << j;
        p += used;
    }
    // Only ncoef - 1 = 3 rows follow the header, so the text ends here.
    EXPECT_EQ(*p, '\0');
}

// Mode 1 leaves the residual: the harmonic above the fitted ones.
TEST(FourierSeries, ResidualKeepsWhatTheSeriesLacks)
{
    TempDir dir;
    LogDir env(dir.path().c_str());
    std::vector<float> x = harmonics(0.8);
    captured([&] { QLN_CoefFourier(1, kStart, kStart + kL, 4, static_cast<int>(x.size()), kDt, kF0, x.data()); });
    // Harmonic 5 lies above the fitted 0 to 3 and is orthogonal to them over a whole period, so
    // the residual is that sine alone.
    for (int k = 0; k < kL; k++)
        EXPECT_NEAR(x[kStart + k], 0.8 * std::sin(2 * M_PI * 5 * kF0 * k * kDt), 1e-5) << k;
    EXPECT_EQ(x[kStart - 1], 5.0f);
    EXPECT_EQ(x[kStart + kL], 5.0f);
}

// One coefficient: the mean, and a table of its header line only, here in
// the current directory since QLN_LOG is unset (or empty, which would name
// the root). A link planted at the table's name is not written through.
TEST(FourierSeries, OneCoefficientIsTheMean)
{
    // One pass runs with QLN_LOG unset and one with it empty. Both must put the table in the
    // current directory, so each pass changes into its own temporary directory.
    for (const char *log : {static_cast<const char *>(nullptr), ""}) {
        TempDir dir;
        LogDir env(log);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        std::vector<float> x = {1, 2, 6, 7};
        const std::string out =
            captured([&] { EXPECT_EQ(QLN_CoefFourier(0, 0, 4, 1, 4, 1.0, 0.25, x.data()), 1); });
        const std::string table = read_file("QLN_Fourier_Coef.txt");
        ASSERT_TRUE(write_file("victim.txt", "keep\n"));
        ASSERT_EQ(rename("QLN_Fourier_Coef.txt", "old.txt"), 0);
        // The table's name now links to victim.txt. The second call must refuse to write through
        // it and leave victim.txt as it was.
        ASSERT_EQ(symlink("victim.txt", "QLN_Fourier_Coef.txt"), 0);
        const std::string linked =
            captured([&] { EXPECT_EQ(QLN_CoefFourier(0, 0, 4, 1, 4, 1.0, 0.25, x.data()), 1); });
        const std::string victim = read_file("victim.txt");
        ASSERT_EQ(chdir(cwd), 0);
        EXPECT_EQ(table, "Freq_Hz\tA\tB\tsqrt(A*A+B*B)\n");
        EXPECT_NE(out.find("written in QLN_Fourier_Coef.txt \n"), std::string::npos);
        for (float v : x)
            EXPECT_EQ(v, 4.0f);
        EXPECT_NE(linked.find(" pb to write the coefficient table QLN_Fourier_Coef.txt: "
                              "Too many levels of symbolic links\n"),
                  std::string::npos);
        EXPECT_EQ(victim, "keep\n");
    }
}

TEST(FourierSeries, RefusesBadArgumentsAndLeavesTheTrace)
{
    // Each case breaks one precondition: ncoef zero or negative, an empty or reversed range, npts
    // below end, or a negative start.
    const struct {
        int start, end, ncoef, npts;
        const char *msg;
    } cases[] = {
        {0, 8, 0, 8, " pb in QLN_CoefFourier: ncoef 0, range [0, 8), npts 8\n"},
        {0, 8, -2, 8, " pb in QLN_CoefFourier: ncoef -2, range [0, 8), npts 8\n"},
        {4, 4, 3, 8, " pb in QLN_CoefFourier: ncoef 3, range [4, 4), npts 8\n"},
        {5, 2, 3, 8, " pb in QLN_CoefFourier: ncoef 3, range [5, 2), npts 8\n"},
        {0, 8, 3, 7, " pb in QLN_CoefFourier: ncoef 3, range [0, 8), npts 7\n"},
        {-1, 6, 3, 8, " pb in QLN_CoefFourier: ncoef 3, range [-1, 6), npts 8\n"},
    };
    for (const auto &c : cases) {
        std::vector<float> x = {1, 2, 3, 4, 5, 6, 7, 8}, orig = x;
        int ok = 1;
        EXPECT_EQ(captured([&] { ok = QLN_CoefFourier(0, c.start, c.end, c.ncoef, c.npts, 1.0, 0.125, x.data()); }),
                  c.msg);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(x, orig);
    }
}

// A table that cannot be written is said so; the series still replaces x.
TEST(FourierSeries, UnwritableTableIsReported)
{
    TempDir dir;
    const std::string missing = dir.path() + "/no_such_dir";
    // The named directory does not exist, so opening the table fails with ENOENT while the fit
    // still runs.
    LogDir env(missing.c_str());
    std::vector<float> x = {1, 2, 6, 7};
    int ok = 0;
    const std::string out = captured([&] { ok = QLN_CoefFourier(0, 0, 4, 1, 4, 1.0, 0.25, x.data()); });
    EXPECT_EQ(ok, 1);
    const std::string path = missing + "/QLN_Fourier_Coef.txt";
    EXPECT_EQ(out, " dF0: 0.250000 1/T:0.250000\n pb to write the coefficient table " + path +
                       ": No such file or directory\n The signal is plotted with 1 coefficients \n \t          Coefficients of Fourier "
                       "series and spectrum could not be written in:  " +
                       path + "\n");
    for (float v : x)
        EXPECT_EQ(v, 4.0f);
}

// A table whose write fails (a file-size limit) is said once, with the
// system's reason, never followed by a second line with another.
TEST(FourierSeries, AFailedWriteIsSaidOnceWithItsReason)
{
    TempDir dir;
    LogDir env(dir.path().c_str());
    // Standard output through a pipe, which the limit does not touch.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (dup2(fds[1], STDOUT_FILENO) < 0)
            _exit(2);
        // With SIGXFSZ ignored, going over the limit makes the write fail with EFBIG instead of
        // killing the child.
        signal(SIGXFSZ, SIG_IGN);
        // Forty coefficients write the header plus 39 rows, far more than 64 bytes, so the table
        // cannot be written whole.
        const struct rlimit limit = {64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<float> x(256, 1.0f);
        for (size_t i = 0; i < x.size(); i++)
            x[i] = static_cast<float>(std::sin(0.1 * static_cast<double>(i)));
        QLN_CoefFourier(0, 0, 256, 40, 256, 1.0, 1.0 / 256, x.data());
        fflush(stdout);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string path = dir.file("QLN_Fourier_Coef.txt");
    EXPECT_NE(out.find(" pb to write " + path + ": File too large\n"), std::string::npos) << out;
    // A search starting just after the first match must find nothing, so exactly one failure line
    // is printed.
    EXPECT_EQ(out.find("pb to write", out.find("pb to write") + 1), std::string::npos) << out;
    // The partly written table must not be left at its name.
    EXPECT_FALSE(file_exists(path));
}

} // namespace
