// Whole runs of KORMA (a subprocess) on a spike event made hostile one value
// at a time: a model, response or sample value that is not finite or cannot
// be used ends the run with a message naming the file and line, or leaves
// its station out with a message naming the station and the reason. Either
// way no table the run writes holds nan or inf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ftw.h>
#include <functional>
#include <string>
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

// The regular files under a directory.
std::vector<std::string> *g_files = nullptr;
int add_file(const char *path, const struct stat *st, int type, struct FTW *)
{
    if (type == FTW_F && S_ISREG(st->st_mode))
        g_files->push_back(path);
    return 0;
}
std::vector<std::string> files_under(const std::string &dir)
{
    std::vector<std::string> files;
    g_files = &files;
    nftw(dir.c_str(), add_file, 16, FTW_PHYS);
    g_files = nullptr;
    return files;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

struct Hostile : ::testing::Test {
    Event ev;
    ScopedEnv tolva{"TOLVACFGDIR", ev.cfg_dir.c_str()};
    ScopedEnv qln_tmp{"QLN_TMP", ev.tmp.c_str()};
    ScopedEnv list_tmp{"TMP", ev.tmp.c_str()};

    std::string trace(const std::string &name, const char *comp) const
    {
        return ev.data + "/2009.049.21.28.G." + name + ".00.LH" + comp + ".SAC";
    }
    std::string resp(const std::string &name) const
    {
        return ev.resp + "/RESP.G." + name + ".00.LHZ";
    }
    std::string model(const char *file) const { return ev.model.dir.file(file); }
};

// One hostile value per case, in station HOST (40 degrees) beside the sound
// station GOOD (30 degrees): the status, the message (console, run.log or
// debug.log), which of the two stations keep a Rayleigh and a Love line,
// and not one nan or inf in any table, window, spectrum or modulus file.
TEST_F(Hostile, NoTableHoldsNanOrInf)
{
    struct Case {
        const char *what;
        std::function<void(Station &)> design;   // HOST's spikes and place
        std::function<void(Hostile &)> after;    // edits of the files put
        int status;
        std::function<std::string(const Hostile &)> message;
        bool good, host_r, host_l; // GOOD, HOST (Rayleigh, Love) in the tables
    };
    const auto msg = [](const std::string &text) {
        return [text](const Hostile &) { return text; };
    };
    const auto read_at = [](const char *file, const std::string &rest) {
        return [file, rest](const Hostile &h) {
            return " pb to read " + (file[0] == 'R' ? h.resp("HOST") : h.model(file)) + rest;
        };
    };
    const auto model_U = [](std::function<double(int, int)> U) {
        return [U](Hostile &h) {
            h.ev.model.U = U;
            h.ev.model.zel();
        };
    };
    const auto in_resp = [](const std::string &from, const std::string &to) {
        return [from, to](Hostile &h) { edit(h.resp("HOST"), from, to); };
    };
    const std::string a0 = "1.0\nB053F08", pole = "B053F15-18  0  -1.0";
    const Case cases[] = {
        // Model values: the run ends at the file and line.
        {"velocity nan", nullptr,
         model_U([](int r, int k) { return r == 0 && k == 0 ? NAN : spike::kU; }), 255,
         read_at("rvit.zel", " line 2: not a finite number\n"), false, false, false},
        {"velocity below 0", nullptr,
         model_U([](int r, int k) { return r == 1 && k == 3 ? -4.0 : spike::kU; }), 255,
         read_at("rvit.zel", " line 38: -4 is not above 0\n"), false, false, false},
        {"Q zero", nullptr,
         [](Hostile &h) {
             h.ev.model.Q = [](int r, int k) { return r == 2 && k == 31 ? 0.0 : spike::kQ; };
             h.ev.model.zel();
         },
         255, read_at("rq.zel", " line 99: 0 is not above 0\n"), false, false, false},
        {"period inf", nullptr, [](Hostile &h) { edit(h.model("rper.zel"), "40 ", "inf "); },
         255, read_at("rper.zel", " line 1: not a finite number\n"), false, false, false},
        // Response values: the run ends at the file and line, and a run that
        // does not complete puts no table of its own in place (GOOD, measured
        // before HOST, is in none).
        {"A0 nan", nullptr, in_resp(a0, "nan\nB053F08"), 255,
         read_at("RESP", " line 19: A0 not finite\n"), false, false, false},
        {"normalisation frequency -inf", nullptr, in_resp("0.02\n", "-inf\n"), 255,
         read_at("RESP", " line 20: normalisation frequency not finite\n"), false, false, false},
        {"zero nan", nullptr, in_resp("0  -1.0  0.0", "0  -1.0  nan"), 255,
         read_at("RESP", " line 25: zero not finite\n"), false, false, false},
        {"pole 1e999", nullptr, in_resp(pole, "B053F15-18  0  -1e999"), 255,
         read_at("RESP", " line 28: pole not finite\n"), false, false, false},
        // A gain so large that the modulus overflows: no modulus row holds inf.
        {"modulus overflow", nullptr,
         [&](Hostile &h) {
             in_resp(a0, "1e308\nB053F08")(h);
             in_resp(pole, "B053F15-18  0  -0.001")(h);
         },
         255,
         [](const Hostile &h) {
             return " pb to write " + h.ev.root.file("mod/RESP.G.HOST.00.LHZ_2000_001_2999_999.txt")
                    + ": response modulus not finite at ";
         },
         false, false, false},
        // A Q so small that the attenuation overflows: the last guard keeps
        // every station out.
        {"Q 1e-300", nullptr,
         [](Hostile &h) {
             h.ev.model.Q = [](int, int) { return 1e-300; };
             h.ev.model.zel();
         },
         1, msg("* HOST  Rayleigh Mm not finite: station left out\n"), false, false, false},
        // Sample values: the station is left out, the run goes on.
        {"sample nan", [](Station &s) { s.a_z = NAN; }, nullptr, 1,
         msg("* HOST  Rayleigh window left out: a sample is not finite\n"), true, false, false},
        {"sample -inf", [](Station &s) { s.a_z = -INFINITY; }, nullptr, 1,
         msg("* HOST  Rayleigh window left out: a sample is not finite\n"), true, false, false},
        {"sample 1e308", [](Station &s) { s.a_z = 1e308; }, nullptr, 1,
         msg("* HOST  Rayleigh window left out: the scaled samples overflow\n"), true, false,
         false},
        {"Love sample nan", [](Station &s) { s.a_n = NAN; }, nullptr, 1,
         msg("* HOST  Love window left out: a sample is not finite\n"), true, true, false},
        {"SCALE 1e-300", nullptr,
         [](Hostile &h) { edit(h.trace("HOST", "Z"), "1000000", "1e-300"); }, 1,
         msg("* HOST  Rayleigh window left out: the scaled samples overflow\n"), true, false,
         false},
        {"SCALE 1e300", nullptr, [](Hostile &h) { edit(h.trace("HOST", "Z"), "1000000", "1e+300"); },
         1, msg("* HOST  Rayleigh window left out: no signal left after scaling\n"), true, false,
         false},
        // Geometry: a station at the epicentre, a longitude beyond two turns.
        {"at the epicentre",
         [](Station &s) {
             s.delta = 0.0;
             s.a_z = s.a_n = 1e5;
         },
         [](Hostile &h) { h.ev.write_ini("DELTA_MIN_DEG 0\n"); }, 1,
         msg("* HOST  station at the epicentre (delta 0): left out\n"), true, false, false},
        {"STLO 1e10", nullptr,
         [](Hostile &h) {
             for (const char *c : {"Z", "E", "N"})
                 edit(h.trace("HOST", c), "            40", "         1e+10");
         },
         1, msg("channel 0 rejected: STLA or STLO is not a station position\n"), true, false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh event a case.
        for (const char *d : {"res", "rl", "spe", "logs", "mod", "data", "resp"}) {
            for (const std::string &f : files_under(ev.root.file(d)))
                remove(f.c_str());
        }
        ev.model.U = [](int, int) { return spike::kU; };
        ev.model.Q = [](int, int) { return spike::kQ; };
        ev.model.zel();
        ev.write_ini("");
        Station host = station("HOST", 40.0);
        if (c.design)
            c.design(host);
        ev.put(station("GOOD", 30.0));
        ev.put(host);
        if (c.after)
            c.after(*this);

        mkdir(ev.root.file("work").c_str(), 0700);
        const RunResult r = run_program(KORMA_EXE, ev.args(), ev.root.file("work"));
        EXPECT_EQ(r.status, c.status) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
        const std::string said = r.out + read_file(ev.root.file("logs/run.log"))
                                 + read_file(ev.root.file("logs/debug.log"));
        EXPECT_NE(said.find(c.message(*this)), std::string::npos) << c.message(*this);

        const std::string rayl = read_file(ev.event_dir() + "/Mm_R_result.txt");
        const std::string love = read_file(ev.event_dir() + "/Mm_L_result.txt");
        EXPECT_EQ(rayl.find(" GOOD\t") != std::string::npos, c.good) << rayl;
        EXPECT_EQ(rayl.find(" HOST\t") != std::string::npos, c.host_r) << rayl;
        EXPECT_EQ(love.find(" HOST\t") != std::string::npos, c.host_l) << love;
        for (const char *d : {"res", "rl", "spe", "mod"}) {
            for (const std::string &f : files_under(ev.root.file(d))) {
                const std::string text = lower(read_file(f));
                EXPECT_EQ(text.find("nan"), std::string::npos) << f;
                EXPECT_EQ(text.find("inf"), std::string::npos) << f;
            }
        }
    }
}

} // namespace
