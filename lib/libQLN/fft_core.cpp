#include "fft_core.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "fft_radix2.h"

// The kernels are written once for a vector type V and inlined whole into
// each entry point, so that the 32-byte entry, compiled for AVX2, runs all of
// them with AVX2 instructions.
#define FFT_INLINE inline __attribute__((always_inline))

#if defined(__x86_64__) || defined(__i386__)
#define FFT_WIDE_VECTORS 1
#else
#define FFT_WIDE_VECTORS 0
#endif

namespace {

// Blocks of at most 2^kSmallLog points are transformed pass after pass (they
// fit in the first-level cache); larger ones depth first.
const int kSmallLog = 10;
// The bit reversal moves tiles of 2^kTileLog runs of 2^kTileLog points.
const int kTileLog = 4;
// Largest log2 N: n of QLN_fft is an int, so N <= 2^31.
const int kMaxLog = 31;

// Vectors of the compiler's vector extension: 16 bytes (every x86-64
// processor has them; elsewhere the compiler splits them) or 32 (AVX2).
template <typename T, int Bytes> struct Vec;
template <> struct Vec<float, 16> {
    typedef float V __attribute__((vector_size(16)));
};
template <> struct Vec<double, 16> {
    typedef double V __attribute__((vector_size(16)));
};
template <> struct Vec<float, 32> {
    typedef float V __attribute__((vector_size(32)));
};
template <> struct Vec<double, 32> {
    typedef double V __attribute__((vector_size(32)));
};

// Vectors are passed by reference only: a 32-byte vector by value would
// change the calling convention of the functions compiled without AVX.
template <typename V, typename T> FFT_INLINE void load(V &v, const T *p)
{
    std::memcpy(&v, p, sizeof v);
}

template <typename V, typename T> FFT_INLINE void store(T *p, const V &v)
{
    std::memcpy(p, &v, sizeof v);
}

// Every lane of v set to s.
template <typename V, typename T> FFT_INLINE void splat(V &v, T s)
{
    v = V{} + s;
}

// Twiddle factors of the pass over a block of M = 2^logM points, q = M/4:
// six arrays of q values, cos(2 pi k i / M) then -sin(2 pi k i / M) for
// k = 1, 2, 3 and i < q, i.e. the forward transform's w^(k i), w =
// exp(-2 pi i / M); the inverse uses their conjugates. Computed in double
// once per length and kept until exit; null when the storage cannot be had.
template <typename T> const T *twiddles(int logM)
{
    static std::unique_ptr<T[]> tables[kMaxLog + 1];
    std::unique_ptr<T[]> &t = tables[logM];
    if (!t) {
        const long M = 1L << logM, q = M / 4;
        t.reset(new (std::nothrow) T[6 * q]);
        if (!t)
            return nullptr;
        const double pi = 4.0 * std::atan(1.0);
        for (long k = 1; k <= 3; k++)
            for (long i = 0; i < q; i++) {
                const double a = 2.0 * pi * static_cast<double>(k * i) / static_cast<double>(M);
                t[(2 * k - 2) * q + i] = static_cast<T>(std::cos(a));
                t[(2 * k - 1) * q + i] = static_cast<T>(-std::sin(a));
            }
    }
    return t.get();
}

// Radix-4 butterfly without twiddles: a, b, c, d become a + b + c + d,
// (a + c) - (b + d), (a - c) + s i (b - d), (a - c) - s i (b - d), s the
// sign of the exponent. Two radix-2 steps in one, so the outputs land in
// bit-reversed order.
template <bool Inv, typename V>
FFT_INLINE void butterfly(V &ar, V &ai, V &br, V &bi, V &cr, V &ci, V &dr, V &di)
{
    const V sr = ar + cr, si = ai + ci, ur = ar - cr, ui = ai - ci;
    const V tr = br + dr, ti = bi + di, vr = br - dr, vi = bi - di;
    ar = sr + tr;
    ai = si + ti;
    br = sr - tr;
    bi = si - ti;
    if constexpr (Inv) {
        cr = ur - vi;
        ci = ui + vr;
        dr = ur + vi;
        di = ui - vr;
    } else {
        cr = ur + vi;
        ci = ui - vr;
        dr = ur - vi;
        di = ui + vr;
    }
}

// x times w (forward) or times the conjugate of w (inverse).
template <bool Inv, typename V> FFT_INLINE void rotate(V &xr, V &xi, const V &wr, const V &wi)
{
    if constexpr (Inv) {
        const V r = xr * wr + xi * wi;
        xi = xi * wr - xr * wi;
        xr = r;
    } else {
        const V r = xr * wr - xi * wi;
        xi = xr * wi + xi * wr;
        xr = r;
    }
}

// The butterflies of the points a = p[0], b = p[1], c = p[2], d = p[3] (real
// parts r[], imaginary parts m[], a vector or one value each), outputs b, c,
// d rotated by w^2, w, w^3.
template <bool Inv, typename V, typename T>
FFT_INLINE void radix4(T *const r[4], T *const m[4], const V &w1r, const V &w1i, const V &w2r,
                       const V &w2i, const V &w3r, const V &w3i)
{
    V ar, ai, br, bi, cr, ci, dr, di;
    load(ar, r[0]);
    load(ai, m[0]);
    load(br, r[1]);
    load(bi, m[1]);
    load(cr, r[2]);
    load(ci, m[2]);
    load(dr, r[3]);
    load(di, m[3]);
    butterfly<Inv>(ar, ai, br, bi, cr, ci, dr, di);
    rotate<Inv>(br, bi, w2r, w2i);
    rotate<Inv>(cr, ci, w1r, w1i);
    rotate<Inv>(dr, di, w3r, w3i);
    store(r[0], ar);
    store(m[0], ai);
    store(r[1], br);
    store(m[1], bi);
    store(r[2], cr);
    store(m[2], ci);
    store(r[3], dr);
    store(m[3], di);
}

// Points i .. i + lanes - 1 of a pass over a block of 4q points: a = x[i],
// b = x[i + q], c = x[i + 2q], d = x[i + 3q], twiddles w^i, w^2i, w^3i.
template <bool Inv, typename V, typename T>
FFT_INLINE void pass_step(T *re, T *im, long q, const T *w, long i)
{
    T *const r[4] = {re + i, re + i + q, re + i + 2 * q, re + i + 3 * q};
    T *const m[4] = {im + i, im + i + q, im + i + 2 * q, im + i + 3 * q};
    V w1r, w1i, w2r, w2i, w3r, w3i;
    load(w1r, w + i);
    load(w1i, w + q + i);
    load(w2r, w + 2 * q + i);
    load(w2i, w + 3 * q + i);
    load(w3r, w + 4 * q + i);
    load(w3i, w + 5 * q + i);
    radix4<Inv>(r, m, w1r, w1i, w2r, w2i, w3r, w3i);
}

// One radix-4 decimation-in-frequency pass over a block of 4q points.
template <bool Inv, typename V, typename T> FFT_INLINE void pass(T *re, T *im, long q, const T *w)
{
    const long lanes = sizeof(V) / sizeof(T);
    long i = 0;
    for (; i + lanes <= q; i += lanes)
        pass_step<Inv, V>(re, im, q, w, i);
    for (; i < q; i++)
        pass_step<Inv, T>(re, im, q, w, i);
}

// The passes of a block of 2^logM points over blocks larger than 2^stop,
// pass after pass: radix-4 passes over ever smaller blocks, then the last
// pass over blocks of 4 (no twiddles) or 2.
template <bool Inv, typename V, typename T>
FFT_INLINE void small_block(T *re, T *im, int logM, int stop, const T *const tw[])
{
    const long M = 1L << logM;
    int lm = logM;
    for (; lm > stop && lm >= 3; lm -= 2) {
        const long m = 1L << lm;
        for (long b = 0; b < M; b += m)
            pass<Inv, V>(re + b, im + b, m / 4, tw[lm]);
    }
    if (lm <= stop)
        return;
    if (lm == 2) {
        for (long b = 0; b < M; b += 4)
            butterfly<Inv>(re[b], im[b], re[b + 1], im[b + 1], re[b + 2], im[b + 2], re[b + 3],
                           im[b + 3]);
    } else if (lm == 1) {
        for (long b = 0; b < M; b += 2) {
            const T ar = re[b], ai = im[b];
            re[b] = ar + re[b + 1];
            im[b] = ai + im[b + 1];
            re[b + 1] = ar - re[b + 1];
            im[b + 1] = ai - im[b + 1];
        }
    }
}

// The passes over blocks larger than 2^stop of the 2^logN points, depth
// first, so that a block is finished while it is still in cache: before the
// small block at b, the pass of every larger block that starts at b, the
// largest first (the order of a recursion over the quarters).
template <bool Inv, typename V, typename T>
FFT_INLINE void dif(T *re, T *im, int logN, int stop, const T *const tw[])
{
    int leaf = logN;
    while (leaf > kSmallLog)
        leaf -= 2;
    const long N = 1L << logN, L = 1L << leaf;
    for (long b = 0; b < N; b += L) {
        for (int lm = logN; lm > leaf; lm -= 2)
            if ((b & ((1L << lm) - 1)) == 0)
                pass<Inv, V>(re + b, im + b, 1L << (lm - 2), tw[lm]);
        small_block<Inv, V>(re + b, im + b, leaf, stop, tw);
    }
}

FFT_INLINE long reverse_bits(long i, int bits)
{
    long r = 0;
    for (int b = 0; b < bits; b++, i >>= 1)
        r = (r << 1) | (i & 1);
    return r;
}

// The last passes (over blocks of 2^top points, 2^top <= 16, and below) of
// the 16 runs of a tile stored transposed: point c of every run is row
// row[c] of re and of im, so each butterfly is done on whole rows with one
// twiddle for the row.
template <bool Inv, typename V, typename T>
FFT_INLINE void finish_tile(T *re, T *im, const long row[], int top, const T *const tw[])
{
    const long side = 1L << kTileLog, lanes = sizeof(V) / sizeof(T);
    int lm = top;
    for (; lm >= 3; lm -= 2) {
        const long m = 1L << lm, q = m / 4;
        const T *w = tw[lm];
        for (long b = 0; b < side; b += m)
            for (long i = 0; i < q; i++) {
                V w1r, w1i, w2r, w2i, w3r, w3i;
                splat(w1r, w[i]);
                splat(w1i, w[q + i]);
                splat(w2r, w[2 * q + i]);
                splat(w2i, w[3 * q + i]);
                splat(w3r, w[4 * q + i]);
                splat(w3i, w[5 * q + i]);
                const long *p = row + b + i;
                for (long j = 0; j < side; j += lanes) {
                    T *const r[4] = {re + p[0] + j, re + p[q] + j, re + p[2 * q] + j,
                                     re + p[3 * q] + j};
                    T *const mi[4] = {im + p[0] + j, im + p[q] + j, im + p[2 * q] + j,
                                      im + p[3 * q] + j};
                    radix4<Inv>(r, mi, w1r, w1i, w2r, w2i, w3r, w3i);
                }
            }
    }
    for (long b = 0; b < side; b += 1L << lm) {
        for (long j = 0; j < side; j += lanes) {
            T *const r0 = re + row[b] + j, *const r1 = re + row[b + 1] + j;
            T *const i0 = im + row[b] + j, *const i1 = im + row[b + 1] + j;
            V ar, ai, br, bi;
            load(ar, r0);
            load(ai, i0);
            load(br, r1);
            load(bi, i1);
            if (lm == 2) {
                T *const r2 = re + row[b + 2] + j, *const r3 = re + row[b + 3] + j;
                T *const i2 = im + row[b + 2] + j, *const i3 = im + row[b + 3] + j;
                V cr, ci, dr, di;
                load(cr, r2);
                load(ci, i2);
                load(dr, r3);
                load(di, i3);
                butterfly<Inv>(ar, ai, br, bi, cr, ci, dr, di);
                store(r2, cr);
                store(i2, ci);
                store(r3, dr);
                store(i3, di);
            } else {
                const V sr = ar + br, si = ai + bi;
                br = ar - br;
                bi = ai - bi;
                ar = sr;
                ai = si;
            }
            store(r0, ar);
            store(i0, ai);
            store(r1, br);
            store(i1, bi);
        }
    }
}

// Transposes the square of vectors v[0..lanes) (16-byte vectors).
FFT_INLINE void transpose(Vec<double, 16>::V v[2])
{
    const Vec<double, 16>::V a = v[0], b = v[1];
    v[0] = __builtin_shufflevector(a, b, 0, 2);
    v[1] = __builtin_shufflevector(a, b, 1, 3);
}

FFT_INLINE void transpose(Vec<float, 16>::V v[4])
{
    typedef Vec<float, 16>::V V;
    const V a = __builtin_shufflevector(v[0], v[1], 0, 4, 1, 5);
    const V b = __builtin_shufflevector(v[0], v[1], 2, 6, 3, 7);
    const V c = __builtin_shufflevector(v[2], v[3], 0, 4, 1, 5);
    const V d = __builtin_shufflevector(v[2], v[3], 2, 6, 3, 7);
    v[0] = __builtin_shufflevector(a, c, 0, 1, 4, 5);
    v[1] = __builtin_shufflevector(a, c, 2, 3, 6, 7);
    v[2] = __builtin_shufflevector(b, d, 0, 1, 4, 5);
    v[3] = __builtin_shufflevector(b, d, 2, 3, 6, 7);
}

// Copies the tile of 16 runs of 16 points x[(a << high) | mid + c] into buf
// transposed, with both indices bit-reversed: buf[rev c][rev a] (row[c] =
// rev c << 4). Squares of lanes x lanes points move as vectors: the runs
// a0 + rev(l) (l < lanes) go to the consecutive columns rev a0 + l.
template <typename T>
FFT_INLINE void gather_tile(const T *x, T *buf, long mid, int high, const long row[])
{
    typedef typename Vec<T, 16>::V V;
    const int t = kTileLog;
    const long side = 1L << t, lanes = sizeof(V) / sizeof(T), step = side / lanes;
    for (long a0 = 0; a0 < step; a0++) {
        const T *runs[lanes];
        for (long l = 0; l < lanes; l++)
            runs[l] = x + (((a0 + (row[l] >> t)) << high) | mid);
        for (long c0 = 0; c0 < side; c0 += lanes) {
            V v[lanes];
            for (long l = 0; l < lanes; l++)
                load(v[l], runs[l] + c0);
            transpose(v);
            for (long k = 0; k < lanes; k++)
                store(buf + row[c0 + k] + (row[a0] >> t), v[k]);
        }
    }
}

// The tile of middle m read into buf (real parts, then imaginary parts from
// buf + area) and given its last passes.
template <bool Inv, typename V, typename T>
FFT_INLINE void read_tile(const T *re, const T *im, int logN, long m, T *buf,
                          const long row[], const T *const tw[])
{
    const long area = 1L << (2 * kTileLog);
    const int high = logN - kTileLog;
    gather_tile(re, buf, m << kTileLog, high, row);
    gather_tile(im, buf + area, m << kTileLog, high, row);
    finish_tile<Inv, V>(buf, buf + area, row, logN % 2 == 0 ? 4 : 3, tw);
}

// buf written as the tile of middle m, run by run.
template <typename T>
FFT_INLINE void write_tile(T *re, T *im, int logN, long m, const T *buf)
{
    const long side = 1L << kTileLog, area = side * side;
    const int high = logN - kTileLog;
    for (long a = 0; a < side; a++) {
        const long at = (a << high) | (m << kTileLog);
        std::memcpy(re + at, buf + a * side, sizeof(T) * side);
        std::memcpy(im + at, buf + area + a * side, sizeof(T) * side);
    }
}

// Puts the 2^logN points (logN >= 2 kTileLog) from bit-reversed into natural
// order, doing on the way the passes over blocks of 16 points or fewer that
// dif left out. An index i = [a | m | c] (a and c of kTileLog bits) goes to
// [rev c | rev m | rev a]: the points of one middle m form a tile of 16 runs
// of 16 consecutive points, exchanged as a whole with the tile of rev m
// through two buffers, so that each run is read once and written once, in
// order, and the last passes are done on whole rows of a buffer.
template <bool Inv, typename V, typename T>
FFT_INLINE void bit_reverse_tiles(T *re, T *im, int logN, const T *const tw[])
{
    const int mid = logN - 2 * kTileLog;
    const long side = 1L << kTileLog, area = side * side;
    long row[1L << kTileLog];
    for (long a = 0; a < side; a++)
        row[a] = reverse_bits(a, kTileLog) << kTileLog;
    // A tile as it is written to the other: buf[a][c] holds the point
    // [rev c | m | rev a].
    T from_m[2 * area], from_mr[2 * area];
    for (long m = 0; m < (1L << mid); m++) {
        const long mr = reverse_bits(m, mid);
        if (mr < m)
            continue; // exchanged with tile mr
        read_tile<Inv, V>(re, im, logN, m, from_m, row, tw);
        if (mr == m) {
            write_tile(re, im, logN, m, from_m);
        } else {
            read_tile<Inv, V>(re, im, logN, mr, from_mr, row, tw);
            write_tile(re, im, logN, m, from_mr);
            write_tile(re, im, logN, mr, from_m);
        }
    }
}

// The same order for fewer than 2^(2 kTileLog) points, exchange by exchange.
template <typename T> FFT_INLINE void bit_reverse_small(T *re, T *im, int logN)
{
    for (long i = 0; i < (1L << logN); i++) {
        const long j = reverse_bits(i, logN);
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
}

template <bool Inv, typename V, typename T>
FFT_INLINE void transform_in_place(T re[], T im[], int logN, const T *const tw[])
{
    if (logN >= 2 * kTileLog) {
        dif<Inv, V>(re, im, logN, kTileLog, tw);
        bit_reverse_tiles<Inv, V>(re, im, logN, tw);
    } else {
        dif<Inv, V>(re, im, logN, 0, tw);
        bit_reverse_small(re, im, logN);
    }
}

template <typename V, typename T>
FFT_INLINE void transform_signed(int sign, T re[], T im[], int logN, const T *const tw[])
{
    if (sign == 1)
        transform_in_place<true, V>(re, im, logN, tw);
    else
        transform_in_place<false, V>(re, im, logN, tw);
}

// The entry points, one per vector width and precision.
void narrow(int sign, float re[], float im[], int logN, const float *const tw[])
{
    transform_signed<Vec<float, 16>::V>(sign, re, im, logN, tw);
}

void narrow(int sign, double re[], double im[], int logN, const double *const tw[])
{
    transform_signed<Vec<double, 16>::V>(sign, re, im, logN, tw);
}

#if FFT_WIDE_VECTORS
__attribute__((target("avx2"))) void wide(int sign, float re[], float im[], int logN,
                                           const float *const tw[])
{
    transform_signed<Vec<float, 32>::V>(sign, re, im, logN, tw);
}

__attribute__((target("avx2"))) void wide(int sign, double re[], double im[], int logN,
                                           const double *const tw[])
{
    transform_signed<Vec<double, 32>::V>(sign, re, im, logN, tw);
}

bool wide_supported()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#else
template <typename T> void wide(int, T[], T[], int, const T *const[]) {}

bool wide_supported()
{
    return false;
}
#endif

bool use_wide = wide_supported();

template <typename T> void run(long N, int sign, T re[], T im[])
{
    int logN = 0;
    while ((1L << logN) < N)
        logN++;
    const T *tw[kMaxLog + 1] = {};
    bool ok = (sign == -1 || sign == 1) && logN <= kMaxLog;
    for (int lm = logN; ok && lm >= 3; lm -= 2)
        ok = (tw[lm] = twiddles<T>(lm)) != nullptr;
    if (!ok)
        fft_radix2::transform(N, sign, re, im);
    else if (use_wide)
        wide(sign, re, im, logN, tw);
    else
        narrow(sign, re, im, logN, tw);
}

} // namespace

namespace fft_core {

void transform(long N, int sign, float re[], float im[])
{
    run(N, sign, re, im);
}

void transform(long N, int sign, double re[], double im[])
{
    run(N, sign, re, im);
}

bool use_wide_vectors(bool wide)
{
    use_wide = wide && wide_supported();
    return use_wide;
}

} // namespace fft_core
