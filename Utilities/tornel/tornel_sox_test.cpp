// tornel's WAV files read back by sox: the header as soxi reads it, and the
// samples against the scaling rule computed here on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "run_program.h"
#include "sac_files.h"
#include "test_temp_dir.h"

namespace {

// Standard output of a command (paths here hold no characters the
// interpreter acts on).
std::string command_output(const std::string &cmd)
{
    std::string text;
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr)
        return text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    pclose(p);
    return text;
}

std::string soxi(const char *option, const std::string &path)
{
    std::string v = command_output(std::string("soxi ") + option + " " + path + " 2>&1");
    while (!v.empty() && (v.back() == '\n' || v.back() == ' '))
        v.pop_back();
    return v;
}

// The samples of a WAV file through "sox FILE -t dat -", back in 16-bit
// units (sox scales them into [-1, 1)).
std::vector<long> sox_samples(const std::string &path)
{
    std::istringstream in(command_output("sox " + path + " -t dat -"));
    std::vector<long> v;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';')
            continue;
        double t = 0, value = 0;
        if (sscanf(line.c_str(), "%lf %lf", &t, &value) == 2)
            v.push_back(std::lround(value * 32768.0));
    }
    return v;
}

// The expected 16-bit samples of a trace: mean removed, scaled so that the
// mean of the peak magnitudes is 32760, mean removed again, truncated
// toward zero and held within the 16-bit range.
std::vector<long> expected_samples(const std::vector<double> &x)
{
    const double n = static_cast<double>(x.size());
    double sum = 0;
    for (double v : x)
        sum += v;
    std::vector<double> c;
    for (double v : x)
        c.push_back(v - sum / n);
    const double hi = *std::max_element(c.begin(), c.end());
    const double lo = *std::min_element(c.begin(), c.end());
    const double factor = 32760.0 / ((std::fabs(hi) + std::fabs(lo)) / 2);
    double sum2 = 0;
    for (double &v : c) {
        v *= factor;
        sum2 += v;
    }
    std::vector<long> out;
    for (double v : c)
        out.push_back(std::clamp(static_cast<long>(std::trunc(v - sum2 / n)), -32768L, 32767L));
    return out;
}

TEST(SoxReadsTornelFiles, HeaderAndSamplesAsComputed)
{
    ASSERT_NE(command_output("command -v soxi sox"), "") << "sox is missing: scripts/deps.sh";
    TempDir root;
    const std::string src = root.file("src"), out = root.file("out"), work = root.file("work");
    for (const std::string &d : {src, work})
        ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    ScopedEnv tmp("TMP", work.c_str());
    ASSERT_TRUE(write_file(work + "/tornel.ini",
                           "a\nb\nc\nd\n11025 rate 1 channels 0 hp 0 lp 2 hp_order 2 lp_order\n"));

    // A sine on an offset, a trace of spikes around a mean of 3 (its peak
    // saturates), and a noisy trace of an odd length with a drift.
    struct Trace {
        const char *station;
        std::vector<double> x;
    };
    std::vector<Trace> traces(3);
    traces[0].station = "SINE";
    for (int i = 0; i < 1000; i++)
        traces[0].x.push_back(250.0 + 80.0 * std::sin(0.07 * i));
    traces[1].station = "SPIKE";
    traces[1].x.assign(640, 3.0);
    traces[1].x[100] = 12.0;
    traces[1].x[400] = 0.0;
    traces[2].station = "NOISE";
    unsigned seed = 12345;
    for (int i = 0; i < 777; i++) {
        seed = seed * 1103515245u + 12345u;
        traces[2].x.push_back(0.01 * i + static_cast<double>((seed >> 16) % 2001) / 1000.0 - 1.0);
    }
    for (const Trace &t : traces) {
        SacAscii s;
        s.station = t.station;
        s.samples = t.x;
        ASSERT_TRUE(write_file(src + "/" + t.station + ".sac", s.text()));
    }

    const RunResult r = run_program(TORNEL_EXE, {src, out, "*.sac"}, work);
    ASSERT_EQ(r.status, 0) << r.out;

    for (const Trace &t : traces) {
        SCOPED_TRACE(t.station);
        const std::string wav = out + "/2009_02_18_21_53_" + t.station + "_Z.wav";
        EXPECT_EQ(soxi("-r", wav), "11025");
        EXPECT_EQ(soxi("-c", wav), "1");
        EXPECT_EQ(soxi("-b", wav), "16");
        EXPECT_EQ(soxi("-e", wav), "Signed Integer PCM");
        EXPECT_EQ(soxi("-s", wav), std::to_string(t.x.size()));
        // The samples as written in the trace file, 7 significant digits.
        std::vector<double> written;
        for (double v : t.x) {
            char buf[32];
            snprintf(buf, sizeof buf, "%.7g", v);
            written.push_back(strtof(buf, nullptr));
        }
        const std::vector<long> want = expected_samples(written);
        const std::vector<long> got = sox_samples(wav);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); i++)
            ASSERT_NEAR(got[i], want[i], 1) << "sample " << i;
    }
    const std::vector<long> spike = sox_samples(out + "/2009_02_18_21_53_SPIKE_Z.wav");
    ASSERT_EQ(spike.size(), 640u);
    EXPECT_EQ(spike[100], 32767);
}

} // namespace
