/*
 * In-place trace filters: a triangular smoother, a selection-sort median, and a running median
 * that copies each window into a scratch vector and takes its median there.
 */
#include "smoothing.h"

#include "matrice.h"

void QLN_lissage_triang(int start, int end, float x[])
{
    // Each x[i] is written before x[i+1] reads it, so the three left-hand inputs of a point are
    // already smoothed values.
    for (int i = start + 3; i < end - 3; i++)
        x[i] = static_cast<float>(0.25 * (0.25 * x[i - 3] + 0.5 * x[i - 2] + 0.75 * x[i - 1] + x[i] +
                                          0.75 * x[i + 1] + 0.5 * x[i + 2] + 0.25 * x[i + 3]));
}

float QLN_tri_median(int n, float v[])
{
    if (n <= 0)
        return 0.0f;
    for (int j = 0; j < n; j++) {
        // Among equal smallest values the last one found is taken.
        int m = j;
        for (int k = j; k < n; k++)
            if (v[k] <= v[m])
                m = k;
        const float t = v[j];
        v[j] = v[m];
        v[m] = t;
    }
    return v[n / 2];
}

int QLN_despike(int start, int end, int width, float x[])
{
    if (width <= 0)
        return 1;
    fvecteur w = alloc_fvect(width);
    if (w == nullptr)
        return 0;
    const int h = width / 2;
    // The window is copied out because QLN_tri_median sorts what it is given, but x[i-h..i-1]
    // already hold filtered values, so the filter is not a plain running median of the input.
    for (int i = start + h; i < end - h; i++) {
        for (int k = 0; k < width; k++)
            w[k] = x[i - h + k];
        x[i] = QLN_tri_median(width, w);
    }
    free_fvect(w);
    return 1;
}
