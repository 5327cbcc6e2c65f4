// Traces and files that a damaged disk or a slip of the hand gives, on the
// KORMA program as a subprocess: no station gets a magnitude from a sample
// that did not scan, from a trace without signal, or from an undefined
// SCALE; each is left out with its reason and the run goes on. Text of a
// file echoed on the console has its control bytes escaped.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <sys/stat.h>
#include <vector>

#include "korma_spike_test_util.h"
#include "korma_test_util.h"
#include "run_program.h"
#include "test_temp_dir.h"

namespace {

using spike::Event;
using spike::Station;
using spike::station;

std::string trace(const Event &ev, const std::string &sta, const char *comp)
{
    return ev.data + "/2009.049.21.28.G." + sta + ".00.LH" + comp + ".SAC";
}

// Puts `word` in place of sample i (from 0) of the trace at path, whose
// samples stand five a line in fields of 15 characters after 30 header
// lines; returns the line (from 1) it stands on.
int put_sample(const std::string &path, int i, const std::string &word)
{
    std::string text = read_file(path);
    size_t at = 0;
    const int line = 31 + i / 5;
    for (int n = 1; n < line; n++)
        at = text.find('\n', at) + 1;
    at += static_cast<size_t>(15 * (i % 5));
    text.replace(at, 15, std::string(word.size() < 15 ? 15 - word.size() : 1, ' ') + word);
    write_file(path, text);
    return line;
}

// The samples of the trace at path all set to `value` (15 characters).
void constant_samples(const std::string &path, const std::string &value)
{
    std::string text = read_file(path);
    size_t at = 0;
    for (int n = 0; n < 30; n++)
        at = text.find('\n', at) + 1;
    for (size_t p = text.find("              0", at); p != std::string::npos;
         p = text.find("              0", p + 15))
        text.replace(p, 15, value);
    write_file(path, text);
}

// Gives the trace at path the undefined SCALE.
void undefined_scale(const std::string &path)
{
    std::string text = read_file(path);
    text.replace(text.find("        1000000"), 15, "         -12345");
    write_file(path, text);
}

// The magnitude on the result line of station sta; -99 when none.
double magnitude_of(const std::string &table, const std::string &sta)
{
    const size_t at = table.find("\t " + sta + "\t");
    if (at == std::string::npos)
        return -99.0;
    const size_t start = table.rfind('\n', at) + 1;
    return std::stod(table.substr(table.find('\t', start) + 1));
}

struct Inputs : ::testing::Test {
    Event ev;
    std::string work;
    ScopedEnv tolva{"TOLVACFGDIR", ev.cfg_dir.c_str()};
    KormaTmp env{ev.tmp};

    void SetUp() override
    {
        work = ev.root.file("work");
        ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
    }
    std::string table(const char *name) const { return read_file(ev.event_dir() + "/" + name); }
};

// Among sound stations: a vertical with a sample "12O" and one with "abc",
// a north channel with "1,5", a vertical of zeros and one of a constant, a
// vertical and a north channel with SCALE -12345, a vertical with a sample
// of 2 MB of digits (refused at the word cap). Each is left out of the
// wave it spoils, named with its reason (a sample with its file and line);
// the sound stations are measured as without them.
TEST_F(Inputs, SpoiltChannelsAreLeftOutWithTheirReason)
{
    const char *names[] = {"GOOD", "BADZ", "WORD", "BADN", "ZERO",
                           "CONS", "SCAZ", "SCAN", "FINE", "LONG"};
    for (int k = 0; k < 10; k++) {
        Station s = station(names[k], 30.0 + 5.0 * k);
        if (std::string(names[k]) == "ZERO" || std::string(names[k]) == "CONS")
            s.a_z = 0.0;
        ev.put(s);
    }
    const int line_z = put_sample(trace(ev, "BADZ", "Z"), 1000, "12O");
    const int line_w = put_sample(trace(ev, "WORD", "Z"), 7, "abc");
    const int line_n = put_sample(trace(ev, "BADN", "N"), 2000, "1,5");
    const int line_l = put_sample(trace(ev, "LONG", "Z"), 12, std::string(2 << 20, '7'));
    constant_samples(trace(ev, "CONS", "Z"), "          812.5");
    undefined_scale(trace(ev, "SCAZ", "Z"));
    undefined_scale(trace(ev, "SCAN", "N"));

    const RunResult r = run_program(KORMA_EXE, ev.args(), work);
    ASSERT_EQ(r.status, 1) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    const std::string said = r.out;
    const auto file = [](const std::string &sta, const char *comp) {
        return "2009.049.21.28.G." + sta + ".00.LH" + comp + ".SAC";
    };
    const std::string lines[] = {
        " " + file("BADZ", "Z") + " left out: sample 1001 at line " + std::to_string(line_z)
            + " does not scan: \"12O\"\n",
        " " + file("WORD", "Z") + " left out: sample 8 at line " + std::to_string(line_w)
            + " does not scan: \"abc\"\n",
        " BADN left out of Love: the two horizontal components are not both loaded (north "
            + file("BADN", "N") + " rejected (sample 2001 at line " + std::to_string(line_n)
            + " does not scan: \"1,5\"), east loaded)\n",
        "* ZERO  Rayleigh window left out: the Z samples are all equal (no signal)\n",
        "* CONS  Rayleigh window left out: the Z samples are all equal (no signal)\n",
        " " + file("SCAZ", "Z") + " left out: SCALE is undefined (-12345)\n",
        " " + file("LONG", "Z") + " left out: sample 13 at line " + std::to_string(line_l)
            + " is a word of 1048576 bytes or more, no number: \"" + std::string(40, '7')
            + "...\"\n",
        " SCAN left out of Love: the two horizontal components are not both loaded (north header "
        "rejected (SCALE is undefined (-12345)), east loaded)\n",
    };
    for (const std::string &l : lines)
        EXPECT_NE(said.find(l), std::string::npos) << l;
    const std::string run_log = read_file(ev.root.file("logs/run.log"));
    for (const std::string &l : lines)
        EXPECT_NE(run_log.find(l), std::string::npos) << l;

    const std::string rayl = table("Mm_R_result.txt"), love = table("Mm_L_result.txt");
    for (const char *s : {"GOOD", "BADN", "SCAN", "FINE"})
        EXPECT_NE(rayl.find(std::string(" ") + s + "\t"), std::string::npos) << s;
    for (const char *s : {"BADZ", "WORD", "ZERO", "CONS", "SCAZ", "LONG"})
        EXPECT_EQ(rayl.find(s), std::string::npos) << s;
    for (const char *s : {"GOOD", "FINE"})
        EXPECT_NE(love.find(std::string(" ") + s + "\t"), std::string::npos) << s;
    for (const char *s : {"BADZ", "WORD", "BADN", "ZERO", "CONS", "SCAZ", "SCAN"})
        EXPECT_EQ(love.find(s), std::string::npos) << s;
    // The sound stations keep the magnitudes of their spikes, in closed
    // form (no plateau reaches SIG_NOISE_MIN 1e5: the short-period end).
    for (const auto &sd : {std::make_pair("GOOD", 30.0), std::make_pair("FINE", 70.0)}) {
        SCOPED_TRACE(sd.first);
        const Station s = station(sd.first, sd.second);
        double period = 0.0;
        EXPECT_NEAR(magnitude_of(rayl, sd.first),
                    spike::station_mm(false, sd.second, s.a_z, false, &period), 0.006);
        EXPECT_NEAR(magnitude_of(love, sd.first),
                    spike::station_mm(true, sd.second, s.a_n, false, &period), 0.006);
    }
}

// A response file whose gain line holds control bytes: the run ends
// naming the line, its text shown with the bytes escaped, so that a hostile
// file never drives the terminal.
TEST_F(Inputs, FileTextEchoedIsPrintable)
{
    ev.put(station("KONO", 40.0));
    const std::string resp = ev.resp + "/RESP.G.KONO.00.LHZ";
    std::string text = read_file(resp);
    const size_t at = text.find("1.0\nB053F08");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 3, "0\x1b[2J\x07");
    ASSERT_TRUE(write_file(resp, text));
    const RunResult r = run_program(KORMA_EXE, ev.args(), work);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find(" line 19: A0 (not 0) expected from column 51, the line reads \"B053F07 "
                         "    A0 normalization factor:              0\\x1b[2J\\x07\""),
              std::string::npos)
        << r.out.substr(r.out.size() > 500 ? r.out.size() - 500 : 0);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.out.find('\x07'), std::string::npos);
}

} // namespace
