#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "captured_output.h"
#include "matrice.h"
#include "matrix_checks.h"

namespace {

// Heap copy of v, so that the sanitizer sees a read past its end.
scratch_vect heap(const std::vector<double> &v)
{
    scratch_vect p(alloc_vect(int(v.size())));
    for (size_t i = 0; i < v.size(); i++)
        p.get()[i] = v[i];
    return p;
}

TEST(Splines, StraightLineIsReproduced)
{
    // Regular abscissae for the clamped spline, irregular for the natural one;
    // the grids run past the last point.
    const std::vector<double> xr = {0, 1, 2, 3, 4}, xi = {-1, -0.2, 0.7, 1.1, 3, 4.5};
    auto line = [](double t) { return 2.0 * t + 1.0; };
    std::vector<double> yr, yi;
    for (double t : xr)
        yr.push_back(line(t));
    for (double t : xi)
        yi.push_back(line(t));

    scratch_vect x = heap(xr), y = heap(yr), y2(alloc_vect(5));
    // curdonol's end slopes: the chords of the first and last intervals.
    QLN_spline_deriv_2nd_Order(4, x.get(), y.get(), 2.0, 2.0, y2.get());
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(y2.get()[i], 0.0);
    const int nout = 11;
    std::vector<double> xo(nout), yo(nout);
    QLN_curdonol(0, 4, nout, 0.5, x.get(), y.get(), xo.data(), yo.data());
    for (int k = 0; k < nout; k++) {
        EXPECT_EQ(xo[k], 0.5 * k);
        EXPECT_NEAR(yo[k], line(xo[k]), 1e-14);
    }

    scratch_vect u = heap(xi), v = heap(yi);
    const int mout = 13;
    std::vector<double> uo(mout), vo(mout);
    EXPECT_EQ(QLN_over_samp_non_regular(6, mout, 0.5, u.get(), v.get(), uo.data(), vo.data()), 1);
    EXPECT_EQ(uo[0], -1.0);
    EXPECT_EQ(vo[0], -1.0);
    for (int k = 0; k < mout; k++)
        EXPECT_NEAR(vo[k], line(uo[k]), 1e-13);
}

TEST(Splines, CubicWithExactEndSlopesIsReproduced)
{
    auto f = [](double t) { return 1.0 - 0.5 * t + 0.75 * t * t - 0.2 * t * t * t; };
    auto fp = [](double t) { return -0.5 + 1.5 * t - 0.6 * t * t; };
    auto fpp = [](double t) { return 1.5 - 1.2 * t; };
    const std::vector<double> xs = {-2, -1.3, 0, 0.4, 1.9, 2.5, 4};
    std::vector<double> ys;
    for (double t : xs)
        ys.push_back(f(t));
    const int last = int(xs.size()) - 1;
    scratch_vect x = heap(xs), y = heap(ys), y2(alloc_vect(last + 1));
    QLN_spline_deriv_2nd_Order(last, x.get(), y.get(), fp(xs[0]), fp(xs[last]), y2.get());
    for (int i = 0; i <= last; i++) {
        EXPECT_NEAR(y2.get()[i], fpp(xs[i]), 1e-12) << i;
        // At an abscissa the spline returns that point's y.
        EXPECT_EQ(QLN_spline_base(last, x.get(), y.get(), y2.get(), xs[i]), ys[i]);
    }
    for (double t = -2.5; t <= 4.5; t += 0.125)
        EXPECT_NEAR(QLN_spline_base(last, x.get(), y.get(), y2.get(), t), f(t), 1e-12) << t;
}

TEST(Splines, HugeEndSlopeMakesThatEndNatural)
{
    struct Case {
        double yp1, ypn;
        bool natural_start, natural_end;
    } cases[] = {
        {2e16, 0.0, true, false},
        {-2e16, 0.0, false, false},
        {0.0, 2e16, false, true},
        {0.0, -2e16, false, false},
    };
    scratch_vect x = heap({0, 1, 2, 3}), y = heap({0, 1, 0, 1});
    for (const Case &c : cases) {
        double y2[4];
        QLN_spline_deriv_2nd_Order(3, x.get(), y.get(), c.yp1, c.ypn, y2);
        EXPECT_EQ(y2[0] == 0.0, c.natural_start) << c.yp1;
        EXPECT_EQ(y2[3] == 0.0, c.natural_end) << c.ypn;
    }
}

// Natural spline through the points by the second-derivative form.
double natural_reference(const std::vector<double> &xs, const std::vector<double> &ys, double t)
{
    const int last = int(xs.size()) - 1;
    std::vector<double> x = xs, y = ys, y2(xs.size());
    QLN_spline_deriv_2nd_Order(last, x.data(), y.data(), 2e16, 2e16, y2.data());
    return QLN_spline_base(last, x.data(), y.data(), y2.data(), t);
}

TEST(Splines, NaturalSplineOfIrregularPoints)
{
    // Three points: one unknown c1 = 3 (s1 - s0) / (2 (h0 + h1)); on the
    // first interval S(t) = y0 + b0 u + d0 u^3 with b0 = s0 - h0 c1 / 3 and
    // d0 = c1 / (3 h0).
    {
        scratch_vect x = heap({0, 1, 3}), y = heap({1, 3, 2});
        const double s0 = 2, s1 = -0.5, h0 = 1, h1 = 2;
        const double c1 = 3 * (s1 - s0) / (2 * (h0 + h1));
        const double b0 = s0 - h0 * c1 / 3, d0 = c1 / (3 * h0);
        double xo[3], yo[3];
        EXPECT_EQ(QLN_over_samp_non_regular(3, 3, 0.25, x.get(), y.get(), xo, yo), 1);
        for (int k = 0; k < 3; k++) {
            const double u = 0.25 * k;
            EXPECT_NEAR(yo[k], 1 + b0 * u + d0 * u * u * u, 1e-15);
        }
    }
    // Fewer and more than twenty points, against the second-derivative form;
    // the grid runs past the last point.
    for (int n : {5, 25}) {
        std::vector<double> xs, ys;
        for (int i = 0; i < n; i++) {
            xs.push_back(i + 0.3 * sin(3.0 * i));
            ys.push_back(cos(0.7 * xs.back()));
        }
        scratch_vect x = heap(xs), y = heap(ys);
        const int nout = int((xs.back() - xs[0]) / 0.1) + 10;
        std::vector<double> xo(nout), yo(nout);
        EXPECT_EQ(QLN_over_samp_non_regular(n, nout, 0.1, x.get(), y.get(), xo.data(), yo.data()), 1);
        for (int k = 0; k < nout; k++)
            EXPECT_NEAR(yo[k], natural_reference(xs, ys, xo[k]), 1e-12) << n << " " << k;
    }
}

TEST(Splines, TooFewPoints)
{
    // Two points: nothing computed, nothing written.
    scratch_vect x = heap({0, 1}), y = heap({5, 6});
    double xo[2] = {-9, -9}, yo[2] = {-9, -9};
    EXPECT_EQ(QLN_over_samp_non_regular(2, 2, 0.5, x.get(), y.get(), xo, yo), -1);
    EXPECT_EQ(xo[0], -9.0);
    EXPECT_EQ(yo[1], -9.0);

    // One point for the clamped spline: the constant, x[1] never read.
    scratch_vect x1 = heap({2.0}), y1 = heap({7.5});
    double uo[3], vo[3];
    QLN_curdonol(0, 0, 3, 0.5, x1.get(), y1.get(), uo, vo);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(uo[k], 2.0 + 0.5 * k);
        EXPECT_EQ(vo[k], 7.5);
    }
}

TEST(Splines, EqualAbscissaeWaitForOneCharacter)
{
    char path[] = "/tmp/qln_splines_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "ab", 2), 2);
    close(fd);
    ASSERT_NE(freopen(path, "r", stdin), nullptr);
    double x[3] = {0, 1, 1}, y[3] = {1, 2, 3}, y2[3] = {0, 0, 0};
    double r = 1.0;
    EXPECT_EQ(captured([&] { r = QLN_spline_base(2, x, y, y2, 1.5); }), "curdonol: big problem \n");
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(getchar(), 'b'); // exactly one character was read
    unlink(path);
    // At end of input the wait returns at once.
    ASSERT_NE(freopen("/dev/null", "r", stdin), nullptr);
    r = 1.0;
    EXPECT_EQ(captured([&] { r = QLN_spline_base(2, x, y, y2, 1.5); }), "curdonol: big problem \n");
    EXPECT_EQ(r, 0.0);
}

TEST(Splines, Horner4)
{
    EXPECT_EQ(Horner_4(1, 2, 3, 4, 0), 1.0);
    EXPECT_EQ(Horner_4(1, 2, 3, 4, 2), 1 + 4 + 12 + 32);
}

} // namespace
