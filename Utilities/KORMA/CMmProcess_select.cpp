// Rayleigh and Love window selection: the signal or noise window of one
// station cut, written, detrended, tapered and transformed, its amplitude
// corrected for the instrument, and the period band kept.
#include "CMmProcess.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CFourier.h"
#include "CNumeric.h"
#include "CResponse.h"
#include "CSacFile.h"
#include "CTpropag.h"
#include "CUtil.h"
#include "mat_scratch.h"
#include "text_fields.h"

namespace {

// Windows shorter than this have no taper and no smoothed spectrum.
const double kMinWindow = 10.0;
// Longest window, in samples, that the work arrays are made for (the FFT
// length of twice this still fits an int).
const double kMaxWindow = 1 << 28;
// The travel time that says no model period qualified.
const double kNoTravelTime = 1e20;

// An index or count held in a double, printed as an int: clamped.
int clamp_int(double x)
{
    if (!(x > INT_MIN))
        return INT_MIN;
    if (x > INT_MAX)
        return INT_MAX;
    return static_cast<int>(x);
}

// Samples of one window: WINDOW_LEN_MINUTE x 60 / delta, truncated, in
// double. False when it is not a usable length (under 10 samples, too long
// for the work arrays, or not a number).
bool window_samples(const mm_config *cfg, const station_record *sta, double *np)
{
    *np = std::trunc(cfg->window_len_minute * 60.0 / sta->delta);
    return *np >= kMinWindow && *np <= kMaxWindow;
}

// Distance gate: false, after the run-log line `too_small` or `too_large`
// (station, delta, angle; on the console too with `shown`), when delta
// lies outside [DELTA_MIN_DEG, DELTA_MAX_DEG]; both bounds are accepted. A
// station at the epicentre, where the distance term is infinite, is left
// out too (console and run log).
bool in_distance_range(const mm_config *cfg, const char *station, double delta, double angle,
                       const char *too_small, const char *too_large, bool shown)
{
    CUtil util;
    const char *why = delta < cfg->delta_min_deg   ? too_small
                      : delta > cfg->delta_max_deg ? too_large
                                                   : nullptr;
    if (why == nullptr) {
        if (delta > 0.0)
            return true;
        const char *at_epicentre = "* %s  station at the epicentre (delta 0): left out\n";
        printf(at_epicentre, station);
        util.log_line(cfg->run_log, at_epicentre, station);
        return false;
    }
    if (shown)
        util.log_and_print(cfg->run_log, why, station, delta, angle);
    else
        util.log_line(cfg->run_log, why, station, delta, angle);
    return false;
}

// Why a window is left out rather than measured through the modulus
// routine's stand-in 1.0 for an empty bin.
const char kNotFinite[] = "a sample is not finite";
const char kOverflow[] = "the scaled samples overflow";
const char kVanished[] = "no signal left after scaling";
const char kCorrected[] = "the corrected spectrum is not finite";

// Console and run-log line naming the station, the wave and the reason;
// returns 0, the result of a selection that leaves the window out.
int left_out(const mm_config *cfg, const char *station, const char *wave, const char *why)
{
    const char *format = "* %s  %s window left out: %s\n";
    printf(format, station, wave, why);
    CUtil().log_line(cfg->run_log, format, station, wave, why);
    return 0;
}

// A signal window whose samples are all equal (all zero, or a constant)
// holds no signal: the channel is left out of that wave rather than
// measured through the modulus stand-in or rounding residues.
bool all_equal(const double *x, int n)
{
    for (int i = 1; i < n; i++)
        if (x[i] != x[0])
            return false;
    return true;
}

// Why a signal window of the trace `which` is left out when all_equal.
std::string no_signal(const char *which)
{
    return std::string("the ") + which + " samples are all equal (no signal)";
}

// What the samples x[0..n) of a window hold.
enum window_content { WINDOW_ZERO, WINDOW_SIGNAL, WINDOW_NOT_FINITE };

window_content content_of(const double *x, int n)
{
    window_content c = WINDOW_ZERO;
    for (int i = 0; i < n; i++) {
        if (!std::isfinite(x[i]))
            return WINDOW_NOT_FINITE;
        if (x[i] != 0.0)
            c = WINDOW_SIGNAL;
    }
    return c;
}

// Bins [*first, *end) of the band of an n-bin spectrum, widened by `reach`
// bins on each side within [1, n); empty when the band is.
void band_range(int n, double df, const mm_config *cfg, int reach, int *first, int *end)
{
    const double fmax = 1.0 / cfg->per_min_sec, fmin = 1.0 / cfg->per_max_sec;
    *first = n;
    *end = 0;
    for (int j = 1; j < n; j++) {
        const double f = j * df;
        if (f >= fmin && f <= fmax) {
            *first = j < *first ? j : *first;
            *end = j + 1;
        }
    }
    if (*end == 0)
        return;
    *first = *first - reach > 1 ? *first - reach : 1;
    *end = *end + reach < n ? *end + reach : n;
}

// Number of bins j in [1, n) with fmin <= j df <= fmax: the band that the
// spectrum file and the band selection keep.
int band_bins(int n, double df, double fmax, double fmin)
{
    int count = 0;
    for (int j = 1; j < n; j++) {
        const double f = j * df;
        if (f >= fmin && f <= fmax)
            count++;
    }
    return count;
}

// The window record: the window start t broken down (its own year and day
// of the year), the station's interval, coordinates and location, np
// samples.
station_record window_record(double t, const station_record *sta, int np)
{
    CUtil util;
    station_record w{};
    static_cast<time_fields &>(w) = util.sec70_to_date(t);
    w.delta = sta->delta;
    w.stla = sta->stla;
    w.stlo = sta->stlo;
    w.stel = sta->stel;
    w.npts = np;
    copy_text(w.location, sizeof w.location, sta->location);
    return w;
}

// Takes the channel's scale, the station name and the channel's
// component letter into the window record.
void take_channel(station_record *w, const station_record *sta, int k)
{
    w->scale[0] = sta->scale[k];
    copy_text(w->station, sizeof w->station, sta->station);
    copy_text(w->comp[0], sizeof w->comp[0], sta->comp[k]);
}

// Amplitude spectrum of the window in tRE: taper, FFT, np_fft halved to
// the number of bins, modulus, triangular smoothing. Null, or why the
// window is left out: a bin that reaches the band (itself or through the
// smoothing) overflows, or vanishes although the window is not all zero.
// An all-zero window keeps the modulus routine's stand-in.
const char *amplitude_spectrum(CFourier *fo, double dt, const mm_config *cfg, bool zero_window)
{
    fo->taper_ends(fo->np_select, fo->tRE);
    fo->fft(dt, fo->tRE, fo->tIM, fo->np_fft, -1);
    fo->np_fft /= 2;
    int first = 0, end = 0;
    band_range(fo->np_fft, fo->Df, cfg, 3, &first, &end);
    for (int j = first; j < end; j++) {
        const double s = fo->tRE[j] * fo->tRE[j] + fo->tIM[j] * fo->tIM[j];
        if (!std::isfinite(s))
            return kOverflow;
        if (!(s > 0.0) && !zero_window)
            return kVanished;
    }
    fo->cal_modulus(fo->tRE, fo->tIM, fo->np_fft);
    fo->lissage_triang(0, fo->np_fft, fo->np_fft, fo->tRE);
    return nullptr;
}

// True when the corrected spectrum in tRE is finite over the band.
bool band_finite(const CFourier *fo, const mm_config *cfg)
{
    int first = 0, end = 0;
    band_range(fo->np_fft, fo->Df, cfg, 0, &first, &end);
    for (int j = first; j < end; j++)
        if (!std::isfinite(fo->tRE[j]))
            return false;
    return true;
}

// Writes the spectrum file and keeps the band of the corrected amplitude
// in tRE: periods and signal (signal window) or noise (noise window),
// sized from the band's bin count. False when an array cannot be made.
bool keep_band(CFourier *fo, const mm_config *cfg, const station_record *sta, const char *type,
               char noise, mm_spectrum *spectrum)
{
    const double fmax = 1.0 / cfg->per_min_sec;
    const double fmin = 1.0 / cfg->per_max_sec;
    const int n = fo->np_fft;
    const int bins = band_bins(n, fo->Df, fmax, fmin);
    fo->write_spectrum_xls(n, fo->Df, cfg->spe_dir, sta->station, type, sta->location, fmax, fmin,
                           fo->tRE);
    const int room = bins > 0 ? bins : 1;
    vecteur period = spectrum->period;
    vecteur values = alloc_vect(room);
    if (period == nullptr)
        period = alloc_vect(room);
    if (values == nullptr || period == nullptr) {
        free_vect(values);
        if (period != spectrum->period)
            free_vect(period);
        return false;
    }
    spectrum->period = period;
    vecteur *slot = noise ? &spectrum->noise : &spectrum->signal;
    free_vect(*slot);
    *slot = values;
    spectrum->n = fo->select_band(n, fo->Df, fmax, fmin, fo->tRE, spectrum->period, values);
    return true;
}

// What both selections start from: the station's distance and azimuths,
// the window length in samples and the origin time.
struct selection_start {
    double delta; // distance, degrees
    double azim;  // azimuth of the station at the epicentre, degrees
    double bazim; // back azimuth, degrees
    double np;    // samples of a window (window_samples)
    bool usable;  // np is a usable window length
    double t0;    // origin time, epoch seconds
};

// The start of a selection of wave 'R' or 'L': the selection's run-log line
// (signal window only), the distance gate, the window length and the
// origin time. False when the station lies outside the distance range.
bool start_selection(char wave, char noise, const mm_config *cfg, const station_record *sta,
                     selection_start *s)
{
    CUtil util;
    const bool love = wave == 'L';
    double from_epicentre = 0.0, from_station = 0.0;
    s->azim = util.dist_azimuth(&from_epicentre, cfg->epi_lat, cfg->epi_lon, sta->stla, sta->stlo);
    s->bazim = util.dist_azimuth(&from_station, sta->stla, sta->stlo, cfg->epi_lat, cfg->epi_lon);
    s->delta = love ? from_station : from_epicentre;
    if (!noise && !love)
        util.log_line(cfg->run_log,
                      "RAYLEIGH SELECTION station :%s_%s_%s_%s_%s delta: %5.1f azim: %5.1f "
                      "bazim:%5.1lf \n",
                      sta->station, sta->network, sta->location, sta->band, sta->comp[0],
                      s->delta, s->azim, s->bazim);
    if (!noise && love)
        util.log_line(cfg->run_log,
                      "LOVE SELECTION station    :%s_%s_%s_%s delta: %5.1f azim: %5.1f "
                      "bazim:%5.1lf \n",
                      sta->station, sta->network, sta->location, sta->band, s->delta, s->azim,
                      s->bazim);
    const bool in_range =
        love ? in_distance_range(cfg, sta->station, s->delta, s->bazim,
                                 "* LOVE:%s delta: %5.1f azim: %5.1f DELTA TOO SHORT ",
                                 "* LOVE:%s delta: %5.1f azim: %5.1f DELTA TOO LARGE", false)
             : in_distance_range(cfg, sta->station, s->delta, s->azim,
                                 "* Rayleigh delta too small:%s delta: %5.1f azim: %5.1f\n",
                                 "* Rayleigh delta too large:%s delta: %5.1f azim: %5.1f\n", true);
    if (!in_range)
        return false;
    s->usable = window_samples(cfg, sta, &s->np);
    s->t0 = util.date_to_sec70(cfg->origin_year, cfg->origin_month, cfg->origin_day,
                               cfg->origin_hour, cfg->origin_minute, cfg->origin_second);
    return true;
}

// The work arrays of fo sized for a window of np samples (np_select, the
// FFT length, the frequency step), and the window's record from time t.
station_record open_window(CFourier *fo, double np, double t, const station_record *sta)
{
    fo->np_select = static_cast<int>(np);
    fo->np_fft = fo->select_npfr(fo->np_select);
    fo->Df = 1.0 / (fo->np_fft * sta->delta);
    return window_record(t, sta, fo->np_select);
}

// The end of a selection of wave 'R' or 'L' on the window in fo->tRE (all
// zero: zero_window): the trend removed, the amplitude spectrum, the
// response of channel k taken out, the spectrum file written and the band
// kept in *spectrum. Returns 1; 0 when the window is left out (left_out) or,
// after a run-log line, when the band's arrays cannot be made.
int corrected_band(char wave, CFourier *fo, mm_config *cfg, station_record *sta, int k,
                   const char *type, char noise, bool zero_window, mm_spectrum *spectrum)
{
    const char *name = wave == 'R' ? "Rayleigh" : "Love";
    CUtil util;
    CNumeric num;
    num.remove_linear_trend(0, fo->np_select, fo->tRE);
    if (const char *why = amplitude_spectrum(fo, sta->delta, cfg, zero_window))
        return left_out(cfg, sta->station, name, why);

    char resp[QLN_PATH];
    snprintf(resp, sizeof resp, "RESP.%s.%s.%s.%s%s", sta->network, sta->station, sta->location,
             sta->band, sta->comp[k]);
    if (wave == 'R')
        util.log_line(cfg->debug_log, "%s\n", resp);
    else
        printf(" calling instrumental response\n");
    CResponse response;
    response.correct_response(cfg, sta, resp, fo->np_fft, fo->Df, fo->tRE);
    if (wave == 'R')
        util.log_line(cfg->debug_log, "response computed\n");
    else
        printf(" after instrumental response\n");
    if (!band_finite(fo, cfg))
        return left_out(cfg, sta->station, name, kCorrected);

    if (!keep_band(fo, cfg, sta, type, noise, spectrum)) {
        util.log_line(cfg->run_log, "pb to alloc the spectrum of %s\n", sta->station);
        return 0;
    }
    return 1;
}

// After a selection of window `first` (its first sample in the channels)
// that kept its band: a signal window's start is noted in *spectrum; a noise
// window (the record's first np samples) that overlaps the signal window
// noted is named, with the overlap in seconds, on the console and in the
// run log. Its ratios then compare the signal partly with itself.
void note_window(char noise, int first, double np, const mm_config *cfg,
                 const station_record *sta, const char *wave, mm_spectrum *spectrum)
{
    if (!noise) {
        spectrum->signal_first = first;
        return;
    }
    if (spectrum->signal == nullptr || !(spectrum->signal_first < np))
        return;
    CUtil().log_and_print(cfg->run_log,
                          "* %s  %s noise window overlaps the signal window by %.1f s\n",
                          sta->station, wave, (np - spectrum->signal_first) * sta->delta);
}

} // namespace

int CMmProcess::select_rayl(char noise, mm_config *cfg, station_record *sta, double **channels,
                            mm_spectrum *spectrum)
{
    CUtil util;
    selection_start sel;
    if (!start_selection('R', noise, cfg, sta, &sel))
        return 0;

    CTpropag tprop;
    const double tp = tprop.Calcul_Tpropag_R_L(0, 0, cfg->per_min_sec, cfg->per_max_sec,
                                               cfg->epi_lat, cfg->epi_lon, sta->stla, sta->stlo,
                                               sta->station, cfg->earth_model_dir, cfg->log_dir,
                                               "zel");
    // The window's place in double: a travel time of 1e20 or a window
    // longer than the record never turns into an index.
    double t = sta->dStart;
    double ideb = 0.0;
    const char *type = "NOISE_Z";
    if (!noise) {
        t = sel.t0 + tp - cfg->secure_margin_sec;
        ideb = std::trunc((t - sta->dStart) / sta->delta);
        type = "RAYL";
    }
    const double ifin = ideb + sel.np;
    const double last = static_cast<double>(sta->npts) - 1.0;
    if (!sel.usable) {
        util.log_line(cfg->run_log, "* %s  Rayleigh out of window: %.4g samples a window\n",
                      sta->station, sel.np);
        printf("* %s  Rayleigh out of window: %.4g samples a window\n", sta->station, sel.np);
        return 0;
    }
    if (!(ideb >= 0.0) || ideb >= last) {
        util.log_and_print(cfg->run_log,
                           "* %s  Rayleigh out of window ideb:%d ifin:%d propR:%1.3E dStart: "
                           "%1.3E  t0:%1.3E\n",
                           sta->station, clamp_int(ideb), clamp_int(ifin), t, sta->dStart, sel.t0);
        printf("* %s  Rayleigh out of window ideb:%d \n", sta->station, clamp_int(ideb));
        return 0;
    }
    if (ifin >= last || ifin < 1.0) {
        util.log_and_print(cfg->run_log, "* %s Rayleigh out of window %d %d\n", sta->station,
                           clamp_int(ideb), clamp_int(ifin));
        if (ifin >= last)
            printf("* %s  Rayleigh out of window  ifin:%d > lNpt\n", sta->station, clamp_int(ifin));
        else
            printf("* %s  Rayleigh out of window  ifin:%d \n", sta->station, clamp_int(ifin));
        return 0;
    }
    const int first = static_cast<int>(ideb);
    CFourier fo;
    station_record w = open_window(&fo, sel.np, t, sta);
    printf(" Rayleigh frame start at: %02d/%02d/%02d %02d:%02d:%02d with duration: %5.1f sec.\n",
           w.day, w.month, w.year, w.hour, w.minute, w.second, (ifin - ideb) * sta->delta);

    const scratch_vect re(alloc_vect(fo.np_fft));
    if (!re) {
        util.log_line(cfg->run_log, "pb to alloc tRE");
        return 0;
    }
    const scratch_vect im(alloc_vect(fo.np_fft));
    if (!im) {
        util.log_line(cfg->run_log, "pb to alloc tIM");
        return 0;
    }
    fo.tRE = re.get();
    fo.tIM = im.get();
    util.log_line(cfg->debug_log, "ideb: %d np_select:%d ideb + np_elect:%d CFourier.np_fft:%d\n",
                  first, fo.np_select, first + fo.np_select, fo.np_fft);

    CNumeric num;
    int kv = 0;
    window_content content = WINDOW_ZERO;
    for (int k = 0; k < sta->nvo; k++) {
        if (util.component_letter(sta->comp[k]) != 'Z')
            continue;
        kv = k;
        take_channel(&w, sta, k);
        memcpy(fo.tRE, channels[k] + first, sizeof(double) * static_cast<size_t>(fo.np_select));
        content = content_of(fo.tRE, fo.np_select);
        if (content == WINDOW_NOT_FINITE)
            return left_out(cfg, sta->station, "Rayleigh", kNotFinite);
        if (!noise && all_equal(fo.tRE, fo.np_select))
            return left_out(cfg, sta->station, "Rayleigh", no_signal(sta->comp[k]).c_str());
        CSacFile writer;
        writer.write_sac_file(type, cfg->r_l_dir, &w, fo.tRE);
        num.scale_values(0, fo.np_fft, 1e6 / sta->scale[k], fo.tRE);
        util.log_line(cfg->debug_log, " kv:%d ax:%s\n", k, sta->comp[k]);
    }
    if (!corrected_band('R', &fo, cfg, sta, kv, type, noise, content == WINDOW_ZERO, spectrum))
        return 0;
    note_window(noise, first, sel.np, cfg, sta, "Rayleigh", spectrum);
    return 1;
}

int CMmProcess::select_love(char noise, mm_config *cfg, station_record *sta, double **channels,
                            mm_spectrum *spectrum)
{
    selection_start sel;
    if (!start_selection('L', noise, cfg, sta, &sel))
        return 0;
    CUtil util;
    if (!sel.usable) {
        util.log_line(cfg->run_log, "* %s  Love out of window: %.4g samples a window\n",
                      sta->station, sel.np);
        return 0;
    }
    const double np = sel.np;
    const double npts = static_cast<double>(sta->npts);
    double t = sta->dStart;
    double ideb = 0.0;
    double ifin = np;
    const char *type = "NOISE_T";
    if (!noise) {
        CTpropag tprop;
        const double tp = tprop.Calcul_Tpropag_R_L(1, 0, cfg->per_min_sec, cfg->per_max_sec,
                                                   cfg->epi_lat, cfg->epi_lon, sta->stla,
                                                   sta->stlo, sta->station, cfg->earth_model_dir,
                                                   cfg->log_dir, "zel");
        printf(" propag Love:%f s. dif. beg.of file and H0:%f\n", tp, sta->dStart - sel.t0);
        if (!(tp < kNoTravelTime)) {
            util.log_line(cfg->run_log, "* %s  Love out of window: no travel time (%1.3E)\n",
                          sta->station, tp);
            return 0;
        }
        t = sel.t0 + tp - cfg->secure_margin_sec;
        ideb = std::trunc((t - sta->dStart) / sta->delta);
        ifin = ideb + np;
        printf("***** LOVE:  ideb:%d ifin: %d\n", clamp_int(ideb), clamp_int(ifin));
        type = "LOV";
    } else {
        printf("** NOISE of LOVE:  ideb:%d ifin: %d\n", clamp_int(ideb), clamp_int(ifin));
    }
    // Clamped to the record; ifin only bounds the printed duration.
    if (ideb < 0.0) {
        util.log_line(cfg->run_log, "%s Love before the frame : ideb:%d\n", sta->station,
                      clamp_int(ideb));
        ideb = 0.0;
        ifin = npts - 1.0;
        // The window now opens with the record: its file is dated so.
        t = sta->dStart;
    }
    if (ifin < 0.0)
        ifin = npts - 1.0;
    if (ifin > npts) {
        util.log_line(cfg->run_log, "%s Love out of the frame: ifin: %d \n", sta->station,
                      clamp_int(ifin));
        ifin = npts - 1.0;
    }
    // Samples that the record holds from ideb on (none when the window
    // opens at or after its end).
    const int held = ideb >= npts ? 0 : static_cast<int>(std::fmin(np, npts - ideb));
    const int first = held > 0 ? static_cast<int>(ideb) : 0;

    CFourier fo;
    station_record w = open_window(&fo, np, t, sta);
    printf(" Love frame start at: %02d/%02d/%02d %02d:%02d:%02d with a duration of: %5.1f "
           "sec.\n",
           w.day, w.month, w.year, w.hour, w.minute, w.second, (ifin - ideb) * sta->delta);

    const scratch_vect north(alloc_vect(fo.np_select)), east(alloc_vect(fo.np_select)),
        trans(alloc_vect(fo.np_select)), re(alloc_vect(fo.np_fft)), im(alloc_vect(fo.np_fft));
    if (!north || !east || !trans || !re || !im)
        return 0;
    fo.tRE = re.get();
    fo.tIM = im.get();

    CNumeric num;
    int counted = 0, kn = 0;
    window_content content = WINDOW_ZERO;
    for (int k = 0; k < sta->nvo; k++) {
        const char letter = util.component_letter(sta->comp[k]);
        if (letter != 'N' && letter != 'E')
            continue;
        take_channel(&w, sta, k);
        util.log_line(cfg->debug_log, " kv:%d ax:%s\n", k, sta->comp[k]);
        vecteur dst = letter == 'N' ? north.get() : east.get();
        if (letter == 'N')
            kn = k;
        if (held > 0)
            memcpy(dst, channels[k] + first, sizeof(double) * static_cast<size_t>(held));
        const window_content c = content_of(dst, fo.np_select);
        if (c == WINDOW_NOT_FINITE)
            return left_out(cfg, sta->station, "Love", kNotFinite);
        if (c == WINDOW_SIGNAL)
            content = c;
        num.scale_values(0, fo.np_select, 1e6 / sta->scale[k], dst);
        counted++;
    }
    if (counted != 2)
        return 0;

    // The back azimuth is in degrees.
    const double b = sel.bazim * 4.0 * atan(1.0) / 180.0;
    for (int i = 0; i < fo.np_select; i++)
        trans.get()[i] = cos(b) * east.get()[i] - sin(b) * north.get()[i];
    if (content_of(trans.get(), fo.np_select) == WINDOW_NOT_FINITE)
        return left_out(cfg, sta->station, "Love", kOverflow);
    // The trace measured is the transverse one: one dead horizontal leaves
    // the other's share of it.
    if (!noise && all_equal(trans.get(), fo.np_select))
        return left_out(cfg, sta->station, "Love", no_signal("transverse").c_str());
    copy_text(w.comp[0], sizeof w.comp[0], "T");
    CSacFile writer;
    writer.write_sac_file(type, cfg->r_l_dir, &w, trans.get());

    memcpy(fo.tRE, trans.get(), sizeof(double) * static_cast<size_t>(fo.np_select));
    num.remove_mean(0, fo.np_select, fo.tRE);
    if (!corrected_band('L', &fo, cfg, sta, kn, type, noise, content == WINDOW_ZERO, spectrum))
        return 0;
    note_window(noise, first, np, cfg, sta, "Love", spectrum);
    return 1;
}
