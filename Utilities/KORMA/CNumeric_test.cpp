/*
 * Checks CNumeric's in-place helpers on small vectors with known answers. The tests confirm that
 * only [start, end) changes, that exact lines and polynomials are removed or reproduced, and that
 * the line-fit errors match the two-pass textbook forms. Empty, one- and two-point ranges and
 * refused polynomial fits must leave defined results. The smooth_poly and remove_poly_trend calls
 * are wrapped in captured() because they print a progress line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "captured_output.h"
#include "CNumeric.h"
#include "signal_checks.h"

namespace {


TEST(CNumeric, ScaleAndMeanTouchOnlyTheRange)
{
    CNumeric N;
    std::vector<double> v = {1, 2, 3, 4, 5};
    // Over [1, 3) only: 2 × 5e5 = 1e6 and 3 × 5e5 = 1.5e6; indices 0, 3 and 4 stay.
    N.scale_values(1, 3, 1e6 / 2.0, v.data());
    EXPECT_EQ(v, (std::vector<double>{1, 1e6, 1.5e6, 4, 5}));
    std::vector<double> w = {1, 2, 3, 5, 9};
    // The mean of 3 and 5 is 4, leaving -1 and 1.
    N.remove_mean(2, 4, w.data());
    EXPECT_EQ(w, (std::vector<double>{1, 2, -1, 1, 9}));
    N.remove_mean(3, 3, w.data());
    EXPECT_EQ(w, (std::vector<double>{1, 2, -1, 1, 9}));
}

TEST(CNumeric, RemoveLinearTrend)
{
    CNumeric N;
    // A line in the absolute index leaves zeros; the guard values stay.
    std::vector<double> v(17, 7.0);
    // 2i on indices 10 to 14 is a line, so removing it leaves zeros, while the 7.0 guards outside
    // stay.
    for (int i = 10; i < 15; i++)
        v[i] = 2.0 * i;
    N.remove_linear_trend(10, 15, v.data());
    for (int i = 10; i < 15; i++)
        EXPECT_NEAR(v[i], 0.0, 1e-12) << i;
    EXPECT_EQ(v[9], 7.0);
    EXPECT_EQ(v[15], 7.0);

    std::vector<double> ones(5, 1.0);
    N.remove_linear_trend(0, 5, ones.data());
    for (double x : ones)
        EXPECT_NEAR(x, 0.0, 1e-15);

    // Line plus a symmetric wiggle: the wiggle alone is left.
    std::vector<double> w = {3 + 1, 5 - 2, 7 + 2, 9 - 1};
    N.remove_linear_trend(0, 4, w.data());
    // The wiggle {1, -2, 2, -1} has its own line, slope -0.2 and intercept 0.3, so 1 - 0.3 = 0.7,
    // -2 - 0.1 = -2.1, 2 + 0.1 = 2.1 and -1 + 0.3 = -0.7.
    const double want[] = {0.7, -2.1, 2.1, -0.7};
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(w[i], want[i], 1e-12) << i;

    // One sample becomes 0 (no division by zero); an empty range stays.
    std::vector<double> one = {4.0, 5.0};
    N.remove_linear_trend(1, 2, one.data());
    EXPECT_EQ(one, (std::vector<double>{4.0, 0.0}));
    N.remove_linear_trend(1, 1, one.data());
    EXPECT_EQ(one, (std::vector<double>{4.0, 0.0}));
}

struct LineFit {
    double a, b, ea, eb;
};

LineFit fit(int start, int end, const std::vector<double> &x, const std::vector<double> &y)
{
    CNumeric N;
    // Starting at -1 proves that each output, zeros included, is written by fit_line.
    LineFit r{-1, -1, -1, -1};
    N.fit_line(start, end, &r.a, &r.b, &r.ea, &r.eb, x.data(), y.data());
    return r;
}

TEST(CNumeric, FitLineOnExactLines)
{
    // Four points exactly on y = 2x + 1 leave a residual sum of 0, so both errors are 0.
    LineFit r = fit(0, 4, {0, 1, 2, 3}, {1, 3, 5, 7});
    EXPECT_EQ(r.a, 2.0);
    EXPECT_EQ(r.b, 1.0);
    EXPECT_EQ(r.ea, 0.0);
    EXPECT_EQ(r.eb, 0.0);

    // A long exact line whose residual sum rounds below zero stays finite.
    std::vector<double> x, y;
    for (int i = 0; i < 40; i++) {
        x.push_back(0.001 * (i + 1));
        y.push_back(7.3 - 0.37 * x.back());
    }
    r = fit(0, 40, x, y);
    EXPECT_NEAR(r.a, -0.37, 1e-9);
    EXPECT_NEAR(r.b, 7.3, 1e-12);
    EXPECT_TRUE(std::isfinite(r.ea) && r.ea >= 0.0);
    EXPECT_TRUE(std::isfinite(r.eb) && r.eb >= 0.0);
    EXPECT_LT(r.ea, 1e-5);
}

// Slope, intercept and errors against the textbook two-pass forms.
TEST(CNumeric, FitLineErrorsAgainstResiduals)
{
    const std::vector<double> x = {0.5, 1.0, 2.0, 2.5, 4.0, 5.5, 7.0};
    const std::vector<double> y = {1.1, 1.9, 4.2, 4.8, 8.3, 10.9, 14.2};
    const double n = 7;
    double mx = 0, my = 0;
    for (int i = 0; i < 7; i++) {
        mx += x[i] / n;
        my += y[i] / n;
    }
    double sxx = 0, sxy = 0, sx2 = 0;
    for (int i = 0; i < 7; i++) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
        sx2 += x[i] * x[i];
    }
    const double a = sxy / sxx, b = my - a * mx;
    double rss = 0;
    for (int i = 0; i < 7; i++)
        rss += (y[i] - a * x[i] - b) * (y[i] - a * x[i] - b);
    const double s = std::sqrt(rss / (n - 2));
    const LineFit r = fit(0, 7, x, y);
    EXPECT_NEAR(r.a, a, 1e-12);
    EXPECT_NEAR(r.b, b, 1e-12);
    EXPECT_NEAR(r.ea, s / std::sqrt(sxx), 1e-9);
    // The intercept error is written here as s·sqrt(Σx²/(n·sxx)).
    EXPECT_NEAR(r.eb, s * std::sqrt(sx2 / (n * sxx)), 1e-9);
}

TEST(CNumeric, FitLineOnFewPoints)
{
    // Over [1, 3) the points (1, 2) and (3, 8) give slope 3 and intercept -1; over [1, 2) the flat
    // line goes through y = 2.
    const std::vector<double> x = {9, 1, 3, 9}, y = {9, 2, 8, 9};
    const struct {
        int start, end;
        LineFit want;
    } cases[] = {
        {2, 2, {0, 0, 0, 0}},      // empty: four zeros
        {1, 2, {0, 2, 0, 0}},      // one point: flat line through it
        {1, 3, {3, -1, 0, 0}},     // two points: the line, no errors
    };
    for (const auto &c : cases) {
        const LineFit r = fit(c.start, c.end, x, y);
        EXPECT_EQ(r.a, c.want.a) << c.start << " " << c.end;
        EXPECT_EQ(r.b, c.want.b) << c.start << " " << c.end;
        EXPECT_EQ(r.ea, 0.0);
        EXPECT_EQ(r.eb, 0.0);
    }
}

TEST(CNumeric, SmoothPolyReproducesPolynomials)
{
    CNumeric N;
    std::vector<double> x = {-2, -1, 0, 1.5, 2, 3}, line(6), quad(6);
    for (int i = 0; i < 6; i++) {
        line[i] = 3.0 - 0.5 * x[i];
        quad[i] = 1.0 + 2.0 * x[i] - 0.25 * x[i] * x[i];
    }
    std::vector<double> y = line;
    // The exact progress line shows that m, not the degree, is the number printed.
    std::string out = captured([&] { EXPECT_EQ(N.smooth_poly(2, 6, x.data(), y.data()), 1); });
    EXPECT_EQ(out, " lissage polynomial d'ordre : 2 sur 6 pts ( patience... )\n");
    for (int i = 0; i < 6; i++)
        EXPECT_NEAR(y[i], line[i], 1e-12) << i;
    y = quad;
    // Five coefficients on six points of a quadratic fit it exactly, since the degree-4 terms come
    // out zero.
    captured([&] { EXPECT_EQ(N.smooth_poly(5, 6, x.data(), y.data()), 1); });
    for (int i = 0; i < 6; i++)
        EXPECT_NEAR(y[i], quad[i], 1e-11) << i;

    // A line fitted to points off it: residuals orthogonal to 1 and x.
    std::vector<double> z = {1, 0, 2, 1, 3, 2};
    std::vector<double> zf = z;
    captured([&] { N.smooth_poly(2, 6, x.data(), zf.data()); });
    double r0 = 0, r1 = 0;
    for (int i = 0; i < 6; i++) {
        r0 += z[i] - zf[i];
        r1 += (z[i] - zf[i]) * x[i];
    }
    EXPECT_NEAR(r0, 0.0, 1e-12);
    EXPECT_NEAR(r1, 0.0, 1e-12);
}

TEST(CNumeric, SmoothPolyRefusals)
{
    CNumeric N;
    std::vector<double> x = {0, 1, 2, 3, 4, 5, 6};
    const std::vector<double> y0 = {1, 2, 0, 3, 5, 4, 6};
    const struct {
        int m, n;
        const double *x;
    } cases[] = {{6, 7, x.data()}, {0, 7, x.data()}, {5, 3, x.data()}};
    for (const auto &c : cases) {
        std::vector<double> y = y0;
        std::vector<double> xs(c.x, c.x + 7);
        captured([&] { EXPECT_EQ(N.smooth_poly(c.m, c.n, xs.data(), y.data()), 0) << c.m; });
        EXPECT_EQ(y, y0) << c.m << " " << c.n;
    }
}

TEST(CNumeric, RemovePolyTrend)
{
    CNumeric N;
    const double dt = 0.5;
    std::vector<double> v(12, -1.0);
    // A quadratic in t = (i - 2)·0.5 over [2, 10): removing degree 2 leaves zeros, and the -1
    // guards stay.
    for (int i = 2; i < 10; i++) {
        const double t = (i - 2) * dt;
        v[i] = 4.0 - t + 0.75 * t * t;
    }
    captured([&] { EXPECT_EQ(N.remove_poly_trend(2, 2, 10, v.data(), dt), 1); });
    for (int i = 2; i < 10; i++)
        EXPECT_NEAR(v[i], 0.0, 1e-12) << i;
    EXPECT_EQ(v[1], -1.0);
    EXPECT_EQ(v[10], -1.0);

    // Degree 5 needs six coefficients: refused, values unchanged.
    std::vector<double> w = {1, 5, 2, 8, 3, 9, 4, 7};
    const std::vector<double> w0 = w;
    // Order 5 asks smooth_poly for 6 coefficients, above its limit of 5.
    captured([&] { EXPECT_EQ(N.remove_poly_trend(5, 0, 8, w.data(), 1.0), 0); });
    EXPECT_EQ(w, w0);
}

} // namespace
