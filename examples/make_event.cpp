// make_event: writes a synthetic earthquake recorded at a network of
// long-period stations, with everything KORMA needs to measure it: SAC
// alphanumeric traces, instrument responses, the "zel" and "ubo" Earth
// models and a bad-station file. See examples/README.md for the physics.
//
//   make_event OUT_DIR            the example event (14 stations, special cases;
//                                 the first three verticals also as big-endian
//                                 binary files in OUT_DIR/bin)
//   make_event OUT_DIR STATIONS   an event of STATIONS ordinary stations
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "synth_earth.h"
#include "synth_files.h"
#include "synth_trace.h"

using namespace synth;

namespace {

// The source: origin 2011-06-15 (day 166) 10:12:30.0 UTC, depth 25 km, and
// its mantle magnitude at every period.
const int kYear = 2011, kJday = 166, kHour = 10, kMinute = 12, kSecond = 30;
const double kEpiLat = -21.30, kEpiLon = -174.80, kDepth = 25.0;
const double kMmSource = 6.8;
const uint64_t kSeed = 20110615;

// Recording: one sample a second; records open 2460 s before the origin
// so that their first 40 minutes (the noise window) hold noise alone.
const double kDt = 1.0;
const int kLead = 2460;
const int kFftLength = 16384;
// Settings of the example configuration that the record lengths must fit.
const double kWindow = 2400.0, kMargin = 600.0, kPerMax = 300.0;

enum Role { ORDINARY, NOISY, VERTICAL_ONLY, BAD_LISTED, TOO_NEAR, TOO_SHORT };

struct Station {
    std::string name;
    double delta, az;    // from the epicentre, degrees
    Role role;
    double site_r, site_l; // log10 amplitude factors (site, radiation)
    char resp_type;      // 'A' or 'B'
};

// Source correction Cs(T, h) for h < 70 km: the cubic in x = log10 T + a.
double source_correction(Wave w, double T)
{
    const double x = std::log10(T) + (w == RAYLEIGH ? -1.8209 : -2.4058);
    if (w == RAYLEIGH)
        return 1.6163 * x * x * x - 0.83322 * x * x + 0.42861 * x + 3.7411;
    return 0.80263 * x * x * x - 0.13524 * x * x + 0.2857 * x + 3.8112;
}

// Band of the synthetic packets: flat from 40 to 400 s, cosine tapers to
// zero at 25 s and 700 s.
double band_window(double T)
{
    const double lo1 = std::log(25.0), lo2 = std::log(40.0), hi1 = std::log(400.0),
                 hi2 = std::log(700.0), x = std::log(T);
    if (x <= lo1 || x >= hi2)
        return 0.0;
    if (x < lo2)
        return 0.5 - 0.5 * std::cos(kPi * (x - lo1) / (lo2 - lo1));
    if (x > hi1)
        return 0.5 + 0.5 * std::cos(kPi * (x - hi1) / (hi2 - hi1));
    return 1.0;
}

// Acceleration noise (dB re 1 (m/s^2)^2/Hz): a quiet vertical, horizontals
// with the tilt noise of long periods, both with the microseism peak near 6 s.
double noise_db(double T, bool horizontal, double extra)
{
    const double base = horizontal ? -175.0 + 25.0 * std::fmax(0.0, std::log10(T / 40.0))
                                   : -183.0 + 8.0 * std::fmax(0.0, std::log10(T / 80.0));
    const double micro = -132.0 - 200.0 * std::pow(std::log10(T / 6.0), 2);
    return 10.0 * std::log10(std::pow(10.0, base / 10.0) + std::pow(10.0, micro / 10.0)) + extra;
}

// Displacement spectrum (m.s) of a packet on the N-point grid: amplitude
// from the station magnitude through the magnitude's own corrections,
// phase from the group delay through the model "zel".
std::vector<cplx> packet(Wave w, const Model &zel, const Model &ubo,
                         const std::vector<double> &path_zel, const std::vector<double> &path_ubo,
                         double delta, double mm, double phase0)
{
    const int n = kFftLength;
    const double df = 1.0 / (n * kDt);
    std::vector<cplx> d(static_cast<size_t>(n / 2 + 1), cplx(0.0, 0.0));
    const double spread = std::sqrt(std::fabs(std::sin(delta * kPi / 180.0)));
    double phase = phase0, tau_prev = 0.0;
    for (int k = 1; k <= n / 2; k++) {
        const double f = k * df, T = 1.0 / f;
        // Phase: integral of the group delay over angular frequency.
        const double tau = group_delay(zel, w, path_zel, T);
        phase += (k == 1 ? tau : 0.5 * (tau + tau_prev)) * 2.0 * kPi * df;
        tau_prev = tau;
        const double b = band_window(T);
        if (b == 0.0)
            continue;
        const double cd = std::log10(spread * std::exp(attenuation(ubo, w, path_ubo, T)));
        const double amp_um = std::pow(10.0, mm + 0.90 - source_correction(w, T) - cd);
        d[static_cast<size_t>(k)] = std::polar(amp_um * 1e-6 * b, -phase);
    }
    return d;
}

// Fastest group travel time over the model periods up to kPerMax, as the
// window is placed.
double fastest_arrival(const Model &zel, Wave w, const std::vector<double> &path)
{
    double t = 1e20;
    for (double T : zel.periods[w])
        if (T <= kPerMax)
            t = std::fmin(t, group_delay(zel, w, path, T));
    return t;
}

std::vector<Station> example_stations(Random &rng)
{
    std::vector<Station> s = {
        {"ARVO", 32.0, 40.0, ORDINARY, 0, 0, 'A'},     {"BELK", 48.0, 310.0, ORDINARY, 0, 0, 'B'},
        {"CORD", 61.0, 75.0, ORDINARY, 0, 0, 'A'},     {"DUNE", 75.0, 150.0, ORDINARY, 0, 0, 'A'},
        {"ESKA", 88.0, 20.0, ORDINARY, 0, 0, 'A'},     {"FJEL", 97.0, 335.0, ORDINARY, 0, 0, 'B'},
        {"GRAN", 109.0, 55.0, ORDINARY, 0, 0, 'A'},    {"HALD", 123.0, 280.0, ORDINARY, 0, 0, 'A'},
        {"IRMO", 137.0, 100.0, ORDINARY, 0, 0, 'A'},   {"JOLO", 54.0, 200.0, NOISY, 0, 0, 'A'},
        {"KAPI", 67.0, 250.0, VERTICAL_ONLY, 0, 0, 'A'}, {"LUND", 82.0, 120.0, BAD_LISTED, 0, 0, 'A'},
        {"MIRA", 8.0, 300.0, TOO_NEAR, 0, 0, 'A'},     {"NORA", 95.0, 10.0, TOO_SHORT, 0, 0, 'A'},
    };
    for (Station &st : s) {
        st.site_r = 0.08 * rng.gauss();
        st.site_l = 0.08 * rng.gauss();
    }
    // IRMO stands far above the others: the network statistics remove it.
    s[8].site_r += 0.8;
    s[8].site_l += 0.8;
    return s;
}

std::vector<Station> ordinary_stations(int count, Random &rng)
{
    std::vector<Station> s;
    for (int i = 0; i < count; i++) {
        char name[16];
        snprintf(name, sizeof name, "B%04d", i + 1);
        s.push_back({name, 20.0 + 120.0 * rng.uniform(), 360.0 * rng.uniform(), ORDINARY,
                     0.08 * rng.gauss(), 0.08 * rng.gauss(), 'A'});
    }
    return s;
}

// Writes one station's channels and responses, and with `binary` its
// vertical also as a big-endian binary SAC file in bin/. False when a file
// fails.
bool write_station(const Station &st, const Model &zel, const Model &ubo, Random &rng,
                   const std::string &out, FILE *truth, bool binary)
{
    double lat, lon;
    destination(kEpiLat, kEpiLon, st.az, st.delta, &lat, &lon);
    double az, baz;
    const double delta = distance_azimuth(kEpiLat, kEpiLon, lat, lon, &az, &baz);
    const std::vector<double> pz = path_lengths(zel, kEpiLat, kEpiLon, az, delta);
    const std::vector<double> pu = path_lengths(ubo, kEpiLat, kEpiLon, az, delta);

    const std::vector<cplx> ray = packet(RAYLEIGH, zel, ubo, pz, pu, delta, kMmSource + st.site_r,
                                         kPi / 4.0);
    const std::vector<cplx> lov = packet(LOVE, zel, ubo, pz, pu, delta, kMmSource + st.site_l,
                                         kPi / 4.0);
    // Components: Z up; the radial Rayleigh motion (0.75 of the vertical, a
    // quarter cycle ahead) and the transverse Love motion on east and north,
    // the transverse being cos(baz) E - sin(baz) N.
    const double b = baz * kPi / 180.0;
    Channel z, e, nn;
    z.spectrum = ray;
    e.spectrum.assign(ray.size(), cplx(0.0, 0.0));
    nn.spectrum.assign(ray.size(), cplx(0.0, 0.0));
    for (size_t k = 0; k < ray.size(); k++) {
        const cplx radial = 0.75 * ray[k] * cplx(0.0, 1.0);
        e.spectrum[k] = -std::sin(b) * radial + std::cos(b) * lov[k];
        nn.spectrum[k] = -std::cos(b) * radial - std::sin(b) * lov[k];
    }
    const double extra = st.role == NOISY ? 60.0 : 0.0;
    add_noise(z, kFftLength, kDt, [&](double T) { return noise_db(T, false, extra); }, rng);
    add_noise(e, kFftLength, kDt, [&](double T) { return noise_db(T, true, extra); }, rng);
    add_noise(nn, kFftLength, kDt, [&](double T) { return noise_db(T, true, extra); }, rng);

    // Record length: the Rayleigh window placed as KORMA places it, plus
    // 300 s; a too-short record stops 600 s after the first arrival.
    const double tp = fastest_arrival(zel, RAYLEIGH, pz);
    int npts = kLead + static_cast<int>(std::ceil(tp - kMargin + kWindow + 300.0));
    if (st.role == TOO_SHORT)
        npts = kLead + static_cast<int>(std::ceil(tp + 600.0));

    TraceHeader h;
    h.station = st.name;
    h.network = "XQ";
    h.location = "00";
    h.year = kYear;
    h.jday = kJday;
    const int start = (kHour * 60 + kMinute) * 60 + kSecond - kLead; // seconds of the day
    h.hour = start / 3600;
    h.minute = start / 60 % 60;
    h.second = start % 60;
    h.stla = std::round(lat * 1e4) / 1e4;
    h.stlo = std::round(lon * 1e4) / 1e4;
    h.stel = std::round(1500.0 * rng.uniform());
    h.evla = kEpiLat;
    h.evlo = kEpiLon;
    h.evdp = kDepth;
    h.origin = kLead;
    h.gcarc = delta;
    h.az = az;
    h.baz = baz;
    const double sens = std::round(4e8 + 8e8 * rng.uniform());
    const int nchan = st.role == VERTICAL_ONLY ? 1 : 3;
    const Channel *chans[3] = {&z, &e, &nn};
    const char *comp[3] = {"LHZ", "LHE", "LHN"};
    const double cmpaz[3] = {0.0, 90.0, 0.0}, cmpinc[3] = {0.0, 90.0, 90.0};
    for (int c = 0; c < nchan; c++) {
        h.channel = comp[c];
        h.cmpaz = cmpaz[c];
        h.cmpinc = cmpinc[c];
        // The horizontals' gains differ from the vertical's by a few percent.
        h.scale = c == 0 ? sens : std::round(sens * (0.97 + 0.06 * rng.uniform()));
        const Instrument ins = broadband(360.0, 0.2, 0.02, h.scale);
        const std::vector<double> full = record(*chans[c], kFftLength, kDt, ins);
        // The record's sample i lies at i - kLead seconds after the origin;
        // the transform's time 0 is the origin. Counts are whole numbers,
        // around an offset of the digitiser.
        const double offset = std::round(400.0 * (rng.uniform() - 0.5));
        std::vector<double> x(static_cast<size_t>(npts));
        for (int i = 0; i < npts; i++) {
            const int j = ((i - kLead) % kFftLength + kFftLength) % kFftLength;
            x[static_cast<size_t>(i)] = std::round(full[static_cast<size_t>(j)]) + offset;
        }
        char name[128];
        snprintf(name, sizeof name, "%04d.%03d.%02d.%02d.%s.%s.%s.%s.SAC", h.year, h.jday, h.hour,
                 h.minute, h.network.c_str(), h.station.c_str(), h.location.c_str(), comp[c]);
        const std::string resp = "RESP." + h.network + "." + h.station + "." + h.location + "."
                                 + comp[c];
        if (!write_sac_ascii(out + "/data/" + name, h, x)
            || !write_response(out + "/resp/" + resp, h, ins, st.resp_type))
            return false;
        if (binary && c == 0 && !write_sac_bin_be(out + "/bin/" + name, h, x))
            return false;
    }
    static const char *roles[] = {"ordinary", "noisy", "vertical only", "bad-listed",
                                  "too near", "too short"};
    fprintf(truth, "%-6s %9.4f %9.4f %6.2f %6.2f %6.2f %5.2f %5.2f  %s\n", st.name.c_str(), h.stla,
            h.stlo, delta, az, baz, kMmSource + st.site_r, kMmSource + st.site_l,
            roles[st.role]);
    return true;
}

// Files for the station and numerical tools: the stations' coordinates
// ("NAME lat lon elevation" a line) and names, and the Rayleigh group
// velocity of the first region of "zel" against period (two columns). The
// coordinates are read back from stations.txt, as written there.
bool write_tool_files(const Model &zel, const std::string &out)
{
    FILE *in = fopen((out + "/stations.txt").c_str(), "r");
    FILE *coord = fopen((out + "/stations.coord").c_str(), "w");
    FILE *list = fopen((out + "/stations.list").c_str(), "w");
    FILE *disp = fopen((out + "/dispersion.txt").c_str(), "w");
    bool ok = in != nullptr && coord != nullptr && list != nullptr && disp != nullptr;
    char line[256];
    while (ok && fgets(line, sizeof line, in) != nullptr) {
        char name[16];
        double lat, lon;
        if (line[0] == '#' || sscanf(line, "%15s %lf %lf", name, &lat, &lon) != 3)
            continue;
        fprintf(coord, "%s %.4f %.4f 0\n", name, lat, lon);
        fprintf(list, "%s\n", name);
    }
    const std::vector<double> &T = zel.periods[RAYLEIGH];
    for (size_t k = 0; ok && k < T.size(); k++)
        fprintf(disp, "%g %.3f\n", T[k], zel.U[RAYLEIGH][0][k]);
    for (FILE *f : {in, coord, list, disp})
        if (f != nullptr && fclose(f) != 0)
            ok = false;
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        printf("usage: make_event OUT_DIR [STATIONS]\n");
        return 2;
    }
    const std::string out = argv[1];
    const int count = argc == 3 ? atoi(argv[2]) : 0;
    if (argc == 3 && (count < 1 || count > 9999)) {
        printf("make_event: STATIONS must be 1 to 9999\n");
        return 2;
    }
    std::error_code ec;
    for (const char *d : {"data", "resp", "earth", "bin"})
        std::filesystem::create_directories(out + "/" + d, ec);

    const Model zel = make_model("zel");
    const Model ubo = make_model("ubo");
    if (!write_model(zel, out + "/earth") || !write_model(ubo, out + "/earth")) {
        printf("make_event: cannot write the model files in %s/earth\n", out.c_str());
        return 1;
    }
    Random rng(kSeed);
    const std::vector<Station> stations =
        count > 0 ? ordinary_stations(count, rng) : example_stations(rng);

    FILE *bad = fopen((out + "/bad_stations.txt").c_str(), "w");
    FILE *truth = fopen((out + "/stations.txt").c_str(), "w");
    if (bad == nullptr || truth == nullptr) {
        printf("make_event: cannot write in %s\n", out.c_str());
        return 1;
    }
    fprintf(truth, "# source: %04d day %03d %02d:%02d:%02d UTC, lat %.2f lon %.2f depth %.0f km, "
                   "Mm %.2f\n",
            kYear, kJday, kHour, kMinute, kSecond, kEpiLat, kEpiLon, kDepth, kMmSource);
    fprintf(truth, "# sta   lat       lon       delta  az     baz    MmR   MmL    role\n");
    // The example event's first three stations also as binary files
    // (numbers big-endian), for the byte-order conversion.
    int binaries = count > 0 ? 3 : 0;
    for (const Station &st : stations) {
        if (st.role == BAD_LISTED)
            fprintf(bad, "%s\n", st.name.c_str());
        if (!write_station(st, zel, ubo, rng, out, truth, binaries++ < 3)) {
            printf("make_event: cannot write the files of %s\n", st.name.c_str());
            return 1;
        }
    }
    fclose(bad);
    fclose(truth);
    if (count == 0 && !write_tool_files(zel, out)) {
        printf("make_event: cannot write the station and dispersion files in %s\n", out.c_str());
        return 1;
    }
    printf("make_event: %zu stations written in %s\n", stations.size(), out.c_str());
    return 0;
}
