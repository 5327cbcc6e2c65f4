#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <unistd.h>

#include "captured_output.h"
#include "cpx.h"
#include "run_program.h"

namespace {

const char kNullModule[] = "Total Fatal Error : Complex Module is Null \n";

TEST(DoubleComplex, OperationsGiveExactValues)
{
    dcpx p = dmulC(dcmplx(1, 2), dcmplx(3, 4));
    EXPECT_EQ(p.re, -5.0);
    EXPECT_EQ(p.im, 10.0);
    dcpx q = ddivC(dcmplx(-5, 10), dcmplx(3, 4));
    EXPECT_NEAR(q.re, 1.0, 1e-15);
    EXPECT_NEAR(q.im, 2.0, 1e-15);
    dcpx r = dinvC(dcmplx(3, 4));
    EXPECT_EQ(r.re, 0.12);
    EXPECT_EQ(r.im, -0.16);
    r = dinvC(dcmplx(0, 2));
    EXPECT_EQ(r.re, 0.0);
    EXPECT_EQ(r.im, -0.5);
    dcpx s = daddC(dcmplx(1, 2), dcmplx(3, -5));
    EXPECT_EQ(s.re, 4.0);
    EXPECT_EQ(s.im, -3.0);
    s = dsubC(dcmplx(1, 2), dcmplx(3, -5));
    EXPECT_EQ(s.re, -2.0);
    EXPECT_EQ(s.im, 7.0);
    s = dmulScal(dcmplx(1.5, -2), 4);
    EXPECT_EQ(s.re, 6.0);
    EXPECT_EQ(s.im, -8.0);
    s = ddivScal(dcmplx(1, 2), 4);
    EXPECT_EQ(s.re, 0.25);
    EXPECT_EQ(s.im, 0.5);
    s = ddivScal(dcmplx(1, 0), 3);
    EXPECT_EQ(s.re, 1.0 / 3.0);
    EXPECT_EQ(dmodC(dcmplx(3, 4)), 5.0);
    EXPECT_EQ(dmod2C(dcmplx(3, 4)), 25.0);
    s = dexpScal(0);
    EXPECT_EQ(s.re, 1.0);
    EXPECT_EQ(s.im, 0.0);
    s = dexpScal(M_PI / 3);
    EXPECT_NEAR(s.re, 0.5, 1e-15);
    EXPECT_NEAR(s.im, std::sqrt(3.0) / 2, 1e-15);
}

TEST(DoubleComplex, ConjugateFlipsTheSignBit)
{
    dcpx c = dconC(dcmplx(2, 0));
    EXPECT_EQ(c.re, 2.0);
    EXPECT_EQ(c.im, 0.0);
    EXPECT_TRUE(std::signbit(c.im));
    c = dconC(dcmplx(-1, -3));
    EXPECT_EQ(c.im, 3.0);
    cpx f = conC(cpx{2, 0});
    EXPECT_TRUE(std::signbit(f.im));
}

TEST(DoubleComplex, ArgumentAndItsZeroCase)
{
    const struct {
        double re, im, arg;
    } cases[] = {{0, 0, 0}, {-1, 0, M_PI}, {0, -1, -M_PI / 2}, {1, 1, M_PI / 4}, {0, 0.5, M_PI / 2}};
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(dargC(dcmplx(c.re, c.im)), c.arg) << c.re << "," << c.im;
        EXPECT_FLOAT_EQ(argC(cpx{static_cast<float>(c.re), static_cast<float>(c.im)}),
                        static_cast<float>(c.arg));
    }
}

TEST(DoubleComplex, ModulusIsTheRootOfTheSquares)
{
    // No rescaling: the squares overflow as the platform's rules say.
    EXPECT_TRUE(std::isinf(dmodC(dcmplx(3e200, 4e200))));
    EXPECT_TRUE(std::isinf(dmod2C(dcmplx(1e200, 0))));
}

TEST(DoubleComplex, ZeroDivisorIsReportedAndSurvived)
{
    dcpx r{1, 1};
    EXPECT_EQ(captured([&] { r = dinvC(dcmplx(0, 0)); }), kNullModule);
    EXPECT_EQ(r.re, 0.0);
    EXPECT_EQ(r.im, 0.0);
    dcpx q{1, 1};
    EXPECT_EQ(captured([&] { q = ddivC(dcmplx(3, 4), dcmplx(0, 0)); }), kNullModule);
    EXPECT_EQ(q.re, 0.0);
    EXPECT_EQ(q.im, 0.0);
    // A NaN squared modulus is not zero: no message, NaN parts.
    EXPECT_EQ(captured([&] { r = dinvC(dcmplx(NAN, 0)); }), "");
    EXPECT_TRUE(std::isnan(r.re));
}

TEST(DoubleComplex, PrintsTheArray)
{
    dcpx v[2] = {{1.5, -2}, {0, 1234.5}};
    EXPECT_EQ(captured([&] { printdcpx(2, v); }),
              " dim : 2 \n re : 1.50E+00 - im : -2.00E+00 \n re : 0.00E+00 - im : 1.23E+03 \n");
    EXPECT_EQ(captured([&] { printdcpx(0, v); }), " dim : 0 \n");
}

TEST(FloatComplex, ComponentsAreFormedInDoubleAndRoundedOnce)
{
    // 4097² - 4096·4098 = 1: both products exceed float's 24-bit mantissa.
    cpx p = mulC(cpx{4097, 4096}, cpx{4097, 4098});
    EXPECT_EQ(p.re, 1.0f);
    EXPECT_EQ(p.im, static_cast<float>(4097.0 * 4098.0 + 4096.0 * 4097.0));
    // The squares of 3e30 and 4e30 overflow in float, not in double.
    EXPECT_EQ(modC(cpx{3e30f, 4e30f}), 5e30f);
    EXPECT_EQ(mod2C(cpx{3, 4}), 25.0f);
    cpx r = invC(cpx{3, 4});
    EXPECT_EQ(r.re, 0.12f);
    EXPECT_EQ(r.im, -0.16f);
    cpx q = divC(cpx{-5, 10}, cpx{3, 4});
    EXPECT_NEAR(q.re, 1.0f, 1e-6);
    EXPECT_NEAR(q.im, 2.0f, 1e-6);
    cpx s = addC(cpx{1, 2}, cpx{3, -5});
    EXPECT_EQ(s.re, 4.0f);
    EXPECT_EQ(s.im, -3.0f);
    s = subC(cpx{1, 2}, cpx{3, -5});
    EXPECT_EQ(s.re, -2.0f);
    EXPECT_EQ(s.im, 7.0f);
    s = mulScal(cpx{1.5f, -2}, 4);
    EXPECT_EQ(s.re, 6.0f);
    EXPECT_EQ(s.im, -8.0f);
    // The reciprocal of s is rounded to float before the product.
    s = divScal(cpx{1, 2}, 3);
    EXPECT_EQ(s.re, static_cast<float>(1.0 / 3.0));
    EXPECT_EQ(s.im, static_cast<float>(2.0 * static_cast<float>(1.0 / 3.0)));
    const float third = static_cast<float>(M_PI / 3);
    s = expScal(third);
    EXPECT_EQ(s.re, static_cast<float>(std::cos(static_cast<double>(third))));
    EXPECT_EQ(s.im, static_cast<float>(std::sin(static_cast<double>(third))));
}

TEST(FloatComplex, ZeroDivisorIsReportedAndSurvived)
{
    cpx r{1, 1};
    EXPECT_EQ(captured([&] { r = invC(cpx{0, 0}); }), kNullModule);
    EXPECT_EQ(r.re, 0.0f);
    EXPECT_EQ(r.im, 0.0f);
    // (1e-30)² underflows in float: the zero path returns the value itself.
    EXPECT_EQ(captured([&] { r = invC(cpx{1e-30f, 0}); }), kNullModule);
    EXPECT_EQ(r.re, 1e-30f);
    EXPECT_EQ(r.im, 0.0f);
    cpx q{1, 1};
    EXPECT_EQ(captured([&] { q = divC(cpx{3, 4}, cpx{0, 0}); }), kNullModule);
    EXPECT_EQ(q.re, 0.0f);
    EXPECT_EQ(q.im, 0.0f);
}

// The message goes to standard output; the death test reads standard error,
// so the child sends one to the other before the call.
TEST(ComplexDeathTest, ZeroScalarDivisorEndsTheProcess)
{
    EXPECT_EXIT(on_stderr([] { ddivScal(dcmplx(1, 2), 0.0); }), testing::ExitedWithCode(255),
                "^Total Fatal Error : Float is Null \n$");
    // The float family's divisor is a float: 1e-50 passed as a double
    // arrives as 0.
    for (double s : {0.0, 1e-50}) {
        EXPECT_EXIT(on_stderr([s] { divScal(cpx{1, 2}, s); }),
                    testing::ExitedWithCode(255),
                    "^Total Fatal Error : Float is Null in complex DivScal \n$");
    }
}

// The poles-and-zeros response against closed forms: one pole at 0 is an
// integrator, A0 / (2 pi i f); a damped seismometer (zeros 0, 0; poles
// w0 (-h +- i sqrt(1 - h^2))) has |H| = w^2 / sqrt((w0^2 - w^2)^2 + (2 h w0 w)^2).
TEST(PolesZerosResponse, ClosedForms)
{
    const double two_pi = 8.0 * std::atan(1.0);
    const dcpx origin = dcmplx(0.0, 0.0);
    for (double f : {0.001, 0.05, 1.0, 20.0}) {
        const dcpx h = dpz_response(f, 3.0, 0, 1, nullptr, &origin);
        EXPECT_NEAR(h.re, 0.0, 1e-15 * std::fabs(h.im)) << f;
        EXPECT_NEAR(h.im, -3.0 / (two_pi * f), 1e-12 * 3.0 / (two_pi * f)) << f;
    }
    const double w0 = two_pi * 1.0, damping = 0.707;
    const dcpx zeros[2] = {origin, origin};
    const dcpx poles[2] = {dcmplx(-damping * w0, w0 * std::sqrt(1 - damping * damping)),
                           dcmplx(-damping * w0, -w0 * std::sqrt(1 - damping * damping))};
    for (double f : {0.01, 0.3, 1.0, 4.0, 50.0}) {
        const double w = two_pi * f;
        const double want = w * w / std::sqrt((w0 * w0 - w * w) * (w0 * w0 - w * w)
                                              + 4 * damping * damping * w0 * w0 * w * w);
        const dcpx h = dpz_response(f, 1.0, 2, 2, zeros, poles);
        EXPECT_NEAR(std::hypot(h.re, h.im), want, 1e-12 * want) << f;
    }
}

} // namespace
