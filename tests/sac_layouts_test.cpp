// The example event's traces in the layouts SAC writers use, read by the
// three readers of SAC alphanumeric files: KORMA's, tornel's and the
// library's (tyvold). Header lines 1-14 in full "%15.8E" columns, where a
// negative number touches the one before it, integers of 10 digits that
// fill their "%10d" fields, a UTF-8 byte-order mark before the first line,
// and full columns and the mark with CRLF line ends give the tables, WAV
// files and grids of the original traces, byte for byte. So do the same
// traces referenced 600 s earlier with the begin time B = 600 (the first
// sample where it was), and with B undefined (-12345, which counts as 0).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "run_program.h"
#include "test_temp_dir.h"
#include "text_lines.h"

namespace {

const std::string kSource = QLN_SOURCE_DIR;

// Header lines 1-14 (the 70 float words) of a trace rewritten in "%15.8E"
// columns: nine digits, enough to give back every value the example holds.
std::string full_columns(const std::string &text)
{
    std::istringstream in(text);
    std::string out, line;
    for (int n = 1; std::getline(in, line); n++) {
        if (n <= 14) {
            std::istringstream f(line);
            double v[5];
            f >> v[0] >> v[1] >> v[2] >> v[3] >> v[4];
            char buf[128];
            snprintf(buf, sizeof buf, "%15.8E%15.8E%15.8E%15.8E%15.8E", v[0], v[1], v[2], v[3],
                     v[4]);
            line = buf;
        }
        out += line + "\n";
    }
    return out;
}

// The trace referenced `shift` seconds earlier in its day: the time of line
// 15 moved back, B and the other times of line 2 (E, O, A, where defined)
// forward, so that every sample keeps its time.
std::string referenced_earlier(const std::string &text, int shift)
{
    std::istringstream in(text);
    std::string out, line;
    char buf[128];
    for (int n = 1; std::getline(in, line); n++) {
        std::istringstream f(line);
        if (n == 2) {
            double v[5];
            f >> v[0] >> v[1] >> v[2] >> v[3] >> v[4];
            for (double &t : v)
                if (t != -12345.0)
                    t += shift;
            snprintf(buf, sizeof buf, "%15.7g%15.7g%15.7g%15.7g%15.7g", v[0], v[1], v[2], v[3],
                     v[4]);
            line = buf;
        } else if (n == 15) {
            int year, jday, hour, minute, second;
            f >> year >> jday >> hour >> minute >> second;
            const int t = (hour * 60 + minute) * 60 + second - shift;
            if (t < 0)
                return "the shift leaves the day";
            snprintf(buf, sizeof buf, "%10d%10d%10d%10d%10d", year, jday, t / 3600, t / 60 % 60,
                     t % 60);
            line = buf;
        }
        out += line + "\n";
    }
    return out;
}

// The trace with its B undefined.
std::string b_undefined(const std::string &text)
{
    const size_t end = text.find('\n');
    const size_t b_end = text.find_first_not_of(' ', end + 1);
    const size_t after = text.find(' ', b_end);
    return text.substr(0, end + 1) + "         -12345" + text.substr(after);
}

// Header line 16 with NORID and NEVID of 10 digits: each fills its
// 10-column field, with no blank or sign between it and the value before.
std::string ten_digit_ids(const std::string &text)
{
    size_t at = 0;
    for (int n = 1; n < 16; n++)
        at = text.find('\n', at) + 1;
    std::string out = text;
    out.replace(at + 20, 20, "12345678901234567890");
    return out;
}

// Header line n (from 1) with `more` after its five values.
std::string with_more(const std::string &text, int n, const std::string &more)
{
    size_t at = 0;
    for (int k = 1; k <= n; k++)
        at = text.find('\n', at) + 1;
    return text.substr(0, at - 1) + more + text.substr(at - 1);
}

std::string with_mark(const std::string &text) { return "\xEF\xBB\xBF" + text; }

std::string with_crlf(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The files of a directory (one level, regular files), by name.
std::map<std::string, std::string> files_of(const std::string &dir)
{
    std::map<std::string, std::string> files;
    for (const std::string &name : directory_entries(dir)) {
        struct stat st;
        if (stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files[name] = read_file(dir + "/" + name);
    }
    return files;
}

// One layout of the example's traces and what the three programs made of
// them, each in a directory of its own under root.
struct Layout {
    std::string name;
    std::function<std::string(const std::string &)> rewrite;
    std::map<std::string, std::string> tables, wavs, grids;
    std::string failures; // what a program that did not end well printed
};

void mkdirs(const std::string &root, const std::vector<std::string> &dirs)
{
    for (const std::string &d : dirs)
        ASSERT_EQ(mkdir((root + "/" + d).c_str(), 0700), 0) << d;
}

void run_layout(const std::string &root, Layout *l)
{
    mkdirs(root, {"data", "kor", "kor/build-example", "kor/build-example/run",
                  "kor/build-example/run/tmp", "tor", "wav", "tyv", "grid", "log"});
    const std::string data = root + "/data";
    for (const auto &kv : files_of(kSource + "/examples/event/data"))
        ASSERT_TRUE(write_file(data + "/" + kv.first, l->rewrite(kv.second)));

    // KORMA as scripts/run-example.sh runs it, from a directory that holds
    // examples/ (a link): its tables, windows, spectra and modulus files.
    ASSERT_EQ(symlink((kSource + "/examples").c_str(), (root + "/kor/examples").c_str()), 0);
    const std::string tmp = root + "/kor/build-example/run/tmp";
    ScopedEnv cfg("TOLVACFGDIR", "examples/config");
    ScopedEnv qln_tmp("QLN_TMP", tmp.c_str());
    ScopedEnv list_tmp("TMP", tmp.c_str());
    ScopedEnv qln_log("QLN_LOG", (root + "/log").c_str());
    const RunResult k = run_program(KORMA_EXE,
                                    {"SAC_ASCII", data, "15/06/2011", "10:12:30", "-21.30",
                                     "-174.80", "25", "*.LHZ.*", "tonga"},
                                    root + "/kor");
    if (k.status != 1)
        l->failures += "KORMA " + std::to_string(k.status) + ":\n" + k.out + "\n";
    const std::string run = root + "/kor/build-example/run/";
    for (const char *d : {"results/RES_2011_06_15_10_12_tonga", "windows", "spectra", "modulus"})
        for (const auto &kv : files_of(run + d))
            l->tables[std::string(d) + "/" + kv.first] = kv.second;

    // tornel on every trace: the WAV files.
    ASSERT_TRUE(write_file(root + "/tor/tornel.ini", "tornel settings\n-\n-\n-\n8000 rate\n"
                                                     "1 channel\n0.002 hp_corner\n0.1 lp_corner\n"
                                                     "2 hp_order\n4 lp_order\n"));
    const RunResult t = run_program(TORNEL_EXE, {data, root + "/wav", "*.SAC"}, root + "/tor");
    if (t.status != 0 || t.out.find("failed") != std::string::npos)
        l->failures += "tornel " + std::to_string(t.status) + ":\n" + t.out + "\n";
    l->wavs = files_of(root + "/wav");

    // tyvold on one vertical (GMT draws each figure): its grid file.
    const RunResult y = run_program(
        TYVOLD_EXE, {"SAC_ASCII", data, root + "/grid", "*ARVO.00.LHZ.*", "0", "0.02", "600"},
        root + "/tyv");
    if (y.status != 0 || y.out.find("skipped") != std::string::npos)
        l->failures += "tyvold " + std::to_string(y.status) + ":\n" + y.out + "\n";
    for (const auto &kv : files_of(root + "/grid"))
        if (kv.first.size() > 3 && kv.first.compare(kv.first.size() - 3, 3, ".TF") == 0)
            l->grids[kv.first] = kv.second;
    // Its trace text, which opens with the time of the first sample.
    for (const auto &kv : files_of(root + "/log"))
        if (kv.first.find("_signal.txt") != std::string::npos)
            l->grids[kv.first] = kv.second;
}

// Every file of want is in got with the same bytes, and got holds no other.
void expect_same_files(const std::map<std::string, std::string> &got,
                       const std::map<std::string, std::string> &want, const char *what)
{
    EXPECT_EQ(got.size(), want.size()) << what;
    for (const auto &kv : want) {
        const auto g = got.find(kv.first);
        EXPECT_TRUE(g != got.end() && g->second == kv.second) << what << " " << kv.first;
    }
}

TEST(SacLayouts, ExampleTracesInEveryLayoutGiveTheSameOutputs)
{
    TempDir root;
    std::vector<Layout> layouts = {
        {"original", [](const std::string &t) { return t; }, {}, {}, {}, ""},
        {"full columns", full_columns, {}, {}, {}, ""},
        {"byte-order mark", with_mark, {}, {}, {}, ""},
        {"NORID and NEVID of 10 digits", ten_digit_ids, {}, {}, {}, ""},
        {"mark, full columns, CRLF",
         [](const std::string &t) { return with_crlf(with_mark(full_columns(t))); }, {}, {}, {},
         ""},
        {"referenced 600 s earlier, B = 600",
         [](const std::string &t) { return referenced_earlier(t, 600); }, {}, {}, {}, ""},
        {"B undefined", b_undefined, {}, {}, {}, ""},
    };
    for (size_t i = 0; i < layouts.size(); i++) {
        const std::string dir = root.file("l" + std::to_string(i));
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        run_layout(dir, &layouts[i]);
    }
    const Layout &want = layouts[0];
    ASSERT_EQ(want.failures, "");
    ASSERT_GT(want.tables.size(), 100u);
    ASSERT_EQ(want.wavs.size(), 40u);
    ASSERT_EQ(want.grids.size(), 2u);
    EXPECT_EQ(want.grids.rbegin()->first, "2011.166.09.31.XQ.ARVO.00.LHZ.SAC_signal.txt");
    EXPECT_EQ(want.grids.rbegin()->second.substr(0, 30), "#beg:15/06/2011  09:31:30.000\n");
    // The rewritten traces touch where the test means them to.
    const std::string arvo = "/2011.166.09.31.XQ.ARVO.00.LHZ.SAC";
    EXPECT_EQ(full_columns(read_file(kSource + "/examples/event/data" + arvo)).substr(0, 76),
              " 1.00000000E+00-2.27070000E+04 2.42200000E+04 8.21231000E+08-1.23450000E+04\n");
    const std::vector<std::string> earlier =
        split_lines(referenced_earlier(read_file(kSource + "/examples/event/data" + arvo), 600));
    ASSERT_GT(earlier.size(), 15u);
    EXPECT_EQ(earlier[1], "            600           6074           3060         -12345         -12345");
    EXPECT_EQ(earlier[14], "      2011       166         9        21        30");
    EXPECT_EQ(split_lines(b_undefined(read_file(kSource + "/examples/event/data" + arvo)))[1],
              "         -12345           5474           2460         -12345         -12345");
    const std::string ids = ten_digit_ids(read_file(kSource + "/examples/event/data" + arvo));
    EXPECT_NE(ids.find("\n         0         612345678901234567890      5475\n"),
              std::string::npos);
    for (size_t i = 1; i < layouts.size(); i++) {
        const Layout &l = layouts[i];
        SCOPED_TRACE(l.name);
        EXPECT_EQ(l.failures, "");
        expect_same_files(l.tables, want.tables, "KORMA");
        expect_same_files(l.wavs, want.wavs, "tornel");
        expect_same_files(l.grids, want.grids, "tyvold");
    }
}

// A sixth value on a numeric header line, a float line or an integer line
// in its 10-column fields, is refused by the three readers alike: KORMA
// ends the run, tornel and tyvold leave the trace out, each naming the
// line and the value.
TEST(SacLayouts, ASixthValueOnAHeaderLineIsRefusedByEach)
{
    const struct {
        int line;
        std::string more, korma;
    } cases[] = {
        {7, " 7", " pb to read sta coord.\n header line 7 (RESP9 STLA STLO STEL STDP) of "},
        {16, "         7", " pb to read nber of points\n header line 16 (NZMSEC NVHDR NORID "
                           "NEVID NPTS) of "},
    };
    const std::string arvo = "2011.166.09.31.XQ.ARVO.00.LHZ.SAC";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        TempDir root;
        Layout l = {"sixth value",
                    [&c](const std::string &t) { return with_more(t, c.line, c.more); },
                    {},
                    {},
                    {},
                    ""};
        run_layout(root.path(), &l);
        const std::string file = root.path() + "/data/" + arvo;
        const std::string seventh = "\"" + c.more.substr(c.more.find('7')) + "\"";
        EXPECT_NE(l.failures.find("KORMA 255:\n"), std::string::npos) << l.failures;
        EXPECT_NE(l.failures.find(c.korma + file + " holds " + seventh + " after its 5 values\n"),
                  std::string::npos)
            << l.failures;
        EXPECT_NE(l.failures.find(" pb to read header line " + std::to_string(c.line) + " of "
                                  + file + ": " + seventh + " after the 5 "
                                  + (c.line == 7 ? "numbers" : "integers") + "\n"),
                  std::string::npos)
            << l.failures;
        EXPECT_NE(l.failures.find(" " + arvo + " skipped: header line " + std::to_string(c.line)
                                  + " cannot be read: " + seventh + " after its 5 values\n"),
                  std::string::npos)
            << l.failures;
        EXPECT_TRUE(l.tables.empty());
        EXPECT_TRUE(l.wavs.empty());
        EXPECT_TRUE(l.grids.empty());
    }
}

} // namespace
