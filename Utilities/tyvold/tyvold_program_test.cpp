// The tyvold program run as a subprocess in a temporary working directory,
// standard input from /dev/null, drawing with the real GMT tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "text_lines.h"
#include "tyvold_test_util.h"

namespace {

TEST_F(Tyvold, WrongArgumentCountPrintsUsage)
{
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{}, std::vector<std::string>{"SAC_ASCII", data, out, "*", "0",
                                                               "0.1", "80", "extra"}}) {
        const RunResult r = run_program(TYVOLD_EXE, args, work);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(contains(r.out, " usage: tyvold FORMAT DIR_IN DIR_OUT SELECT FMIN FMAX "
                                    "WINDOW_LEN_Sec\n example: tyvold SAC_ASCII /tmp/Sac_ascii "
                                    "/tmp *.BHZ 0.0 0.1 80\n"))
            << r.out;
    }
}

TEST_F(Tyvold, ArgumentsThatDoNotFitOrAreNoNumbersAreRefused)
{
    const struct {
        int index;
        std::string value, message;
    } cases[] = {
        {0, std::string(16, 'F'), " pb: FORMAT is longer than 15 characters"},
        {1, "/" + std::string(779, 'd'), " pb: DIR_IN is longer than 779 characters"},
        {3, std::string(260, '*'), " pb: SELECT is longer than 259 characters"},
        {4, "abc", " pb: FMIN is not a number: abc\n"},
        {4, "", " pb: FMIN is not a number: \n"},
        {5, "0.1x", " pb: FMAX is not a number: 0.1x\n"},
        {6, "nan", " pb: WINDOW_LEN_Sec is not a number: nan\n"},
        {6, "1e999", " pb: WINDOW_LEN_Sec is not a number: 1e999\n"},
        {1, data + ";true", " listing of " + data + ";true refused\n"},
    };
    put("a.sac", two_tones());
    for (const auto &c : cases) {
        std::vector<std::string> args = {"SAC_ASCII", data, out, "*.sac", "0", "0.5", "40"};
        args[static_cast<size_t>(c.index)] = c.value;
        const RunResult r = run_program(TYVOLD_EXE, args, work);
        EXPECT_EQ(r.status, 255) << c.value;
        EXPECT_TRUE(contains(r.out, c.message)) << r.out;
        EXPECT_FALSE(file_exists(work + "/gmt_plot_time_freq.bat")) << c.value;
    }
}

TEST_F(Tyvold, UnknownFormatListsNothing)
{
    put("a.sac", two_tones());
    const RunResult r = run("sac_ascii");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "\n0 files plotted in postscript; end of program\n")) << r.out;
    EXPECT_FALSE(contains(r.out, "in list_dir_unix3")) << r.out;
    EXPECT_FALSE(file_exists(root.file("tmp/wkx_lst_dir.txt")));
}

// The whole chain with the real tools: grid, colour table, figure; the
// figure rendered by ghostscript into the build tree for a person to see.
TEST_F(Tyvold, DrawsEveryTraceWithRealGmt)
{
    int status = 0;
    ASSERT_TRUE(contains(command_output(work, "gmt --version", &status), "6."))
        << "GMT 6 is needed: bash -c '. scripts/deps.sh; qln_need_packages gmt ghostscript'";
    put("A.sac", two_tones());
    SacAscii b = two_tones();
    b.station = "PPTL";
    put("B.sac", b);

    // From index 2 (1/32 Hz) up: the zero frequency would take most of the
    // colour range.
    const RunResult r = run("SAC_ASCII", "", "0.03125");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "in list_dir_unix3: MAX_PATH:260 select: " + data + "  *.sac "
                                "getenv: " + root.file("tmp") + " \n"))
        << r.out;
    for (const char *name : {"A.sac", "B.sac"})
        EXPECT_TRUE(contains(r.out, "postscript file " + out + "/" + name + ".ps  is created \n"))
            << r.out;
    EXPECT_TRUE(contains(r.out, "\n2 files plotted in postscript; end of program\n")) << r.out;

    // The last grid made is B's: 48 window columns, frequency indices 2..32.
    const std::vector<double> g = grid_info(work + "/TF.grd");
    ASSERT_GE(g.size(), 10u);
    EXPECT_EQ(g[8], 48);
    EXPECT_EQ(g[9], 31);
    EXPECT_EQ(g[0], 20);  // first window centre, s
    EXPECT_EQ(g[1], 960); // last window centre, s
    EXPECT_EQ(g[2], 2);
    EXPECT_EQ(g[3], 32);
    EXPECT_EQ(g[4], 0);   // the overall maximum, 0 dB

    const std::string fig = read_file(out + "/B.sac.ps");
    EXPECT_EQ(fig.compare(0, 10, "%!PS-Adobe"), 0);
    EXPECT_TRUE(contains(fig, "%%EOF"));
    EXPECT_TRUE(contains(fig, "(PPTL LHZ 18/02/2009 21h53m0s)"));
    EXPECT_TRUE(contains(fig, "(  frequency)"));
    EXPECT_TRUE(contains(fig, "(time s)"));
    EXPECT_TRUE(contains(fig, "/Width 48 /Height 31"));
    EXPECT_TRUE(contains(read_file(out + "/A.sac.ps"), "(KONO LHZ 18/02/2009 21h53m0s)"));

    const std::string png = std::string(QLN_BINARY_DIR) + "/tyvold_figure.png";
    remove(png.c_str());
    command_output(work,
                   "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r60 -sOutputFile='" + png
                       + "' '" + out + "/B.sac.ps'",
                   &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(png).compare(0, 4, "\x89PNG"), 0) << png;
}

// Band edges that are no multiples of the frequency step (1/64 Hz): the
// rows run from index 2 (0.03125 Hz, the first at or above 0.02) to 19
// (0.296875 Hz, the last at or below 0.3). Read back from what GMT made:
// every cell of the grid at its window's centre (window w covers 40 w to
// 40 w + 40 s), the frame over the rows' frequencies, both panels over the
// trace, 0 to 999.5 s.
TEST_F(Tyvold, FigureAxesSpanTheRowsAndTheTrace)
{
    put("A.sac", two_tones());
    const RunResult r = run("SAC_ASCII", "", "0.02", "0.3");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(contains(r.out, "\n1 files plotted in postscript")) << r.out;

    // The grid file's rows: window start, frequency index, decibels.
    std::map<std::pair<double, int>, double> rows;
    int kmin = 1000, kmax = -1;
    for (const std::string &line : split_lines(read_file(out + "/A.sac.TF"))) {
        double t, db;
        int k;
        if (sscanf(line.c_str(), "%lf %d %lf", &t, &k, &db) != 3)
            continue;
        rows[{t, k}] = db;
        kmin = std::min(kmin, k);
        kmax = std::max(kmax, k);
    }
    ASSERT_EQ(rows.size(), 48u * 18);
    EXPECT_EQ(kmin, 2);
    EXPECT_EQ(kmax, 19);

    int status = 0;
    const std::string xyz = command_output(work, "gmt grd2xyz ./TF.grd", &status);
    ASSERT_EQ(status, 0);
    size_t cells = 0;
    for (const std::string &line : split_lines(xyz)) {
        double x, y, z;
        ASSERT_EQ(sscanf(line.c_str(), "%lf %lf %lf", &x, &y, &z), 3) << line;
        const auto row = rows.find({x - 20, static_cast<int>(y)});
        ASSERT_NE(row, rows.end()) << "no window starts 20 s before " << x << " at " << y;
        EXPECT_NEAR(z, row->second, 1e-4) << line;
        cells++;
    }
    EXPECT_EQ(cells, rows.size());

    // The extents GMT gives each layer of the figure: image, its frame,
    // trace, its frame.
    std::vector<std::vector<double>> layers;
    for (const std::string &line : split_lines(read_file(out + "/A.sac.ps"))) {
        double x0, x1, y0, y1;
        if (sscanf(line.c_str(), "%%@PROJ: xy %lf %lf %lf %lf", &x0, &x1, &y0, &y1) == 4)
            layers.push_back({x0, x1, y0, y1});
    }
    ASSERT_EQ(layers.size(), 4u);
    for (const auto &l : layers) {
        EXPECT_EQ(l[0], 0);
        EXPECT_EQ(l[1], 999.5);
    }
    EXPECT_EQ(layers[0][2], 2);
    EXPECT_EQ(layers[0][3], 19);
    // The header's frequency step has four digits (1.562E-02).
    EXPECT_NEAR(layers[1][2], 2 / 64.0, 1e-4);
    EXPECT_NEAR(layers[1][3], 19 / 64.0, 1e-3);
    EXPECT_EQ(layers[2][2], layers[3][2]);
}

// Raw counts (SCALE 1, samples up to 1.3e6, read as 1.3e12) get a handful
// of amplitude ticks: the figure is whole, small, and renders. A figure
// running away with tick marks meets the file-size limit and fails instead
// of filling the disk.
TEST_F(Tyvold, RawCountsAreDrawnWhole)
{
    SacAscii raw = two_tones();
    raw.scale = 1.0;
    for (double &v : raw.samples)
        v *= 1e6;
    put("raw.sac", raw);
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const struct rlimit limit = {64 << 20, old.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const RunResult r = run();
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "\n1 files plotted in postscript")) << r.out;
    const std::string fig = read_file(out + "/raw.sac.ps");
    EXPECT_LT(fig.size(), 1u << 20);
    EXPECT_EQ(fig.substr(fig.size() - 6), "%%EOF\n");
    EXPECT_TRUE(contains(read_file(work + "/gmt_plot_time_freq.bat"),
                         ":/f250000000000.000000a500000000000.000000:\" micr.m \""));

    const std::string png = std::string(QLN_BINARY_DIR) + "/tyvold_raw_counts.png";
    remove(png.c_str());
    int status = 0;
    command_output(work,
                   "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r60 -sOutputFile='" + png
                       + "' '" + out + "/raw.sac.ps'",
                   &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(png).compare(0, 4, "\x89PNG"), 0) << png;
}

TEST_F(Tyvold, BinaryTracesAreDrawnToo)
{
    SacBin b;
    b.fval[0] = 0.5f;
    for (double v : two_tones().samples)
        b.samples.push_back(static_cast<float>(v));
    ASSERT_TRUE(write_file(data + "/bin.sac", b.file()));
    const RunResult r = run("SAC_BIN");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "\n1 files plotted in postscript; end of program\n")) << r.out;
    EXPECT_TRUE(contains(read_file(out + "/bin.sac.ps"), "(KONO LHZ 18/02/2009 21h53m0s)"));
}

// Traces that cannot be analysed or drawn are skipped with a message; the
// good one is still drawn.
TEST_F(Tyvold, DegenerateTracesAreSkipped)
{
    SacAscii flat = two_tones();
    for (double &v : flat.samples)
        v = 5;
    put("c_flat.sac", flat);
    SacAscii no_dt = two_tones();
    no_dt.delta = 0;
    put("d_nodt.sac", no_dt);
    SacAscii shorty = two_tones();
    shorty.samples.resize(7);
    put("e_short.sac", shorty);
    SacAscii nan_sample = two_tones();
    nan_sample.samples[100] = NAN;
    put("f_sample.sac", nan_sample);
    put("g_good.sac", two_tones());
    // Files that cannot be read whole.
    ASSERT_TRUE(write_file(data + "/h_empty.sac", ""));
    SacAscii cut = two_tones();
    cut.header_lines = 20;
    put("i_cut.sac", cut);
    ASSERT_TRUE(write_file(data + "/j_garbage.sac", std::string("\x7f\x45LF\x02\x01\n", 7)
                                                        + std::string(4000, '\xff')));
    SacAscii minus = two_tones();
    minus.npts = -5;
    minus.line[16] = "0 6 -12345 -12345 -5";
    put("k_minus.sac", minus);
    SacAscii longer = two_tones();
    longer.npts = 2500;
    put("l_longer.sac", longer);
    // An undefined SCALE, a last sample that does not scan whole.
    SacAscii no_scale = two_tones();
    no_scale.scale = -12345.0;
    put("m_scale.sac", no_scale);
    SacAscii last = two_tones();
    for (int i = 0; i < 1999; i++)
        last.body += "0.25\n";
    last.body += "12O\n";
    put("n_last.sac", last);
    // Bytes that are no UTF-8 text, a terminal's CSI (0x9B) among them, in
    // the word at fault: echoed escaped.
    SacAscii latin = two_tones();
    latin.line[7] = "-12345 45.5 -120.25 1500 \x9B" "2J\xE9\xC2\x9B";
    put("o_latin.sac", latin);
    // A name of Latin-1 bytes, 0x9b and a backslash: echoed escaped.
    put("p_r\xe9s\x9b\\x1b.sac", cut);

    const RunResult r = run();
    EXPECT_EQ(r.status, 0);
    for (const char *message :
         {" no colour range for c_flat.sac (decibels from 0.000000 to 0.000000): no figure\n",
          " d_nodt.sac skipped: the sampling interval is not a positive number\n",
          " e_short.sac skipped: the window is shorter than 2 samples\n",
          " f_sample.sac skipped: a sample is not a finite number\n",
          " h_empty.sac skipped: the file ends before header line 1\n",
          " i_cut.sac skipped: the file ends before header line 21\n",
          " j_garbage.sac skipped: header line 1 cannot be read: \"\\x7fELF\\x02\\x01\" is not "
          "a number\n",
          " k_minus.sac skipped: NPTS is -5\n",
          " l_longer.sac skipped: the file ends after 2000 of its 2500 samples\n",
          " m_scale.sac skipped: SCALE is undefined (-12345)\n",
          " n_last.sac skipped: sample 2000 on line 2030 is not a number: \"12O\"\n",
          " o_latin.sac skipped: header line 7 cannot be read: \"\\x9b2J\\xe9\\xc2\\x9b\" is not "
          "a number\n",
          " p_r\\xe9s\\x9b\\\\x1b.sac skipped: the file ends before header line 21\n",
          "\n1 files plotted in postscript; end of program\n"})
        EXPECT_TRUE(contains(r.out, message)) << message << "\n" << r.out;
    EXPECT_FALSE(contains(r.out, "nan")) << r.out;
    EXPECT_FALSE(contains(r.out, "inf")) << r.out;
    // Every byte of the file's text reaches the console escaped: what
    // tyvold prints is plain text.
    EXPECT_EQ(std::count_if(r.out.begin(), r.out.end(), [](char c) { return c & 0x80; }), 0);
    EXPECT_TRUE(file_exists(out + "/g_good.sac.ps"));
    EXPECT_FALSE(file_exists(out + "/c_flat.sac.ps"));
    for (const char *name : {"l_longer.sac", "m_scale.sac", "n_last.sac", "o_latin.sac"})
        EXPECT_FALSE(file_exists(out + "/" + name + ".TF")) << name;
}

// Binary traces cut short, in the host's byte order or with a negative
// NPTS are each skipped with their reason; the run goes on to the good one.
TEST_F(Tyvold, BinaryTracesThatCannotBeReadAreSkipped)
{
    SacBin good;
    good.fval[0] = 0.5f;
    for (double v : two_tones().samples)
        good.samples.push_back(static_cast<float>(v));
    std::string host = SacBin(good).file();
    for (size_t at = 0; at + 4 <= host.size(); at += 4)
        if (at < 440 || at >= 632)
            std::reverse(host.begin() + static_cast<long>(at),
                         host.begin() + static_cast<long>(at) + 4);
    SacBin minus = good;
    minus.ival[9] = -5;
    SacBin cut = good;
    cut.keep = 632 + 400;
    const struct {
        std::string name, bytes, why;
    } cases[] = {
        {"a_cut.sac", cut.file(), "NPTS 2000 is more than the 100 samples the file holds"},
        {"b_host.sac", host,
         "NPTS is -804847616: the file looks little-endian, this machine's byte order, and this "
         "reader takes big-endian files (brolle reverses the byte order of such files)"},
        {"c_minus.sac", minus.file(), "NPTS is -5"},
        {"d_header.sac", good.file().substr(0, 300), "the header ends after 300 of its 632 bytes"},
        {"e_good.sac", good.file(), ""},
    };
    for (const auto &c : cases)
        ASSERT_TRUE(write_file(data + "/" + c.name, c.bytes));
    const RunResult r = run("SAC_BIN");
    EXPECT_EQ(r.status, 0) << r.out;
    for (const auto &c : cases) {
        if (!c.why.empty()) {
            EXPECT_TRUE(contains(r.out, " " + c.name + " skipped: " + c.why + "\n")) << r.out;
        }
    }
    EXPECT_TRUE(contains(r.out, "\n1 files plotted in postscript; end of program\n")) << r.out;
    EXPECT_TRUE(file_exists(out + "/e_good.sac.ps"));
}

// Any working directory, output directory, log directory, trace name,
// station and channel code is carried into the script as it stands: each
// trace is drawn, and nothing in a name is run (the marker M never
// appears). Only a newline, which no quoting carries, is refused.
TEST_F(Tyvold, AnyPathOrNameIsDrawn)
{
    // A command that ran would leave M in HOME, wherever it ran.
    ScopedEnv home{"HOME", root.path().c_str()};
    const std::string marker = root.file("M");
    const struct {
        std::string trace, station, channel;
    } traces[] = {
        {"a$(cd;:>M).sac", "", ""},
        {"a`cd;:>M`.sac", "", ""},
        {"a;:>M.sac", "", ""},
        {"a|:>M.sac", "", ""},
        {"a'b'\\.sac", "", ""},
        {"-a.sac", "", ""},
        {"s.sac", "$(cd;>M)", ""},
        {"c.sac", "", "`cd;>M`"},
        {"q.sac", "K\"O'", "L\\Z"},
        // Latin-1 and the C1 byte 0x9b: drawn, echoed escaped.
        {"r\xe9s\x9b[2J.sac", "", ""},
    };
    for (const auto &t : traces) {
        SacAscii s = two_tones();
        if (!t.station.empty())
            s.station = t.station;
        if (!t.channel.empty())
            s.kcmpnm = t.channel;
        put(t.trace, s);
    }
    const RunResult r = run();
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "\n10 files plotted in postscript")) << r.out;
    EXPECT_TRUE(contains(r.out, "postscript file " + out + "/r\\xe9s\\x9b[2J.sac.ps  is created"))
        << r.out;
    EXPECT_EQ(std::count_if(r.out.begin(), r.out.end(), [](char c) { return c & 0x80; }), 0);
    for (const auto &t : traces) {
        EXPECT_TRUE(contains(read_file(out + "/" + t.trace + ".ps"), "%%EOF")) << t.trace;
        EXPECT_TRUE(file_exists(log + "/" + t.trace + "_signal.txt")) << t.trace;
    }
    // The title as GMT recorded the command it was given.
    EXPECT_TRUE(contains(read_file(out + "/q.sac.ps"), ":K\"O' L\\Z 18/02/2009 21h53m0s:"));
    EXPECT_FALSE(file_exists(marker));
    EXPECT_TRUE(entries_starting(work, "M").empty());
    EXPECT_TRUE(entries_starting(root.path(), "M").empty());

    // A working directory, DIR_OUT and QLN_LOG with blanks, quotes and
    // substitutions, the last two relative to the first.
    const std::string odd_work = root.file("w o'rk $(cd;>M)");
    ASSERT_EQ(mkdir(odd_work.c_str(), 0700), 0);
    for (const std::string &name : directory_entries(data))
        if (name != "q.sac")
            remove((data + "/" + name).c_str());
    {
        ScopedEnv log_env{"QLN_LOG", "l'o g`cd;>M`"};
        const RunResult d = run_program(
            TYVOLD_EXE, {"SAC_ASCII", data, "o u't$(cd;>M)", "*.sac", "0", "0.5", "40"},
            odd_work);
        EXPECT_EQ(d.status, 0) << d.out;
        EXPECT_TRUE(contains(d.out, "\n1 files plotted in postscript")) << d.out;
        EXPECT_TRUE(contains(read_file(odd_work + "/o u't$(cd;>M)/q.sac.ps"), "%%EOF"));
        EXPECT_TRUE(file_exists(odd_work + "/l'o g`cd;>M`/q.sac_signal.txt"));
        EXPECT_TRUE(file_exists(odd_work + "/TF.grd"));
        EXPECT_FALSE(file_exists(odd_work + "/M"));
    }

    // A newline: refused with a message, nothing run.
    const std::string newline_out = root.file("out\nx");
    const RunResult n = run("SAC_ASCII", newline_out);
    EXPECT_EQ(n.status, 0);
    EXPECT_TRUE(contains(n.out, " no plot script for q.sac: \"" + root.file("out\\x0ax")
                                    + "/q.sac.TF\" holds a newline, which the script cannot "
                                      "carry\n"))
        << n.out;
    EXPECT_TRUE(contains(n.out, "\n0 files plotted in postscript")) << n.out;
}

// An output directory that cannot take the figures ends the run before
// any trace is read, with its reason.
TEST_F(Tyvold, OutputDirectoryThatCannotBeUsedEndsTheRunFirst)
{
    put("good.sac", two_tones());
    const std::string plain = root.file("plain");
    ASSERT_TRUE(write_file(plain, "keep"));
    const std::string dangling = root.file("dangling");
    ASSERT_EQ(symlink(root.file("nowhere").c_str(), dangling.c_str()), 0);
    const struct {
        std::string dir, message;
    } cases[] = {
        {plain, " pb: output directory " + plain + " is not a directory\n"},
        {dangling, " pb: output directory " + dangling + " is a link to nothing\n"},
        {root.file("none/out"), " pb: output directory " + root.file("none/out")
                                    + " cannot be created (No such file or directory)\n"},
        {plain + "/out", " pb: output directory " + plain + "/out cannot be created (Not a "
                                                             "directory)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dir);
        const RunResult r = run("SAC_ASCII", c.dir);
        EXPECT_EQ(r.status, 255);
        EXPECT_TRUE(contains(r.out, c.message)) << r.out;
        EXPECT_FALSE(contains(r.out, "npt:")) << r.out;
        EXPECT_FALSE(file_exists(log + "/good.sac_signal.txt"));
        EXPECT_FALSE(file_exists(work + "/gmt_plot_time_freq.bat"));
    }
    EXPECT_EQ(read_file(plain), "keep");
    EXPECT_FALSE(file_exists(root.file("nowhere")));
}

// Every cell of the image takes a colour of the table, also beyond its
// ends: the row just above the searched band (the 0.1 Hz tone lies past
// FMAX 0.09 Hz, so that row is above the band's maximum: negative
// decibels) and the cell of the largest decibel value. Checked on what GMT
// recorded (the colour table's colours beyond its ends) and on the figure
// rendered by ghostscript: inside the image's frame, every pixel is a
// saturated colour of the rainbow table, none black, white or grey.
TEST_F(Tyvold, ColoursCoverEveryCell)
{
    put("a.sac", two_tones());
    const RunResult r = run("SAC_ASCII", "", "0.03125", "0.09");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(contains(r.out, "\n1 files plotted in postscript")) << r.out;
    const std::vector<double> g = grid_info(work + "/TF.grd");
    ASSERT_GE(g.size(), 6u);
    ASSERT_LT(g[4], 0) << "the row above the band has no negative decibels";

    // The table: "z0 colour0 z1 colour1" slices, then B, F and N.
    std::string low_colour, high_colour, back, fore;
    for (const std::string &line : split_lines(read_file(work + "/tempo.cpt"))) {
        char a[64], b[64], c[64], d[64];
        if (sscanf(line.c_str(), "B %63s", a) == 1)
            back = a;
        else if (sscanf(line.c_str(), "F %63s", a) == 1)
            fore = a;
        else if (line[0] != '#' && line[0] != 'N'
                 && sscanf(line.c_str(), "%63s %63s %63s %63s", a, b, c, d) == 4) {
            if (low_colour.empty())
                low_colour = b;
            high_colour = d;
        }
    }
    EXPECT_EQ(back, low_colour);
    EXPECT_EQ(fore, high_colour);

    const std::string ppm = root.file("figure.ppm");
    int status = 0;
    command_output(work,
                   "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r40 -sOutputFile='" + ppm
                       + "' '" + out + "/a.sac.ps'",
                   &status);
    ASSERT_EQ(status, 0);
    const Picture pic = read_ppm(read_file(ppm));
    ASSERT_GT(pic.width, 100);
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    ASSERT_TRUE(image_box(pic, &x0, &x1, &y0, &y1));
    int cells = 0, off_table = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const unsigned char *p = pic.at(x, y);
            const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
            cells++;
            if (hi - lo < 100)
                off_table++;
        }
    EXPECT_GT(cells, 20000);
    EXPECT_EQ(off_table, 0) << "of " << cells << " pixels inside the frame";
}

TEST_F(Tyvold, FailuresAreReportedNotCounted)
{
    const std::string victim = root.file("victim");
    ASSERT_TRUE(write_file(victim, "keep"));
    const std::string shell_only = root.file("bin");
    ASSERT_EQ(mkdir(shell_only.c_str(), 0700), 0);
    ASSERT_EQ(symlink("/bin/sh", (shell_only + "/sh").c_str()), 0);
    const struct {
        std::string what;
        int status;
        std::string message;
    } cases[] = {
        {"QLN_LOG parent missing", 255,
         "pb to open :" + root.file("none/log") + "/good.sac_signal.txt (No such file or directory)\n"},
        {"GMT refuses its options", 0, " gmt script failed for good.sac (status "},
        {"GMT missing", 0, " gmt script failed for good.sac (status 127)\n"},
        {"link at the figure", 0, "pb to open :" + out + "/good.sac.ps (a symbolic link)\n"},
        {"script cannot be written", 255, out + "/good.sac.TF gmt batch "},
    };
    put("good.sac", two_tones());
    for (const auto &c : cases) {
        std::string dir_out = out;
        ScopedEnv log_env{"QLN_LOG", log.c_str()};
        ScopedEnv path{"PATH", getenv("PATH")};
        const std::string conf = work + "/gmt.conf", script = work + "/gmt_plot_time_freq.bat",
                          figure = out + "/good.sac.ps";
        if (c.what == "QLN_LOG parent missing") {
            setenv("QLN_LOG", root.file("none/log").c_str(), 1);
        } else if (c.what == "GMT refuses its options") {
            ASSERT_TRUE(write_file(conf, "GMT_COMPATIBILITY = 6\n"));
        } else if (c.what == "GMT missing") {
            setenv("PATH", shell_only.c_str(), 1);
        } else if (c.what == "link at the figure") {
            remove(figure.c_str());
            ASSERT_EQ(symlink(victim.c_str(), figure.c_str()), 0);
        } else {
            remove(script.c_str());
            ASSERT_EQ(mkdir(script.c_str(), 0700), 0);
        }
        const RunResult r = run("SAC_ASCII", dir_out);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_TRUE(contains(r.out, c.message)) << c.what << "\n" << r.out;
        if (c.status == 0) {
            EXPECT_TRUE(contains(r.out, "\n0 files plotted in postscript")) << c.what;
        }
        EXPECT_EQ(read_file(victim), "keep") << c.what;
        remove(conf.c_str());
        remove(figure.c_str());
        rmdir(script.c_str());
    }
}

} // namespace
