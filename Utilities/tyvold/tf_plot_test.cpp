// The output stage: text files, their read-back and the plot script.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "captured_output.h"
#include "exit_output.h"
#include "tf_analysis.h"
#include "tf_export.h"
#include "tf_plot.h"
#include "tf_readback.h"
#include "tyvold_run.h"
#include "test_temp_dir.h"
#include "text_lines.h"

namespace {

// 2003-05-14 07:08:09.5 UTC.
const double kStart = 1052896089.5;

// Trace text files go to root/log through QLN_LOG, while plot.log_dir, the grid's directory, is
// root itself, so each test can tell which file went where.
struct OutputStage : ::testing::Test {
    TempDir root;
    ScopedEnv log{"QLN_LOG", nullptr};
    std::string log_dir;
    // Zero-initialised, so read-back fields start empty in every test.
    tf_plot plot{};

    void SetUp() override
    {
        log_dir = root.file("log");
        setenv("QLN_LOG", log_dir.c_str(), 1);
        copy_text(plot.log_dir, sizeof plot.log_dir, root.path().c_str());
    }
};

// A hand-made result: 2 windows of 4 frequencies, band [0.25, 0.5] Hz.
struct SmallResult {
    // Three samples at dt 0.5 span 0, 0.5 and 1.0 s, which gives trace_end 1.0, mini -2 and maxi
    // 1.5.
    std::vector<float> samples{1.5f, -2.0f, 0.25f};
    fmat TF = alloc_fmat(2, 4);
    tf_param p = tf_param_initial();

    SmallResult()
    {
        // With Df 0.25 and band [0.25, 0.5], only indices 1 and 2 are kept, so the grid file
        // carries 0 and 4.25 from window 0 and 12.5 and 2 from window 1.
        const float db[2][4] = {{-3.5f, 0.0f, 4.25f, 9.0f}, {1.0f, 12.5f, 2.0f, -1.0f}};
        for (int w = 0; w < 2; w++)
            for (int k = 0; k < 4; k++)
                TF[w][k] = db[w][k];
        p.nfreq = 4;
        p.nwin = 2;
        // A step of 5 samples at dt 0.5 is the 2.5 s time step in the grid header and the window
        // times 0 and 2.5.
        p.step = 5;
        p.ifin = 3;
        p.dt = 0.5;
        p.Df = 0.25;
        p.fmin = 0.25;
        p.fmax = 0.5;
        p.TF = TF;
        p.signal = samples.data();
        copy_text(p.station, sizeof p.station, "KONO");
        copy_text(p.channel, sizeof p.channel, "LHZ");
    }
    ~SmallResult() { free_fmat(TF); }
};

TEST_F(OutputStage, TextFilesAndScriptOfASmallResult)
{
    SmallResult r;
    int ok = 0;
    // The name "x.sac" yields x.sac_signal.txt under QLN_LOG and x.sac.TF under plot.log_dir.
    captured([&] { ok = TF_Export2ASCII(kStart, &r.p, "x.sac", &plot); });
    ASSERT_EQ(ok, 1);
    const std::string sig = log_dir + "/x.sac_signal.txt";
    const std::string grid = root.file("x.sac.TF");
    EXPECT_EQ(std::string(plot.signal_file), sig);
    EXPECT_EQ(std::string(plot.tf_file), grid);
    // The first line is kStart printed day first with milliseconds. The second holds the sample
    // extremes and then station and channel.
    EXPECT_EQ(read_file(sig), "#beg:14/05/2003  07:08:09.500\n"
                              "#mini:-2.000000 maxi: 1.500000 KONO LHZ\n"
                              "0.000000 1.500000\n"
                              "0.500000 -2.000000\n"
                              "1.000000 0.250000\n");
    EXPECT_EQ(read_file(grid), "#time_s freq Spectra DB\n"
                               "#time_step:2.500000 Df:2.500E-01 Fmin:0.250000 Fmax:0.500000\n"
                               "0.000000 1 0.000000\n"
                               "0.000000 2 4.250000\n"
                               "2.500000 1 12.500000\n"
                               "2.500000 2 2.000000\n");

    int signal_rows = 0, grid_rows = 0;
    const std::string out = captured([&] {
        signal_rows = read_signal_file(plot.signal_file, &plot);
        grid_rows = read_TF_file(plot.tf_file, &plot);
    });
    // The read-back counts 3 trace lines and 4 grid rows, and from the grid rows it finds kmin 1
    // and kmax 2.
    EXPECT_EQ(signal_rows, 3);
    EXPECT_EQ(grid_rows, 4);
    EXPECT_NE(out.find(" nber lines read: 3\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" nber lines read: 4\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" freq_min:0.250000 freq_max:0.500000 \n,"), std::string::npos) << out;

    EXPECT_EQ(plot.kmin, 1);
    EXPECT_EQ(plot.kmax, 2);
    // The time of the last sample, 2 dt.
    EXPECT_EQ(plot.trace_end, 1.0);

    // Cells at the windows' centres (start + one time step), both panels
    // over the trace (0 to 1 s), the frame over the rows' frequencies.
    // Paths quoted; GMT reads the two text files from its standard input.
    const std::string fig = "./x.sac.ps";
    // Traced numbers: half is time_step 2.5, so -R2.5/5 is tmin 0 + 2.5 to tmax 2.5 + 2.5. The
    // colour range is L0/12.5 with step 12.5/100 = 0.125. trace_end 1 exceeds no time row, so T =
    // 1 with minor ticks of 0.5. The band 0.25 exceeds 0.2, so F = 0.05 with minor ticks of
    // 0.0125. The amplitude range 3.5 exceeds 1, so A = 0.5. The frame runs from 1 Df to 2 Df, and
    // the hour is printed unpadded as 7h8m9s.
    const std::string expected =
        "gmt xyz2grd -i0+o2.5,1,2 -G./TF.grd -I2.5/1 -R2.5/5/1/2 -V < '" + grid + "'\n\n"
        "gmt grd2cpt ./TF.grd -Crainbow -I -L0.000000/12.500000 -S0/12.500000/0.125000 -Z -D -V"
        " > ./tempo.cpt\n\n"
        "gmt grdimage ./TF.grd -X3.5 -C./tempo.cpt -JX23.00/13.00 -R0/1/1/2 -K > '"
        + fig + "'\n\n"
        "gmt psbasemap -R0/1/2.500000E-01/5.000000E-01 -JX "
        "-Bf0.500000a1.000000:\"KONO LHZ 14/05/2003 7h8m9s\":/f0.012500a0.050000:\"  "
        "frequency\":WSnE -O -K >> '" + fig + "'\n\n"
        "gmt psxy -Y14.0 -JX23.000000/4.000000 -R0/1/-2.000E+00/1.500E+00 -O -K < '" + sig
        + "' >> '" + fig + "'\n\n"
        "gmt psbasemap -R -JX -Bf0.500000a1.000000:\"time s\":/f0.250000a0.500000:\" micr.m \""
        ":WSnE -O >> '" + fig + "'\n";
    EXPECT_EQ(tf_script_text(plot, fig.c_str()), expected);
    // A station code in the title: never run.
    tf_plot odd = plot;
    // Each of $, backtick and double quote gets a backslash, so the title stays plain text inside
    // its double quotes.
    copy_text(odd.station, sizeof odd.station, "$(:>M)\"`");
    EXPECT_TRUE(contains(tf_script_text(odd, fig.c_str()), ":\"\\$(:>M)\\\"\\` LHZ 14/05/2003"));
}

// The long-period case: 448 windows of 160 samples at 0.5 s, band [0, 0.1].
TEST_F(OutputStage, GridOfA448WindowAnalysis)
{
    std::vector<float> x(36000);
    for (size_t i = 0; i < x.size(); i++)
        x[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)) + 0.001 * (i % 7));
    tf_param p = tf_param_initial();
    p.ifin = 36000;
    p.dt = 0.5;
    p.signal = x.data();
    tf_resolve_defaults(&p, 80, 0.0, 0.1);
    int ok = 0;
    captured([&] {
        // A null result lets the test go on to export.
        ASSERT_EQ(QLN_TF_select_window(&p, x.data()), nullptr);
        ok = TF_Export2ASCII(0.0, &p, "long.sac", &plot);
        read_signal_file(plot.signal_file, &plot);
        read_TF_file(plot.tf_file, &plot);
    });
    // Freed before the assertion, since a failed ASSERT returns and would skip the release.
    free_fmat(p.TF);
    ASSERT_EQ(ok, 1);
    const std::string text = read_file(plot.tf_file);
    EXPECT_EQ(text.substr(0, text.find('\n', 24) + 1),
              "#time_s freq Spectra DB\n"
              "#time_step:40.000000 Df:7.812E-03 Fmin:0.000000 Fmax:0.100000\n");
    // 13 rows a window (indices 0 to 12: 12 Df = 0.09375 <= 0.1), window
    // times every 40 s.
    size_t rows = 0, pos = text.find('\n', 24) + 1;
    // Each row must begin with its window time 40 w and index k, in order, 13 rows per window.
    for (size_t next; (next = text.find('\n', pos)) != std::string::npos; pos = next + 1, rows++) {
        const int w = static_cast<int>(rows / 13), k = static_cast<int>(rows % 13);
        char head[64];
        snprintf(head, sizeof head, "%f %d ", 40.0 * w, k);
        ASSERT_EQ(text.compare(pos, strlen(head), head), 0) << rows;
    }
    EXPECT_EQ(rows, 448u * 13);
    // 447 × 40: the start of the last window.
    EXPECT_DOUBLE_EQ(plot.tmax, 17880);
    EXPECT_EQ(plot.DB_min, 0.0);
    // Windows of 80 s centred 40 s after their starts, rows 0 to 12 drawn
    // from 0 to 12 Df = 0.09375 Hz (not to FMAX), the trace's 18000 s.
    const std::string script = tf_script_text(plot, "f.ps");
    // -R40/17920 is tmin 0 + 40 to tmax 17880 + 40. The trace ends at 35999 × 0.5 = 17999.5. The
    // frame top 9.374400E-02 is 12 × 0.007812, the Df read back from the header's 7.812E-03.
    // 17999.5 exceeds 16000, so the time tick is 4000 with minor ticks of 2000.
    EXPECT_NE(script.find(" -i0+o40,1,2 -G./TF.grd -I40/1 -R40/17920/0/12 -V"), std::string::npos)
        << script;
    EXPECT_NE(script.find("-R0/17999.5/0/12 -K"), std::string::npos) << script;
    EXPECT_NE(script.find("-R0/17999.5/0.000000E+00/9.374400E-02 -JX -Bf2000.000000a4000.000000:\""),
              std::string::npos)
        << script;
    // The band 0.1 exceeds no frequency row, so the first tick 0.02 is used, with minor ticks of
    // 0.005.
    EXPECT_NE(script.find(":/f0.005000a0.020000:\"  frequency"), std::string::npos) << script;
}

TEST(TfPlotTicks, LastRowStrictlyExceededWins)
{
    // Each case gives q and the expected time, frequency and amplitude ticks. Cases such as 0.2,
    // 20 and 1000 equal a threshold and show that it is not exceeded: at 20 the time tick stays 1
    // while the frequency tick is 2 (20 > 10).
    const struct {
        double q, time, freq, amp;
    } cases[] = {
        {0.0, 1, 0.02, 0.01},     {0.2, 1, 0.02, 0.01},      {0.25, 1, 0.05, 0.1},
        {20, 1, 2, 5},            {20.5, 2, 5, 10},          {1000, 50, 5, 200},
        {1001, 200, 5, 500},      {17880, 4000, 5, 5000},   {1e5, 16000, 5, 20000},
        {1.5e5, 16000, 5, 50000}, {5e6, 500000, 5, 1e6},    {2.2e12, 500000, 5, 1e12},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tf_time_tick(c.q), c.time) << c.q;
        EXPECT_EQ(tf_frequency_tick(c.q), c.freq) << c.q;
        EXPECT_EQ(tf_amplitude_tick(c.q), c.amp) << c.q;
    }
    // Past the table, any amplitude range (raw counts of 1e6 read as 1e12,
    // and far beyond) gets 2 to 5 ticks.
    for (double range = 1.01e5; range < 1e300; range *= 1.37) {
        const double ticks = range / tf_amplitude_tick(range);
        EXPECT_TRUE(ticks >= 2 && ticks <= 5) << range << " " << ticks;
    }
}

// What the command interpreter makes of a quoted text, read back from
// it: printf of the one word the quoting gives.
std::string as_the_interpreter_reads(const std::string &word)
{
    // printf '%s|' prints each argument followed by a bar. One word gives exactly text + "|", a
    // text split into two words would show two bars, and an empty word still gives "|".
    const std::string command = "printf '%s|' " + word;
    FILE *p = popen(command.c_str(), "r");
    std::string out;
    if (p == nullptr)
        return out;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    // Waits for the interpreter to finish.
    pclose(p);
    return out;
}

// Any text without a newline reaches the command as it stands, in single
// quotes as a path and in double quotes as part of a title; nothing in it
// is run.
TEST(TfPlotScript, QuotingCarriesAnyText)
{
    TempDir dir;
    const std::string marker = dir.file("M");
    // Two texts would create marker if their command substitution ever ran, so the final check
    // that marker is absent shows nothing was executed.
    const std::vector<std::string> texts = {
        "/data/out", "a b",    "a\tb",           "it's", "''", "a'\\''b", "$(touch " + marker + ")",
        "`touch " + marker + "`", "a\\b", "a\"b", "a;b&c|d<e>f", "*?[a]~#!{}()", "-a", "$HOME",
        "\x1b[2J", ""};
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(as_the_interpreter_reads(script_quoted(text.c_str())), text + "|");
        EXPECT_EQ(as_the_interpreter_reads("\"" + script_in_double_quotes(text.c_str()) + "\""),
                  text + "|");
    }
    EXPECT_EQ(script_quoted("it's"), "'it'\\''s'");
    EXPECT_FALSE(file_exists(marker));
}

TEST(TfReadback, GridOfHeaderLinesOnly)
{
    // A grid of header lines only gives 0 rows. The extremes keep their starting values (tmin and
    // DB_min 1e60, tmax and DB_max 0), and the header values are still taken. DB_max 0 against
    // DB_min 1e60 is what gmt_plot_time_freq turns away as no colour range.
    TempDir dir;
    const std::string path = dir.file("empty.TF");
    ASSERT_TRUE(write_file(path, "#time_s freq Spectra DB\n"
                                 "#time_step:40.000000 Df:7.812E-03 Fmin:0.000000 Fmax:0.100000\n"));
    tf_plot plot{};
    int rows = -1;
    captured([&] { rows = read_TF_file(path.c_str(), &plot); });
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(plot.tmin, 1e60);
    EXPECT_EQ(plot.tmax, 0.0);
    EXPECT_EQ(plot.DB_min, 1e60);
    EXPECT_EQ(plot.DB_max, 0.0);
    EXPECT_EQ(plot.time_step, 40.0);
    // The header's 7.812E-03 is read as exactly 0.007812.
    EXPECT_EQ(plot.Df, 0.007812);
    EXPECT_EQ(plot.Fmax, 0.1);
}

TEST_F(OutputStage, GridThatCannotBeWrittenGivesNoFigure)
{
    SmallResult r;
    // DIR_OUT is a file: nothing can be created inside it.
    const std::string not_dir = root.file("plain");
    ASSERT_TRUE(write_file(not_dir, ""));
    copy_text(plot.log_dir, sizeof plot.log_dir, not_dir.c_str());
    int ok = -1;
    const std::string out = captured([&] { ok = TF_Export2ASCII(kStart, &r.p, "x.sac", &plot); });
    EXPECT_EQ(ok, 0);
    EXPECT_NE(out.find("pb to open :" + not_dir + "/x.sac.TF (Not a directory)\n"), std::string::npos) << out;
    // A link planted at the grid's name is not followed.
    const std::string victim = root.file("victim");
    ASSERT_TRUE(write_file(victim, "keep"));
    // The grid's name is made a link to victim, whose content must still be "keep" afterwards.
    ASSERT_EQ(symlink(victim.c_str(), root.file("y.sac.TF").c_str()), 0);
    copy_text(plot.log_dir, sizeof plot.log_dir, root.path().c_str());
    captured([&] { ok = TF_Export2ASCII(kStart, &r.p, "y.sac", &plot); });
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(read_file(victim), "keep");
}

TEST_F(OutputStage, PathsThatDoNotFitAreRefusedNotCut)
{
    SmallResult r;
    // 250 characters is too long for the path fields. No file may exist under the name's first 100
    // characters, showing nothing was written under a cut name.
    const std::string name(250, 'n');
    int ok = -1;
    const std::string out = captured([&] { ok = TF_Export2ASCII(kStart, &r.p, name.c_str(), &plot); });
    EXPECT_EQ(ok, 0);
    EXPECT_NE(out.find(" pb: the path "), std::string::npos) << out;
    EXPECT_FALSE(file_exists(log_dir + "/" + name.substr(0, 100)));
}

TEST_F(OutputStage, TraceTextFileThatCannotBeOpenedEndsTheRun)
{
    SmallResult r;
    // QLN_LOG names a directory that does not exist, so the trace text file cannot be opened and
    // the run ends. output_of_exit returns what was printed before the exit.
    setenv("QLN_LOG", root.file("missing/log").c_str(), 1);
    const std::string out = output_of_exit(root.file("out.txt"), [&] {
        TF_Export2ASCII(kStart, &r.p, "x.sac", &plot);
    });
    EXPECT_NE(out.find("pb to open :" + root.file("missing/log") + "/x.sac_signal.txt (No such file or directory)\n"),
              std::string::npos)
        << out;
}

} // namespace
