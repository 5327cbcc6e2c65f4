/*
 * Computes sliding-window spectra of one trace range. tf_resolve_defaults fills dLen, fmin and
 * fmax, tf_make_plan derives the windows and the band, and QLN_TF_select_window applies both. Each
 * window is centred, tapered and transformed, and its moduli are stored as one row of p->TF. The
 * largest band modulus over all windows then becomes the 0 dB reference for every row. On any
 * refusal, TF is left released and null.
 */
#include "tf_analysis.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Taper of one window by the code of tf_param::window_type.
void taper(int window_type, int len, float x[])
{
    switch (window_type) {
    case 2:
        QLN_Hamming(0, len, x);
        break;
    case 3:
        QLN_Blackman(0, len, x);
        break;
    case 4:
        QLN_Hanning(0, len, x);
        break;
    case 5:
        QLN_Exponantial(0, len, x);
        break;
    default:
        // Any code not listed above gets the general Hanning taper, with len/5 as its third
        // argument.
        QLN_Hanning_general(0, len, len / 5, x);
        break;
    }
}

// Index of frequency f in steps of Df, truncated, bounded to [0, nfreq]
// before the conversion (a huge quotient would not fit an int).
int frequency_index(double f, double Df, int nfreq)
{
    const double q = f / Df;
    // The negated test also sends NaN to index 0.
    if (!(q >= 0))
        return 0;
    // Example: a quotient of 1e300 gives nfreq rather than an overflowing conversion.
    if (q >= nfreq)
        return nfreq;
    return static_cast<int>(q);
}

void drop_matrix(tf_param *p)
{
    free_fmat(p->TF);
    p->TF = nullptr;
}

} // namespace

void tf_resolve_defaults(tf_param *p, double window_len, double fmin, double fmax)
{
    // Example: dt 0.25 gives dLen 12.5 s when the window is 0, and a cap of 1 Hz. The cap is
    // recomputed from the command-line value on each call, so one trace's cap never carries over
    // to the next.
    p->dLen = window_len == 0 ? 50 * p->dt : window_len;
    const double cap = 1 / (4 * p->dt);
    p->fmax = fmax > cap ? cap : fmax;
    p->fmin = fmin;
}

const char *tf_make_plan(int n, double dt, double dLen, double fmin, double fmax, tf_plan *plan)
{
    // Comparisons with NaN are false, so a NaN dt is refused here too.
    if (!(dt > 0) || !std::isfinite(dt))
        return "the sampling interval is not a positive number";
    // dLen/dt may be far beyond an int: compared before it is converted.
    const double samples = dLen / dt;
    // A negative or NaN window is refused before any conversion.
    if (!(samples >= 0))
        return "the window is shorter than 2 samples";
    const int quarter = n / 4;
    // Example: n 1000, dt 0.25 and dLen 100 ask for 400 samples, and the quarter, 250, is kept.
    plan->iLen = samples >= quarter ? quarter : static_cast<int>(samples);
    if (plan->iLen < 2)
        return "the window is shorter than 2 samples";
    plan->step = plan->iLen / 2;
    // Example: n 36000, iLen 160 and step 80 give 448 windows.
    plan->nwin = (n - plan->iLen) / plan->step;
    if (plan->nwin < 2)
        plan->nwin = 2;
    plan->npfr = select_npfr(plan->iLen);
    plan->nfreq = plan->npfr / 2;
    // Example from the plan tests: iLen 160 gives npfr 256, so at dt 0.5 Df is 0.0078125 Hz.
    plan->Df = (1.0 / plan->npfr) / dt;
    plan->kmin = frequency_index(fmin, plan->Df, plan->nfreq);
    plan->kmax = frequency_index(fmax, plan->Df, plan->nfreq);
    // Example: fmin and fmax both 0.2 map to one index, which leaves an empty band.
    if (plan->kmin >= plan->kmax)
        return "the frequency band holds no spectral value";
    return nullptr;
}

void convert_2_DB(int n1, int n2, double ref, float x[])
{
    for (int i = n1; i < n2; i++)
        x[i] = static_cast<float>(20 * std::log10(ref / x[i]));
}

const char *QLN_TF_select_window(tf_param *p, const float *signal)
{
    // The old matrix is released first, so every refusal below leaves TF null.
    drop_matrix(p);
    tf_plan plan;
    const char *why = tf_make_plan(p->ifin - p->ideb, p->dt, p->dLen, p->fmin, p->fmax, &plan);
    if (why != nullptr)
        return why;
    p->iLen = plan.iLen;
    p->step = plan.step;
    p->nwin = plan.nwin;
    p->nfreq = plan.nfreq;
    p->Df = plan.Df;
    printf(" nWIn: %d iLen: %d nfreq2: %d Df:%f\n", p->nwin, p->iLen, plan.npfr, p->Df);
    printf("dans QLN_TF_select_window ideb: %ld ifin: %ld\n", static_cast<long>(p->ideb),
           static_cast<long>(p->ifin));

    p->TF = alloc_fmat(p->nwin, p->nfreq);
    fvecteur re = alloc_fvect(plan.npfr);
    fvecteur im = alloc_fvect(plan.npfr);
    if (p->TF == nullptr || re == nullptr || im == nullptr) {
        drop_matrix(p);
        free_fvect(re);
        free_fvect(im);
        return "storage for its spectra cannot be allocated";
    }

    const size_t fft_bytes = sizeof(float) * static_cast<size_t>(plan.npfr);
    const size_t row_bytes = sizeof(float) * static_cast<size_t>(p->nfreq);
    double maxi_lineaire = 0.0;
    int w_max = 0;
    int w = 0;
    int i = p->ideb;
    for (;;) {
        // Zeroing pads the window from iLen up to npfr and clears the previous window's imaginary
        // part.
        memset(re, 0, fft_bytes);
        memset(im, 0, fft_bytes);
        memcpy(re, signal + i, sizeof(float) * static_cast<size_t>(p->iLen));
        QLN_centrage(0, p->iLen, re);
        taper(p->window_type, p->iLen, re);
        QLN_fft(-1, plan.npfr, p->dt, re, im);
        // Only the first nfreq values of re are kept as the row.
        QLN_cal_modulus(p->nfreq, re, im);
        if (p->smoothing != 0)
            QLN_lissage_triang(0, p->nfreq, re);
        // The band maximum of this window; the largest over all windows becomes the 0 dB
        // reference.
        const double m = h_maxi(plan.kmin, plan.kmax, re);
        // On a tie the later window wins.
        if (m >= maxi_lineaire) {
            maxi_lineaire = m;
            w_max = w;
        }
        memcpy(p->TF[w], re, row_bytes);
        i += p->step;
        w++;
        // Example: 800 samples with iLen 100 and step 50 stop after 14 windows, with i at 700 and
        // w equal to nwin.
        if (i > p->ifin || i + p->iLen > p->ifin || w >= p->nwin)
            break;
    }
    free_fvect(re);
    free_fvect(im);
    printf("***<<<***>>>  nwin:%d maxi_lineaire: %f , indice maxi: %d sortie while ->kFreq:%d "
           "ifin:%d\n",
           w, maxi_lineaire, w_max, w, i + p->iLen);
    // nwin becomes the number of rows actually filled.
    p->nwin = w;

    // A zero or non-finite reference, or any non-finite dB value, refuses the trace; the scan
    // stops at the first such value.
    bool finite = std::isfinite(maxi_lineaire) && maxi_lineaire > 0;
    for (int r = 0; r < p->nwin && finite; r++) {
        convert_2_DB(0, p->nfreq, maxi_lineaire, p->TF[r]);
        for (int k = 0; k < p->nfreq && finite; k++)
            finite = std::isfinite(p->TF[r][k]);
    }
    if (!finite) {
        drop_matrix(p);
        return "its spectra are not finite numbers";
    }
    return nullptr;
}
