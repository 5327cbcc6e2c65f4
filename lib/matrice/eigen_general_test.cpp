#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "captured_output.h"
#include "matrice.h"
#include "matrix_checks.h"

namespace {

const double PI = 4.0 * atan(1.0);
const char NON_CONVERGENCE[] = " non convergence in eigen values computation\n";

// [[6,1,0],[1,3,1],[0,1,1]] and its eigenvalues (roots of the characteristic
// cubic, found independently).
scratch_mat tridiag631() { return make_mat(3, 3, {6, 1, 0, 1, 3, 1, 0, 1, 1}); }
const double EIG631[3] = {6.3193503200921, 3.1233331210746, 0.5573165588332};

// [[2,1,0],[1,2,1],[0,1,2]]: eigenvalues 2 + 2 cos(k pi / 4), k = 1, 2, 3.
scratch_mat tridiag212() { return make_mat(3, 3, {2, 1, 0, 1, 2, 1, 0, 1, 2}); }
const double EIG212[3] = {2 + 2 * cos(PI / 4), 2.0, 2 + 2 * cos(3 * PI / 4)};

// S diag(5, 2, -1) S^-1 with S = [[1,1,0],[0,1,1],[1,0,1]]: not symmetric,
// eigenvectors the columns of S.
scratch_mat similar521() { return make_mat(3, 3, {3.5, -1.5, 1.5, 1.5, 0.5, -1.5, 3, -3, 2}); }
const double EIG521[3] = {5, 2, -1};

// The three matrices above with their eigenvalues, descending.
struct Known {
    scratch_mat A;
    const double *eig;
};
std::vector<Known> known3()
{
    std::vector<Known> v;
    v.push_back({tridiag631(), EIG631});
    v.push_back({tridiag212(), EIG212});
    v.push_back({similar521(), EIG521});
    return v;
}

// Largest |A v_k - lambda_k v_k| over the columns v_k of V (A n x n).
double eigen_residual(int n, mat A, const double *lambda, mat V)
{
    double e = 0.0;
    for (int k = 0; k < n; k++)
        for (int i = 0; i < n; i++) {
            double s = 0.0;
            for (int j = 0; j < n; j++)
                s += A[i][j] * V[j][k];
            e = std::fmax(e, std::fabs(s - lambda[k] * V[i][k]));
        }
    return e;
}

bool has(const std::string &out, const char *text) { return out.find(text) != std::string::npos; }

// A QR iteration's result on A0 (n x n) from its printed output: converged,
// the eigenvalues of want in order (to tol), V's columns eigenvectors.
void expect_eigen(int n, const std::string &out, const double *l, const double *want, double tol,
                  mat A0, mat V)
{
    EXPECT_FALSE(has(out, NON_CONVERGENCE)) << out;
    for (int k = 0; k < n; k++)
        EXPECT_NEAR(l[k], want[k], tol) << k;
    EXPECT_LT(eigen_residual(n, A0, l, V), 1e-5);
}

TEST(Rotations, GivensAndGivensQR)
{
    double s = 0, c = 0;
    Givens(3, 4, &s, &c);
    EXPECT_DOUBLE_EQ(c, -0.6);
    EXPECT_DOUBLE_EQ(s, 0.8);
    scratch_mat X = make_mat(2, 1, {3, 4});
    garow(0, 1, 0, 1, c, s, X.get());
    EXPECT_DOUBLE_EQ(X.get()[0][0], -5.0);
    EXPECT_NEAR(X.get()[1][0], 0.0, 1e-15);
    const double pairs[][2] = {{7, 0}, {-2, 0}, {4, 3}, {-1, 5}, {1e-3, -2}, {0, 1}};
    for (const auto &p : pairs) {
        Givens(p[0], p[1], &s, &c);
        EXPECT_NEAR(s * p[0] + c * p[1], 0.0, 1e-15) << p[0] << "," << p[1];
        EXPECT_NEAR(c * c + s * s, 1.0, 1e-15);
        if (p[1] == 0.0) {
            EXPECT_EQ(c, 1.0);
            EXPECT_EQ(s, 0.0);
        }
    }

    // An upper Hessenberg 5 x 5: Q R = A, Q'Q = I, R upper triangular, A kept.
    const int n = 5;
    scratch_mat A = pseudo_random(n, n, 5u);
    for (int i = 2; i < n; i++)
        for (int j = 0; j + 1 < i; j++)
            A.get()[i][j] = 0.0;
    scratch_mat A0 = copy_of(n, n, A.get()), Q(alloc_mat(n, n)), R(alloc_mat(n, n));
    scratch_vect cv(alloc_vect(n)), sv(alloc_vect(n));
    QR_Givens(n, n, A.get(), Q.get(), R.get(), cv.get(), sv.get());
    EXPECT_EQ(max_diff(n, n, A.get(), A0.get()), 0.0);
    EXPECT_LT(qr_error(n, n, n, Q.get(), R.get(), A.get()), 1e-15);
    for (int i = 1; i < n; i++)
        EXPECT_LT(std::fabs(R.get()[i][i - 1]), 1e-16);
}

TEST(Rotations, GivensGolubRotatesOnlyTheColumn)
{
    // Each column j < m-1 is rotated to zero below its diagonal, from the
    // bottom up, touching nothing else: its norm from row j ends on the
    // diagonal; Q is the identity.
    scratch_mat A = make_mat(4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 10, 2, 1, 4}), A0 = copy_of(4, 3, A.get());
    scratch_mat Q = make_mat(3, 3, {9, 9, 9}), R(alloc_mat(3, 3));
    scratch_vect cv(alloc_vect(3)), sv(alloc_vect(3));
    QR_Givens_Golub(4, 3, A.get(), Q.get(), R.get(), cv.get(), sv.get());
    scratch_mat I(alloc_mat(3, 3));
    eye(3, 3, I.get());
    EXPECT_EQ(max_diff(3, 3, Q.get(), I.get()), 0.0);
    for (int j = 0; j < 2; j++) {
        double nn = 0.0;
        for (int i = j; i < 4; i++) {
            nn += A0.get()[i][j] * A0.get()[i][j];
            if (i > j) {
                EXPECT_NEAR(A.get()[i][j], 0.0, 1e-14) << i << "," << j;
            }
        }
        EXPECT_NEAR(std::fabs(A.get()[j][j]), sqrt(nn), 1e-14);
        // The last rotation of column j is the one of rows j, j+1.
        EXPECT_NEAR(cv.get()[j] * cv.get()[j] + sv.get()[j] * sv.get()[j], 1.0, 1e-15);
    }
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(A.get()[i][2], A0.get()[i][2]);
    EXPECT_EQ(A.get()[0][1], A0.get()[0][1]);
}

TEST(Reflectors, HouseholderQR)
{
    // A random 4 x 3: Q R = A, Q'Q = I, R upper triangular.
    scratch_mat A = pseudo_random(4, 3, 9u), A0 = copy_of(4, 3, A.get());
    scratch_mat Q(alloc_mat(4, 4)), R(alloc_mat(4, 3));
    QR_House_DR2(4, 3, A.get(), Q.get(), R.get());
    EXPECT_LT(qr_error(4, 4, 3, Q.get(), R.get(), A0.get()), 1e-15);

    // Q = A R^-1 from the leading 3 x 3 of R: the first three columns of Q.
    scratch_mat R3 = copy_of(3, 3, R.get()), Q3(alloc_mat(4, 3));
    EXPECT_EQ(cal_Q_from_RA(4, 3, A0.get(), Q3.get(), R3.get()), 1);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_NEAR(Q3.get()[i][j], Q.get()[i][j], 1e-14);

    // The identity: every reflector flips the sign of its column.
    scratch_mat I(alloc_mat(3, 3)), V(alloc_mat(3, 3)), RI(alloc_mat(3, 3)), mI(alloc_mat(3, 3));
    eye(3, 3, I.get());
    prod_mat_scal(3, 3, I.get(), -1.0, mI.get());
    QR_House_DR2(3, 3, I.get(), V.get(), RI.get());
    EXPECT_EQ(max_diff(3, 3, RI.get(), mI.get()), 0.0);
    EXPECT_EQ(max_diff(3, 3, V.get(), mI.get()), 0.0);
}

TEST(Reflectors, ZeroColumnAndBothStorageOrders)
{
    scratch_mat A = make_mat(3, 2, {5, 1, 0, 2, 0, 3}), A0 = copy_of(3, 2, A.get());
    double v[3] = {9, 9, 9};
    // A column zero from row 1: the reflector is zero, nothing changes.
    cal_reflector(1, 3, v, make_mat(3, 2, {5, 7, 0, 0, 0, 0}).get());
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 0.0);
    apply_reflector(1, 3, 2, v, A.get());
    EXPECT_EQ(max_diff(3, 2, A.get(), A0.get()), 0.0);

    // Reflectors of a random 5 x 3 stored by rows (Form_Q) and by columns
    // (Form_Q1) give the same orthogonal product.
    const int n = 5, m = 3;
    scratch_mat B = pseudo_random(n, m, 4u), Vr(alloc_mat(n, n)), Vc(alloc_mat(n, n)), Q1(alloc_mat(n, n));
    double w[n];
    for (int k = 0; k < m; k++) {
        cal_reflector(k, n, w, B.get());
        apply_reflector(k, n, m, w, B.get());
        for (int i = k; i < n; i++)
            Vr.get()[k][i] = Vc.get()[i][k] = w[i];
    }
    scratch_mat Vc0 = copy_of(n, n, Vc.get());
    Form_Q(n, m, 2.0, Vr.get());
    Form_Q1(n, m, 2.0, Vc.get(), Q1.get());
    EXPECT_EQ(max_diff(n, n, Vc.get(), Vc0.get()), 0.0);
    EXPECT_LT(max_diff(n, n, Vr.get(), Q1.get()), 1e-15);
    EXPECT_LT(orthogonality_error(n, n, Q1.get()), 1e-15);
}

TEST(Reflectors, SingularR)
{
    scratch_mat A = make_mat(2, 2, {1, 2, 3, 4}), Q = make_mat(2, 2, {7, 7, 7, 7});
    struct Case {
        scratch_mat R;
        double q00; // Q[0][0] afterwards
    } cases[] = {{make_mat(2, 2, {0, 1, 0, 1}), 7.0}, {make_mat(2, 2, {2, 1, 0, 0}), 0.5}};
    for (Case &c : cases) {
        int ok = -1;
        EXPECT_EQ(captured([&] { ok = cal_Q_from_RA(2, 2, A.get(), Q.get(), c.R.get()); }),
                  " A is singular !\n");
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(Q.get()[0][0], c.q00);
    }
}

TEST(Hessenberg, ReductionsAreSimilarities)
{
    const int n = 6;
    scratch_mat A = pseudo_random(n, n, 21u);
    const double tr = trace(n, A.get()), fro = frobenius(n, n, A.get());
    // What lies below the subdiagonal: left over (orthes: the Hessenberg
    // matrix is the part on and above it), rounding (full Householder
    // products), or exactly zero (rotations).
    struct Case {
        const char *name;
        double below; // -1: not looked at
        bool has_v;
    } cases[] = {{"orthes", -1, false},
                 {"Hess", 0, true},
                 {"Hessenberg_Givens", 0, false},
                 {"Hessenberg_Householder", 1e-15, true},
                 {"Hessenberg_Householder0", 1e-15, true}};
    for (const Case &c : cases) {
        scratch_mat H = copy_of(n, n, A.get()), V(alloc_mat(n, n));
        const std::string name = c.name;
        if (name == "orthes")
            orthes(n, 0, n, H.get());
        else if (name == "Hess")
            Hess(n, H.get(), V.get());
        else if (name == "Hessenberg_Givens")
            Hessenberg_Givens(n, H.get());
        else if (name == "Hessenberg_Householder")
            Hessenberg_Householder(n, H.get(), V.get());
        else
            Hessenberg_Householder0(n, H.get(), V.get());
        for (int i = 2; i < n; i++)
            for (int j = 0; j + 1 < i; j++) {
                if (c.below >= 0.0) {
                    EXPECT_LE(std::fabs(H.get()[i][j]), c.below) << c.name << " " << i << "," << j;
                }
                H.get()[i][j] = 0.0;
            }
        EXPECT_NEAR(trace(n, H.get()), tr, 1e-13) << c.name;
        EXPECT_NEAR(frobenius(n, n, H.get()), fro, 1e-13) << c.name;
        if (c.has_v) {
            EXPECT_LT(orthogonality_error(n, n, V.get()), 1e-14) << c.name;
            EXPECT_LT(similarity_error(n, V.get(), H.get(), A.get()), 1e-14) << c.name;
        }
    }

    // A diagonal matrix is already Hessenberg: Hess leaves it and V = I.
    scratch_mat D = make_mat(3, 3, {1, 0, 0, 0, 3, 0, 0, 0, 2}), D0 = copy_of(3, 3, D.get());
    scratch_mat V(alloc_mat(3, 3)), I(alloc_mat(3, 3));
    eye(3, 3, I.get());
    Hess(3, D.get(), V.get());
    EXPECT_EQ(max_diff(3, 3, D.get(), D0.get()), 0.0);
    EXPECT_EQ(max_diff(3, 3, V.get(), I.get()), 0.0);
}

TEST(QRIterations, WilkinsonShiftAsASum)
{
    struct Case {
        double a, b, d, mu;
        const char *printed;
    } cases[] = {
        {1, 2, 3, 3 - 4 / (sqrt(8.0) + 2), " mu: 2.17E+00 "}, // delta = 2
        {-1, 2, -3, -3 + 4 / (sqrt(8.0) + 2), " mu: -2.17E+00 "},
        {-5, 1, 5, 5, ""}, // a = -d: delta 0, nothing printed
    };
    for (const Case &c : cases) {
        scratch_mat A = make_mat(2, 2, {c.a, 0, c.b, c.d});
        double mu = 0;
        EXPECT_EQ(captured([&] { mu = Wilkinson_shift(1, A.get()); }), c.printed);
        EXPECT_NEAR(mu, c.mu, 1e-15);
    }
}

TEST(QRIterations, QREigenV4EveryShiftCode)
{
    for (int code : {1, 0, -1, 7}) {
        scratch_mat A = tridiag631(), A0 = tridiag631(), V(alloc_mat(3, 3));
        double l[3];
        SCOPED_TRACE(code);
        const std::string out = captured([&] { QR_eigenV4(code, 3, A.get(), l, V.get()); });
        expect_eigen(3, out, l, EIG631, 5e-11, A0.get(), V.get());
        EXPECT_LT(orthogonality_error(3, 3, V.get()), 1e-14);
    }
    // Here the shifts may stall (a shift of 2 splits 2 +- sqrt 2 evenly): the
    // values are right, or the routine says they are not.
    for (int code : {1, 0, -1}) {
        scratch_mat A = tridiag212(), V(alloc_mat(3, 3));
        double l[3];
        const std::string out = captured([&] { QR_eigenV4(code, 3, A.get(), l, V.get()); });
        if (!has(out, NON_CONVERGENCE)) {
            for (int k = 0; k < 3; k++)
                EXPECT_NEAR(l[k], EIG212[k], 1e-9) << code << out;
        } else {
            EXPECT_TRUE(has(out, " convergence eigen values in 20 iterations\n")) << out;
        }
    }
    // A diagonal matrix stops at the first test, sorted descending.
    scratch_mat D = make_mat(3, 3, {1, 0, 0, 0, 3, 0, 0, 0, 2}), V(alloc_mat(3, 3));
    double l[3], cond = 0;
    EXPECT_EQ(captured([&] { cond = QR_eigenV4(-1, 3, D.get(), l, V.get()); }),
              " convergence eigen values in 2 iterations\n condition Nber :3.0000E+00\n");
    EXPECT_EQ(cond, 3.0);
    EXPECT_EQ(l[0], 3.0);
    EXPECT_EQ(l[1], 2.0);
    EXPECT_EQ(l[2], 1.0);
}

TEST(QRIterations, QREigenV5BlockByBlock)
{
    for (int code : {1, 0, -1}) {
        scratch_mat A = tridiag631(), A0 = tridiag631(), V(alloc_mat(3, 3));
        double l[3];
        SCOPED_TRACE(code);
        const std::string out = captured([&] { QR_eigenV5(code, 3, A.get(), l, V.get()); });
        expect_eigen(3, out, l, EIG631, 5e-11, A0.get(), V.get());
        EXPECT_TRUE(has(out, " verif EigVect orthogonal :\n  +1.00000 ")) << out;
    }
    // A dense symmetric 5 x 5 against the symmetric solver.
    scratch_mat F = make_mat(5, 5, {12, 2, 1, 0, 1, 2, 7, 1, 1, 0, 1, 1, 4, 1, 0,
                                    0, 1, 1, 2, 0.5, 1, 0, 0, 0.5, 1});
    double ref[5];
    captured([&] { eigenV2_TQLI(5, F.get(), ref, nullptr); });
    for (int code : {1, 0, -1}) {
        scratch_mat A = copy_of(5, 5, F.get()), V(alloc_mat(5, 5));
        double l[5];
        SCOPED_TRACE(code);
        const std::string out = captured([&] { QR_eigenV5(code, 5, A.get(), l, V.get()); });
        expect_eigen(5, out, l, ref, 1e-10, F.get(), V.get());
    }
    // 6 x 6 and the non-symmetric 3 x 3: right values or an honest failure,
    // and every step a similarity (the Frobenius norm stays).
    const int n = 6;
    std::vector<double> eig;
    for (int k = n; k >= 1; k--)
        eig.push_back(2 - 2 * cos(k * PI / (n + 1)));
    scratch_mat T(alloc_mat(n, n));
    for (int i = 0; i < n; i++) {
        T.get()[i][i] = 2;
        if (i > 0)
            T.get()[i][i - 1] = T.get()[i - 1][i] = -1;
    }
    for (int code : {1, 0, -1}) {
        scratch_mat A = copy_of(n, n, T.get()), V(alloc_mat(n, n)), B = similar521(), W(alloc_mat(3, 3));
        double l[n], m[3];
        const std::string out = captured([&] { QR_eigenV5(code, n, A.get(), l, V.get()); });
        EXPECT_LT(orthogonality_error(n, n, V.get()), 1e-14);
        EXPECT_NEAR(frobenius(n, n, A.get()), frobenius(n, n, T.get()), 1e-12) << code;
        if (!has(out, NON_CONVERGENCE)) {
            for (int k = 0; k < n; k++)
                EXPECT_NEAR(l[k], eig[k], 1e-9) << code << out;
        }
        const std::string out3 = captured([&] { QR_eigenV5(code, 3, B.get(), m, W.get()); });
        EXPECT_NEAR(frobenius(3, 3, B.get()), frobenius(3, 3, similar521().get()), 1e-12) << code;
        if (!has(out3, NON_CONVERGENCE)) {
            for (int k = 0; k < 3; k++)
                EXPECT_NEAR(m[k], EIG521[k], 1e-9) << code << out3;
        }
    }
    scratch_mat S = make_mat(2, 2, {1, 2, 3, 4}), V(alloc_mat(2, 2));
    double l[2], cond = -1;
    EXPECT_EQ(captured([&] { cond = QR_eigenV5(1, 2, S.get(), l, V.get()); }),
              "QR_eigenV5: needs a matrix of order 3 at least\n");
    EXPECT_EQ(cond, 0.0);
}

TEST(QRIterations, HessQRShiftDeflatesFromTheBottom)
{
    for (Known &c : known3()) {
        scratch_mat A0 = copy_of(3, 3, c.A.get()), V(alloc_mat(3, 3));
        double l[3], ratio = 0;
        const std::string out = captured([&] { ratio = HessQR_shift(3, c.A.get(), l, V.get()); });
        EXPECT_FALSE(has(out, "NON convergence")) << out;
        // In diagonal order: compare as sets.
        std::vector<double> got(l, l + 3);
        std::sort(got.begin(), got.end(), std::greater<double>());
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(got[k], c.eig[k], 1e-10) << out;
        EXPECT_EQ(ratio, l[0] / l[2]);
        // V holds the transform: the input equals V A V' (A quasi-triangular).
        EXPECT_LT(similarity_error(3, V.get(), c.A.get(), A0.get()), 1e-13);
    }
    scratch_mat D = make_mat(3, 3, {1, 0, 0, 0, 3, 0, 0, 0, 2}), V(alloc_mat(3, 3));
    double l[3];
    EXPECT_EQ(captured([&] { HessQR_shift(3, D.get(), l, V.get()); }), "");
    EXPECT_EQ(l[0], 1.0);
    EXPECT_EQ(l[1], 3.0);
    EXPECT_EQ(l[2], 2.0);
}

// The method the header recommends, where QR_eigenV4 and QR_eigenV5 give
// up: the tridiagonal (-1, 2, -1) of order 6, eigenvalues
// 2 - 2 cos(k pi / 7).
TEST(QRIterations, HessQRShiftOnOrderSix)
{
    const int n = 6;
    scratch_mat A(alloc_mat(n, n)), V(alloc_mat(n, n));
    for (int i = 0; i < n; i++) {
        A.get()[i][i] = 2;
        if (i > 0)
            A.get()[i][i - 1] = A.get()[i - 1][i] = -1;
    }
    double l[n];
    const std::string out = captured([&] { HessQR_shift(n, A.get(), l, V.get()); });
    EXPECT_FALSE(has(out, "NON convergence")) << out;
    std::vector<double> got(l, l + n);
    std::sort(got.begin(), got.end(), std::greater<double>());
    for (int k = 0; k < n; k++)
        EXPECT_NEAR(got[k], 2 - 2 * cos((n - k) * PI / (n + 1)), 1e-10) << k;
}

TEST(LRIteration, EigenvaluesAndVectors)
{
    for (Known &c : known3()) {
        scratch_mat A0 = copy_of(3, 3, c.A.get()), V(alloc_mat(3, 3));
        double l[3];
        const std::string out = captured([&] { LU_eigenV2(3, c.A.get(), l, V.get()); });
        EXPECT_FALSE(has(out, NON_CONVERGENCE)) << out;
        EXPECT_EQ(max_diff(3, 3, c.A.get(), A0.get()), 0.0);
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(l[k], c.eig[k], 1e-9);
        EXPECT_LT(eigen_residual(3, A0.get(), l, V.get()), 1e-9);
    }
    // A triangular matrix: its diagonal, at once.
    scratch_mat U = make_mat(4, 4, {4, 1, 2, 3, 0, 3, 1, 1, 0, 0, -1, 5, 0, 0, 0, 2});
    scratch_mat U0 = copy_of(4, 4, U.get()), V(alloc_mat(4, 4));
    double l[4];
    std::string out = captured([&] { LU_eigenV2(4, U.get(), l, V.get()); });
    EXPECT_TRUE(has(out, " convergence LU eigen values in 2 iterations\n")) << out;
    const double diag[4] = {4, 3, 2, -1};
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(l[k], diag[k]);
    EXPECT_LT(eigen_residual(4, U0.get(), l, V.get()), 1e-15);

    // Complex eigenvalues 1 +- i sqrt 2: the LR iteration cannot converge.
    scratch_mat C = make_mat(2, 2, {1, -2, 1, 1}), W(alloc_mat(2, 2));
    out = captured([&] { LU_eigenV2(2, C.get(), l, W.get()); });
    EXPECT_TRUE(has(out, " convergence LU eigen values in 100 iterations\n")) << out;
    EXPECT_TRUE(has(out, NON_CONVERGENCE)) << out;
}

TEST(LRIteration, RutishauserVectorsAndTheirCheck)
{
    // diag(1, 3, 2): values (3, 2, 1), vectors e2, e3, e1; products all 0.
    scratch_mat D = make_mat(3, 3, {1, 0, 0, 0, 3, 0, 0, 0, 2}), V(alloc_mat(3, 3));
    double l[3];
    const std::string out = captured([&] { LU_eigenV2(3, D.get(), l, V.get()); });
    EXPECT_EQ(l[0], 3.0);
    EXPECT_EQ(l[1], 2.0);
    EXPECT_EQ(l[2], 1.0);
    scratch_mat E = make_mat(3, 3, {0, 0, 1, 1, 0, 0, 0, 1, 0});
    EXPECT_EQ(max_diff(3, 3, V.get(), E.get()), 0.0);
    EXPECT_TRUE(has(out, " verif Eigen vectors orthogonal :\n\n"
                         " prod. scal. :0.000000 \n  prod. scal. :0.000000 \n  prod. scal. :0.000000 \n "))
        << out;

    // n = 2 pairs the two columns (both ways); n = 1 has nothing to check.
    scratch_mat U = make_mat(2, 2, {1, 1, 0, 2}), L = make_mat(2, 2, {1, 0, 0, 1}), W(alloc_mat(2, 2));
    double l2[2] = {1, 2};
    EXPECT_EQ(captured([&] { Rutishauser_eigen_vect(2, U.get(), L.get(), l2, W.get()); }),
              " Eigen vectors from Rustishauser method\n"
              " +7.071E-01  +1.000E+00 \n +7.071E-01  +0.000E+00 \n\n"
              " verif Eigen vectors orthogonal :\n\n"
              " prod. scal. :0.707107 \n  prod. scal. :0.707107 \n ");
    EXPECT_EQ(l2[0], 2.0);
    scratch_mat U1 = make_mat(1, 1, {5}), L1 = make_mat(1, 1, {1}), W1(alloc_mat(1, 1));
    double l1[1] = {5};
    EXPECT_EQ(captured([&] { Rutishauser_eigen_vect(1, U1.get(), L1.get(), l1, W1.get()); }),
              " Eigen vectors from Rustishauser method\n  +1.00000 \n\n");
    EXPECT_EQ(W1.get()[0][0], 1.0);
}

} // namespace
