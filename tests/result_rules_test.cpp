// Rules on results every program holds, tried on the programs themselves:
// a file-size limit is a failed write (a message, the failure's status,
// the earlier results kept or new ones whole), what a killed run left
// beside a result goes with the next run that writes it, and a failed
// write to standard output is a failure.
#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <cstdio>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "model_files.h"
#include "run_program.h"
#include "sac_files.h"
#include "stopped_run.h"
#include "registered_names.h"
#include "test_temp_dir.h"
#include "text_lines.h"

namespace {

// One program run on inputs of its own in a fresh working directory.
struct Case {
    const char *name;
    std::string exe;
    std::vector<std::string> args;
    std::string input;                // standard input
    std::vector<std::string> outputs; // result files or directories, relative to the work directory
    long limit;                       // file-size limit that cuts a result short
    int failed = 255;                 // status of a run that could not write a result
};

// Inputs for every program under root: traces, binary traces, responses,
// a two-column file, station files and the configurations read from the
// working directory.
struct Inputs {
    TempDir root;
    ScopedEnv tmp{"TMP", nullptr}, qln_tmp{"QLN_TMP", nullptr}, qln_log{"QLN_LOG", nullptr},
        cfg{"TOLVACFGDIR", nullptr};

    std::string at(const std::string &rel) const { return root.file(rel); }

    Inputs()
    {
        for (const char *d : {"tmp", "log", "sac", "bin", "resp", "model", "data"})
            mkdir(at(d).c_str(), 0700);
        setenv("TMP", at("tmp").c_str(), 1);
        setenv("QLN_TMP", at("tmp").c_str(), 1);
        setenv("QLN_LOG", at("log").c_str(), 1);
        // A long trace: its WAV file, grid and figure are tens of kB.
        SacAscii s;
        s.scale = 1e6;
        for (int k = 0; k < 20000; k++)
            s.samples.push_back(std::sin(2 * M_PI * 0.05 * k) + 0.3 * std::sin(0.7 * k));
        write_file(at("sac/2009.049.21.28.G.KONO.00.LHZ.SAC"), s.text());
        SacBin b;
        for (int k = 0; k < 20000; k++)
            b.samples.push_back(static_cast<float>(k % 97));
        write_file(at("bin/2009.049.21.28.G.KONO.00.LHZ.SAC"), b.file());
        RespFile r;
        r.A0 = 2.0;
        r.zeros = {{0, 0}};
        r.poles = {{-0.1, 0.1}, {-0.1, -0.1}};
        write_file(at("resp/RESP.G.KONO.00.LHZ"), r.text());
        std::string xy;
        for (int i = 0; i < 3000; i++)
            xy += std::to_string(10 + i * 0.1) + " " + std::to_string(3.5 + 0.001 * i) + "\n";
        write_file(at("data/xy.txt"), xy);
        std::string coords, list;
        for (int i = 0; i < 400; i++) {
            const std::string sta = "S" + std::to_string(1000 + i);
            coords += sta + " " + std::to_string(-60 + 0.3 * i) + " " + std::to_string(i - 180.0)
                      + " 0\n";
            list += sta + "\n";
        }
        write_file(at("data/coords.txt"), coords);
        write_file(at("data/list.txt"), list);
    }

    // A fresh working directory with the configurations read from it.
    std::string work(const std::string &name) const
    {
        const std::string w = at(name);
        mkdir(w.c_str(), 0700);
        write_file(w + "/tornel.ini", "tornel settings\n-\n-\n-\n8000 rate\n1 channel\n"
                                      "0 hp_corner\n0 lp_corner\n2 hp_order\n4 lp_order\n");
        write_file(w + "/zandor.ini", "STATION_COORD " + at("data/coords.txt") + "\nSTATION_LIST "
                                          + at("data/list.txt") + "\nLOG_FILE zandor.log\n");
        write_file(w + "/xy.txt", read_file(at("data/xy.txt")));
        return w;
    }

    std::vector<Case> cases() const
    {
        return {
            // tornel reports a trace it cannot convert and goes on: status 1.
            {"tornel", TORNEL_EXE, {at("sac"), "wav", "*"}, "", {"wav"}, 24000, 1},
            {"tyvold",
             TYVOLD_EXE,
             {"SAC_ASCII", at("sac"), "tf", "*", "0", "0.1", "300"},
             "",
             {"tf", "TF.grd", "tempo.cpt", "gmt_plot_time_freq.bat"},
             24000},
            {"orlune", ORLUNE_EXE, {}, at("resp") + "\nmod\n*\n", {"mod"}, 4000},
            {"brolle", BROLLE_EXE, {}, at("bin") + "\nsac\n*\n", {"sac"}, 24000},
            {"curdon", CURDON_EXE, {"NON_REGULAR", "0.01", "xy.txt"}, "", {"xy.txt_interp"}, 24000},
            {"morrit", MORRIT_EXE, {"xy.txt", "3"}, "", {"xy.txt_estim"}, 24000},
        };
    }
};

// Name and bytes of every file under the outputs of c in w (a directory's
// files one level down).
std::map<std::string, std::string> results(const std::string &w, const Case &c)
{
    std::map<std::string, std::string> m;
    for (const std::string &o : c.outputs) {
        const std::string p = w + "/" + o;
        struct stat st;
        if (stat(p.c_str(), &st) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            m[o] = read_file(p);
            continue;
        }
        for (const std::string &n : directory_entries(p))
            m[o + "/" + n] = read_file(p + "/" + n);
    }
    return m;
}

// Every entry of dir whose name starts with "." (a private file left over).
std::vector<std::string> hidden(const std::string &dir)
{
    std::vector<std::string> h;
    for (const std::string &n : directory_entries(dir))
        if (n[0] == '.')
            h.push_back(dir + "/" + n);
    return h;
}

// Under a file-size limit, with SIGXFSZ at its default action, a run ends
// with a message and status 255, never by the signal. Each result is then
// what an earlier run left or the whole new file, never a cut one, and no
// private file is left behind.
TEST(ResultRules, AFileSizeLimitIsAFailedWriteNotADeath)
{
    Inputs in;
    for (const Case &c : in.cases()) {
        const std::string w = in.work(std::string("w_") + c.name);
        RunOptions opt;
        opt.input = c.input;
        opt.timeout = 120;
        const RunResult full = run_program_with(c.exe, c.args, w, opt);
        const auto whole = results(w, c);
        ASSERT_FALSE(whole.empty()) << c.name << full.out;
        bool over = false;
        for (const auto &kv : whole) {
            over = over || static_cast<long>(kv.second.size()) > c.limit;
            // What an earlier run left.
            ASSERT_TRUE(write_file(w + "/" + kv.first, "earlier " + kv.first + "\n"));
        }
        ASSERT_TRUE(over) << c.name << ": no result is larger than the limit";

        write_file(in.at("answers.txt"), c.input);
        const LimitedRun r = run_with_file_size_limit(c.exe, c.args, w, in.at("answers.txt"),
                                                      static_cast<rlim_t>(c.limit));
        EXPECT_FALSE(WIFSIGNALED(r.wstatus)) << c.name << " ended by signal " << WTERMSIG(r.wstatus);
        EXPECT_EQ(r.status, c.failed) << c.name << r.out;
        EXPECT_TRUE(contains(r.out, " pb to write")) << c.name << r.out;
        for (const auto &kv : results(w, c)) {
            const bool earlier = kv.second == "earlier " + kv.first + "\n";
            const auto it = whole.find(kv.first);
            EXPECT_TRUE(earlier || (it != whole.end() && it->second == kv.second))
                << c.name << ": " << kv.first << " is cut (" << kv.second.size() << " bytes)";
        }
        std::vector<std::string> left = hidden(w);
        for (const std::string &o : c.outputs) {
            const auto h = hidden(w + "/" + o);
            left.insert(left.end(), h.begin(), h.end());
        }
        EXPECT_TRUE(left.empty()) << c.name << ": " << (left.empty() ? "" : left[0]);
    }
}

// Each program writes its results twice. Before the second run, beside
// each result lie the private files a killed run left (this user's, free)
// for that result and for another, one a live run holds (its lock taken)
// and a name of that form that no run made: the second run removes the
// killed run's only. (tyvold's grid, colour table and script come whole
// out of its own directory: only its figures and grids in DIR_OUT are
// written beside their names.)
TEST(ResultRules, AKilledRunsPrivateFilesGoWithTheNextRunThatWritesInTheirDirectory)
{
    Inputs in;
    for (const Case &c : in.cases()) {
        SCOPED_TRACE(c.name);
        const std::string w = in.work(std::string("k_") + c.name);
        RunOptions opt;
        opt.input = c.input;
        opt.timeout = 120;
        run_program_with(c.exe, c.args, w, opt);
        const Case first_output_only{c.name, c.exe, c.args, c.input, {c.outputs[0]}, c.limit};
        std::vector<std::string> dead, kept;
        std::vector<int> held;
        for (const auto &kv : results(w, first_output_only)) {
            const std::string path = w + "/" + kv.first;
            const size_t slash = path.rfind('/');
            const std::string dir = path.substr(0, slash), name = path.substr(slash + 1);
            // A dead run's private files of this result and of another; a
            // live run's; a name of that form no run made.
            dead.push_back(dir + "/" + registered("." + name + ".", "Dead0"));
            dead.push_back(dir + "/" + registered("." + name + "x.", "Dead0"));
            kept.push_back(dir + "/" + registered("." + name + ".", "Live0"));
            kept.push_back(dir + "/." + name + ".Made01");
            if (registered_name(kept.back().substr(slash + 1), name.size() + 2))
                kept.back().back() = 'x';
            for (const std::string &p : {dead[dead.size() - 2], dead.back(), kept[kept.size() - 2],
                                         kept.back()})
                ASSERT_TRUE(write_file(p, "left\n"));
            const int fd = open(kept[kept.size() - 2].c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(flock(fd, LOCK_EX), 0);
            held.push_back(fd);
        }
        ASSERT_FALSE(dead.empty());
        const RunResult again = run_program_with(c.exe, c.args, w, opt);
        for (int fd : held)
            close(fd);
        EXPECT_NE(again.status, 255) << again.out;
        for (const std::string &p : dead)
            EXPECT_FALSE(file_exists(p)) << p;
        for (const std::string &p : kept)
            EXPECT_TRUE(file_exists(p)) << p;
    }
}

// With standard output on a full device every program ends with 255 and
// says so on standard error, whatever else it did.
TEST(ResultRules, AFailedWriteToStandardOutputIsAFailure)
{
    Inputs in;
    std::vector<Case> cases = in.cases();
    cases.push_back({"vendle", VENDLE_EXE, {}, "", {}, 0});
    cases.push_back({"pallow", PALLOW_EXE, {"xy.txt"}, "", {}, 0});
    cases.push_back({"yelt", YELT_EXE, {}, repeat("-21.30 -174.80\n4.0231 -154.8337\n", 50), {}, 0});
    cases.push_back({"zandor", ZANDOR_EXE, {}, "-21.30 -174.80\n", {}, 0});
    cases.push_back({"KORMA", KORMA_EXE, {}, "", {}, 0});
    for (const Case &c : cases) {
        const std::string w = in.work(std::string("o_") + c.name);
        RunOptions opt;
        opt.input = c.input;
        opt.timeout = 120;
        opt.stdout_to = "/dev/full";
        const RunResult r = run_program_with(c.exe, c.args, w, opt);
        EXPECT_EQ(r.signal, 0) << c.name;
        EXPECT_EQ(r.status, 255) << c.name;
        EXPECT_TRUE(contains(r.err, " pb to write standard output: No space left on device\n"))
            << c.name << ": " << r.err.substr(0, 500);
    }
}

} // namespace
