// Unit eigenvector of a symmetric 3 x 3 matrix by Cramer's rule.
#include <cmath>
#include <cstdio>

#include "cardan.h"

namespace {

// A unit vector orthogonal to the rows of B = A - lambda I when every 2 x 2
// minor used by Cramer's rule vanishes, i.e. lambda is a multiple eigenvalue
// and B has rank 1 (or 0): orthogonal to the row of largest norm, taken as
// its cross product with the axis of that row's smallest component; (1, 0, 0)
// when B is zero.
void multiple_eigen_vect(const dReaL B[3][3], dReaL v[3])
{
    int r = 0;
    dReaL best = -1.0;
    for (int i = 0; i < 3; i++) {
        const dReaL nn = B[i][0] * B[i][0] + B[i][1] * B[i][1] + B[i][2] * B[i][2];
        if (nn > best) {
            best = nn;
            r = i;
        }
    }
    if (best == 0.0) {
        v[0] = 1.0;
        v[1] = v[2] = 0.0;
        return;
    }
    const dReaL *w = B[r];
    int k = 0;
    for (int i = 1; i < 3; i++)
        if (fabs(w[i]) < fabs(w[k]))
            k = i;
    const dReaL e[3] = {k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0};
    v[0] = w[1] * e[2] - w[2] * e[1];
    v[1] = w[2] * e[0] - w[0] * e[2];
    v[2] = w[0] * e[1] - w[1] * e[0];
}

} // namespace

void QLN_Cardan_eigen_vect(dReaL a11, dReaL a22, dReaL a33, dReaL a12, dReaL a13, dReaL a23,
                           dReaL lambda, dReaL v[3])
{
    const dReaL D = (a11 - lambda) * (a22 - lambda) - a12 * a12;
    if (D != 0.0) {
        // First two rows with z = 1.
        v[2] = 1.0;
        v[0] = (-a13 * (a22 - lambda) + a12 * a23) / D;
        v[1] = (-(a11 - lambda) * a23 + a12 * a13) / D;
    } else {
        const dReaL D1 = a12 * a23 - (a22 - lambda) * a13;
        printf(" D1: %f val_p:%f\n", D1, lambda);
        if (D1 != 0.0) {
            // Last two rows with z = 1.
            v[2] = 1.0;
            v[0] = (-a23 * a23 - (lambda - a33) * (a22 - lambda)) / D1;
            v[1] = (a12 * (lambda - a33) + a13 * a23) / D1;
        } else {
            const dReaL D2 = (a22 - lambda) * (a33 - lambda) - a23 * a23;
            printf(" D2:%f\n", D2);
            if (D2 != 0.0) {
                // Last two rows with x = 1.
                v[0] = 1.0;
                v[1] = (-a12 * (a33 - lambda) + a13 * a23) / D2;
                v[2] = (-(a22 - lambda) * a13 + a12 * a23) / D2;
            } else {
                const dReaL D3 = (a11 - lambda) * (a33 - lambda) - a13 * a13;
                printf(" D3:%f\n", D3);
                if (D3 != 0.0) {
                    // First and last rows with y = 1.
                    v[1] = 1.0;
                    v[0] = (-a12 * (a33 - lambda) + a13 * a23) / D3;
                    v[2] = (-(a11 - lambda) * a23 + a13 * a12) / D3;
                } else {
                    const dReaL B[3][3] = {{a11 - lambda, a12, a13},
                                           {a12, a22 - lambda, a23},
                                           {a13, a23, a33 - lambda}};
                    multiple_eigen_vect(B, v);
                }
            }
        }
    }
    const dReaL r = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; i++)
        v[i] = v[i] / r;
    printf("val_p: %f D: %f Vect pro: X: %f Y: %f Z: %f\n", lambda, D, v[0], v[1], v[2]);
}
