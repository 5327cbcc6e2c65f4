// The Rayleigh and Love window selections called directly on a station on
// the equator of the spike event's one-region Earth: distance bounds,
// window bounds, a travel time of 1e20, the Love clamping, the window
// record's date and a spectrum file that cannot be written.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "captured_output.h"
#include "CMmProcess.h"
#include "CUtil.h"
#include "korma_spike_test_util.h"
#include "libQLN.h"
#include "test_temp_dir.h"
#include "text_fields.h"

namespace {

using namespace spike;

int count_entries(const std::string &dir)
{
    return static_cast<int>(dir_entries(dir.c_str(), nullptr, LISTING_NAMES).size());
}

struct Select : ::testing::Test {
    Event ev;
    mm_config cfg{};
    station_record sta{};
    mat channels = nullptr;
    CMmProcess proc;
    mm_spectrum spectrum{};

    void SetUp() override
    {
        const std::string r = ev.root.path();
        for (const char *d : {"rl", "spe", "logs", "mod"})
            mkdir(ev.root.file(d).c_str(), 0700);
        const struct {
            char *field;
            std::string value;
        } paths[] = {
            {cfg.r_l_dir, r + "/rl"},          {cfg.spe_dir, r + "/spe"},
            {cfg.log_dir, r + "/logs"},        {cfg.result_dir, r},
            {cfg.response_dir, ev.resp},       {cfg.log_for_resp, r + "/mod"},
            {cfg.earth_model_dir, ev.model.dir.path()}, {cfg.model_name, "zel"},
            {cfg.run_log, r + "/logs/run.log"}, {cfg.debug_log, r + "/logs/debug.log"},
        };
        for (const auto &p : paths)
            copy_text(p.field, QLN_PATH, p.value.c_str());
        cfg.window_len_minute = kWindow / 60.0;
        cfg.delta_min_deg = 10.0;
        cfg.delta_max_deg = 160.0;
        cfg.secure_margin_sec = kMargin;
        cfg.sig_noise_min = 1e5;
        cfg.per_min_sec = 60.0;
        cfg.per_max_sec = 300.0;
        cfg.origin_year = 2009;
        cfg.origin_month = 2;
        cfg.origin_day = 18;
        cfg.origin_hour = 21;
        cfg.origin_minute = 53;
        cfg.origin_second = 45.0;
        cfg.depth_km = kDepth;
        station(30.0, spike_index(30.0) + kWindow, origin_epoch() - kLead);
    }

    void TearDown() override
    {
        free_mat(channels);
        for (double *a : {spectrum.period, spectrum.signal, spectrum.noise, spectrum.snr})
            free_vect(a);
    }

    // Station STA1 at `delta` on the equator: npts samples from `start` on
    // three channels Z, E, N, with their responses. The samples are a small
    // saw of counts: a window of equal samples holds no signal and would
    // be left out.
    void station(double delta, int npts, double start)
    {
        sta = station_record{};
        copy_text(sta.station, sizeof sta.station, "STA1");
        copy_text(sta.network, sizeof sta.network, "G");
        copy_text(sta.location, sizeof sta.location, "00");
        copy_text(sta.band, sizeof sta.band, "LH");
        const char *comp[3] = {"Z", "E", "N"};
        for (int k = 0; k < 3; k++) {
            copy_text(sta.comp[k], sizeof sta.comp[k], comp[k]);
            copy_text(sta.unit[k], sizeof sta.unit[k], "V");
            sta.scale[k] = kScale;
        }
        sta.nvo = 3;
        sta.delta = 1.0;
        sta.stlo = delta;
        sta.npts = npts;
        sta.dStart = start;
        free_mat(channels);
        channels = alloc_mat(3, npts);
        for (int k = 0; k < 3; k++)
            for (int i = 0; i < npts; i++)
                channels[k][i] = (i * 7 + k) % 11 - 5;
        for (const char *c : {"LHZ", "LHN"})
            ev.write_response({"STA1", delta}, c);
    }

    int rayl(char noise)
    {
        int r = 0;
        captured([&] { r = proc.select_rayl(noise, &cfg, &sta, channels, &spectrum); });
        return r;
    }
    int love(char noise, std::string *out = nullptr)
    {
        int r = 0;
        const std::string o = captured([&] { r = proc.select_love(noise, &cfg, &sta, channels, &spectrum); });
        if (out != nullptr)
            *out = o;
        return r;
    }
    std::string run_log() const { return read_file(cfg.run_log); }
};

// Both distance bounds belong to the accepted range, for both wave types.
TEST_F(Select, DistanceBoundsAreAccepted)
{
    CUtil util;
    double delta = 0.0;
    util.dist_azimuth(&delta, 0.0, 0.0, 0.0, 30.0);
    for (double *bound : {&cfg.delta_min_deg, &cfg.delta_max_deg}) {
        const double keep = *bound;
        *bound = delta;
        EXPECT_EQ(rayl(0), 1);
        EXPECT_EQ(love(0), 1);
        *bound = std::nextafter(delta, bound == &cfg.delta_min_deg ? 1e9 : -1e9);
        const mm_spectrum before = spectrum;
        EXPECT_EQ(rayl(0), 0);
        EXPECT_EQ(love(0), 0);
        EXPECT_EQ(spectrum.n, before.n);
        EXPECT_EQ(spectrum.signal, before.signal);
        *bound = keep;
    }
    EXPECT_NE(run_log().find("* Rayleigh delta too small:STA1 delta:  30.0 azim:  90.0\n"),
              std::string::npos);
    EXPECT_NE(run_log().find("* LOVE:STA1 delta:  30.0 azim: 270.0 DELTA TOO LARGE"),
              std::string::npos);
}

// Window lengths the work arrays cannot take are out of window, never an
// overflow; 10 samples is the shortest window (its band may be empty).
TEST_F(Select, WindowLengthsOutOfRange)
{
    const struct {
        double minutes;
        int result;
    } cases[] = {{9.5 / 60.0, 0}, {10.5 / 60.0, 1}, {1e12, 0}, {1e300, 0}, {-1.0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minutes);
        cfg.window_len_minute = c.minutes;
        EXPECT_EQ(rayl(1), c.result);
        EXPECT_EQ(love(1), c.result);
    }
    EXPECT_NE(run_log().find("* STA1  Rayleigh out of window: 9 samples a window\n"),
              std::string::npos);
    EXPECT_NE(run_log().find("* STA1  Love out of window: 6e+13 samples a window\n"),
              std::string::npos);
}

// No model period at or below PER_MAX_SEC: the travel time is 1e20 and
// both signal windows are out of window; the Love noise window still
// stands on its own.
TEST_F(Select, NoTravelTimeIsOutOfWindow)
{
    cfg.per_min_sec = 5.0;
    cfg.per_max_sec = 10.0;
    EXPECT_EQ(rayl(0), 0);
    EXPECT_NE(run_log().find("* STA1  Rayleigh out of window ideb:2147483647 ifin:2147483647 "
                             "propR:1.000E+20"),
              std::string::npos)
        << run_log();
    EXPECT_EQ(love(0), 0);
    EXPECT_NE(run_log().find("* STA1  Love out of window: no travel time (1.000E+20)\n"),
              std::string::npos);
    EXPECT_EQ(spectrum.period, nullptr);
    EXPECT_EQ(love(1), 1);
    EXPECT_NE(spectrum.period, nullptr);
    EXPECT_EQ(spectrum.signal, nullptr);
}

// A noise window (the record's first window length) that overlaps the
// signal window is named, with the overlap, on the console and in the run
// log, for either wave; one that ends before the signal window is not.
TEST_F(Select, NoiseWindowOverlappingTheSignalWindowIsNamed)
{
    EXPECT_EQ(rayl(0) + rayl(1) + love(0) + love(1), 4);
    EXPECT_EQ(run_log().find("overlaps"), std::string::npos);
    // The record opens 200 s before the origin: the signal window opens
    // at sample ideb, inside the noise window of kWindow samples.
    station(30.0, 2400, origin_epoch() - 200.0);
    const int ideb = static_cast<int>(std::trunc(200.0 + 30.0 * kKmPerDeg / kU - kMargin));
    ASSERT_LT(ideb, kWindow);
    std::string out;
    out += captured([&] {
        EXPECT_EQ(proc.select_rayl(0, &cfg, &sta, channels, &spectrum), 1);
        EXPECT_EQ(proc.select_rayl(1, &cfg, &sta, channels, &spectrum), 1);
    });
    mm_spectrum love_spec{};
    out += captured([&] {
        EXPECT_EQ(proc.select_love(0, &cfg, &sta, channels, &love_spec), 1);
        EXPECT_EQ(proc.select_love(1, &cfg, &sta, channels, &love_spec), 1);
    });
    for (double *a : {love_spec.period, love_spec.signal, love_spec.noise})
        free_vect(a);
    for (const char *wave : {"Rayleigh", "Love"}) {
        const std::string line = std::string("* STA1  ") + wave
                                 + " noise window overlaps the signal window by "
                                 + std::to_string(kWindow - ideb) + ".0 s\n";
        EXPECT_NE(out.find(line), std::string::npos) << out;
        EXPECT_NE(run_log().find(line), std::string::npos) << run_log();
    }
}

// The Rayleigh noise window needs np_select + 2 samples.
TEST_F(Select, RayleighNoiseWindowNeedsTwoSpareSamples)
{
    station(30.0, kWindow + 1, origin_epoch() - kLead);
    EXPECT_EQ(rayl(1), 0);
    station(30.0, kWindow + 2, origin_epoch() - kLead);
    EXPECT_EQ(rayl(1), 1);
    EXPECT_EQ(spectrum.n, static_cast<int>(band_periods().size()));
}

// A Love window that opens before the record starts at sample 0; one that
// runs past its end holds zeros beyond the last sample.
TEST_F(Select, LoveWindowIsClampedToTheRecord)
{
    const double tp = 30.0 * kKmPerDeg / kU;
    // The record opens 50 s after the window would.
    station(30.0, 2000, origin_epoch() + tp - kMargin + 50.0);
    std::string out;
    EXPECT_EQ(love(0, &out), 1);
    EXPECT_NE(run_log().find("STA1 Love before the frame : ideb:-50\n"), std::string::npos);
    EXPECT_NE(out.find("with a duration of: 1999.0 sec.\n"), std::string::npos) << out;
    // Its file is dated by the record's start, where its first sample is:
    // read back, it starts there (to the millisecond the header holds).
    const double start = sta.dStart;
    const date_record d = CUtil().sec70_to_date(start);
    char name[128];
    snprintf(name, sizeof name, "/rl/LOV_2009_02_18.STA1.%02d%02d_T_00.SAC", d.hour, d.minute);
    double t0 = 0.0;
    sac h{};
    captured([&] { read_sac_ascii_ONE_COMP(0, (ev.root.path() + name).c_str(), &t0, &h); });
    EXPECT_NEAR(t0, start, 0.001) << name;
    // The record ends 100 samples into the window: the window keeps its
    // start and holds zeros after sample 99.
    const int ideb = static_cast<int>(std::trunc(kLead + tp - kMargin));
    station(30.0, ideb + 100, origin_epoch() - kLead);
    channels[2][ideb + 99] = 7.0;
    EXPECT_EQ(love(0, &out), 1);
    EXPECT_NE(run_log().find("STA1 Love out of the frame: ifin: " + std::to_string(ideb + kWindow)),
              std::string::npos);
    EXPECT_NE(out.find("with a duration of:  99.0 sec.\n"), std::string::npos) << out;
}

// The window record takes its date from the window start: a window opening
// on 1 January after a record that began on 31 December is dated 2010.
TEST_F(Select, WindowDateFromItsOwnStart)
{
    cfg.origin_year = 2009;
    cfg.origin_month = 12;
    cfg.origin_day = 31;
    cfg.origin_hour = 23;
    cfg.origin_minute = 50;
    cfg.origin_second = 0.0;
    CUtil util;
    const double t0 = util.date_to_sec70(2009, 12, 31, 23, 50, 0.0);
    station(30.0, 4000, t0 - 600.0);
    sta.year = 2009;
    sta.jday = 365;
    ASSERT_EQ(rayl(0), 1);
    const double t = t0 + 30.0 * kKmPerDeg / kU - kMargin; // 00:03:53.6 on 1 January
    const date_record d = util.sec70_to_date(t);
    ASSERT_EQ(d.year, 2010);
    char name[128];
    snprintf(name, sizeof name, "/rl/RAYL_2010_01_01.STA1.%02d%02d_Z_00.SAC", d.hour, d.minute);
    const std::string file = read_file(ev.root.path() + name);
    ASSERT_FALSE(file.empty()) << name;
    char line15[64];
    snprintf(line15, sizeof line15, "\n2010\t\t001\t\t%02d\t\t%02d\t\t%02d\n", d.hour, d.minute,
             d.second);
    EXPECT_NE(file.find(line15), std::string::npos);
}

// A signal window whose samples are all equal (zero, or a constant) is left
// out with its reason, for either wave; the noise windows of zeros keep the
// modulus stand-in.
TEST_F(Select, SignalWindowOfEqualSamplesIsLeftOut)
{
    for (const double level : {0.0, 812.5}) {
        SCOPED_TRACE(level);
        for (int k = 0; k < 3; k++)
            for (int i = 0; i < sta.npts; i++)
                channels[k][i] = level;
        std::string out;
        EXPECT_EQ(rayl(0), 0);
        EXPECT_EQ(love(0, &out), 0);
        EXPECT_EQ(spectrum.signal, nullptr);
    }
    const std::string log = run_log();
    EXPECT_NE(log.find("* STA1  Rayleigh window left out: the Z samples are all equal (no signal)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("* STA1  Love window left out: the transverse samples are all equal (no "
                       "signal)\n"),
              std::string::npos);
    // One horizontal dead, the other alive: the transverse trace holds a
    // signal and is measured.
    for (int i = 0; i < sta.npts; i++)
        channels[2][i] = (i * 3) % 5;
    EXPECT_EQ(love(0), 1);
    EXPECT_EQ(love(1), 1);
    station(30.0, spike_index(30.0) + kWindow, origin_epoch() - kLead);
    for (int i = 0; i < sta.npts; i++)
        channels[0][i] = 0.0;
    channels[0][spike_index(30.0)] = 500.0;
    EXPECT_EQ(rayl(0), 1);
    EXPECT_EQ(rayl(1), 1);
}

// No channel classified 'Z': the Rayleigh window stays zero (amplitude 1.0,
// the modulus of zero), no window file is written and channel 0's response
// corrects it.
TEST_F(Select, NoVerticalChannel)
{
    copy_text(sta.comp[0], sizeof sta.comp[0], "1");
    channels[0][spike_index(30.0)] = 500.0;
    ev.write_response({"STA1", 30.0}, "LH1");
    ASSERT_EQ(rayl(0), 1);
    ASSERT_EQ(spectrum.n, static_cast<int>(band_periods().size()));
    for (int i = 0; i < spectrum.n; i++)
        EXPECT_NEAR(spectrum.signal[i], 1.0, 1e-12);
    EXPECT_EQ(read_file(ev.root.file("logs/debug.log")).find(" kv:"), std::string::npos);
    EXPECT_NE(read_file(ev.root.file("logs/debug.log")).find("RESP.G.STA1.00.LH1\n"),
              std::string::npos);
    EXPECT_EQ(count_entries(ev.root.file("rl")), 0);
}

// A spectrum file that cannot be written: the band is still kept, its
// arrays sized from the band's own bin count.
TEST_F(Select, SpectrumFileThatCannotBeWritten)
{
    copy_text(cfg.spe_dir, sizeof cfg.spe_dir, ev.root.file("no/such/dir").c_str());
    const std::string out = captured([&] { proc.select_rayl(0, &cfg, &sta, channels, &spectrum); });
    EXPECT_NE(out.find(" pb to open "), std::string::npos);
    ASSERT_EQ(spectrum.n, static_cast<int>(band_periods().size()));
    EXPECT_DOUBLE_EQ(spectrum.period[spectrum.n - 1], band_periods().back());
}

} // namespace
