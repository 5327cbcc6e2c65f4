// Rules every program holds, tried on the programs run as subprocesses:
// closed standard descriptors, a missing input directory, caps on the
// number of matching files, the listing file inside the listed directory,
// and pauses with a pipe held open on standard input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "model_files.h"
#include "run_program.h"
#include "sac_files.h"
#include "test_temp_dir.h"
#include "text_lines.h"

namespace {

// Removes dir and the files in it (one level: output directories hold files only).
void remove_dir(const std::string &dir)
{
    for (const std::string &n : directory_entries(dir))
        remove((dir + "/" + n).c_str());
    rmdir(dir.c_str());
}

// The programs whose rules are tried here, with inputs for each in one root.
enum Tool { TORNEL, TYVOLD, ORLUNE, BROLLE, ZANDOR };

const char *tool_name(Tool t)
{
    static const char *names[] = {"tornel", "tyvold", "orlune", "brolle", "zandor"};
    return names[t];
}

struct World {
    TempDir root;
    ScopedEnv tmp{"TMP", nullptr}, qln_tmp{"QLN_TMP", nullptr}, qln_log{"QLN_LOG", nullptr};

    World()
    {
        for (const char *d : {"work", "tmp", "log", "sac", "tyv", "bin", "resp"})
            mkdir(at(d).c_str(), 0700);
        setenv("TMP", at("tmp").c_str(), 1);
        setenv("QLN_TMP", at("tmp").c_str(), 1);
        setenv("QLN_LOG", at("log").c_str(), 1);
        write_file(at("work/tornel.ini"), "tornel settings\n-\n-\n-\n8000 rate\n1 channel\n"
                                          "0 hp_corner\n0 lp_corner\n2 hp_order\n4 lp_order\n");
        // Enough traces, with names long enough, that the console lines
        // fill a stdio buffer while files are open.
        for (int i = 0; i < 300; i++) {
            char name[64], sta[8];
            snprintf(sta, sizeof sta, "S%03d", i);
            snprintf(name, sizeof name, "2009.049.21.28.G.%s.00.LHZ.SAC", sta);
            write_file(at("sac/") + name, trace(sta, 20).text());
            SacBin b;
            for (int k = 0; k < 20; k++)
                b.samples.push_back(static_cast<float>(i * 100 + k));
            write_file(at("bin/") + name, b.file());
        }
        write_file(at("tyv/a.sac"), trace("TA", 600).text());
        write_file(at("tyv/b.sac"), trace("TB", 600).text());
        for (const char *sta : {"STA0", "STA1", "STA2"}) {
            RespFile r;
            r.station = sta;
            r.A0 = 2.0;
            r.zeros = {{0, 0}};
            r.poles = {{-0.1, 0.1}, {-0.1, -0.1}};
            write_file(at("resp/RESP.G.") + sta + ".00.LHZ", r.text());
        }
        write_file(at("work/zandor.ini"), "STATION_COORD coords.txt\nSTATION_LIST list.txt\n"
                                          "LOG_FILE zandor.log\n");
        write_file(at("work/coords.txt"), "ABC 10 20 0\nDEFG -30 140 0\n");
        write_file(at("work/list.txt"), "ABC\nDEFG\n");
    }

    std::string at(const std::string &rel) const { return root.file(rel); }

    // A tone at 0.05 Hz sampled every second.
    static SacAscii trace(const std::string &sta, int n)
    {
        SacAscii s;
        s.station = sta;
        s.scale = 1e6;
        for (int k = 0; k < n; k++)
            s.samples.push_back(std::sin(2 * M_PI * 0.05 * k) + 0.3 * std::sin(0.7 * k));
        return s;
    }

    // The input directory each tool lists.
    std::string input_dir(Tool t) const
    {
        static const char *dirs[] = {"sac", "tyv", "resp", "bin", ""};
        return at(dirs[t]);
    }

    // Runs tool on input directory `in` with pattern "*", in directory cwd
    // (work when empty).
    RunResult run(Tool t, RunOptions opt, const std::string &in, const std::string &cwd = "") const
    {
        opt.timeout = 120;
        opt.capture_dir = at("work");
        const std::string where = cwd.empty() ? at("work") : cwd;
        switch (t) {
        case TORNEL:
            return run_program_with(TORNEL_EXE, {in, at("wav"), "*"}, where, opt);
        case TYVOLD:
            return run_program_with(TYVOLD_EXE, {"SAC_ASCII", in, at("tf"), "*", "0", "0.1", "100"},
                                    where, opt);
        case ORLUNE:
            opt.input = in + "\n" + at("mod") + "\n*\n";
            return run_program_with(ORLUNE_EXE, {}, where, opt);
        case BROLLE:
            opt.input = in + "\n" + at("bin_out") + "\n*\n";
            return run_program_with(BROLLE_EXE, {}, where, opt);
        case ZANDOR:
            opt.input = "10 20\n-5 -12\n";
            return run_program_with(ZANDOR_EXE, {}, where, opt);
        }
        return RunResult();
    }
    RunResult run(Tool t, RunOptions opt = RunOptions()) const
    {
        return run(t, opt, input_dir(t));
    }

    // The directories (or, for zandor, the file) a tool writes its results in.
    std::vector<std::string> outputs(Tool t) const
    {
        switch (t) {
        case TORNEL:
            return {at("wav")};
        case TYVOLD:
            return {at("tf"), at("log")};
        case ORLUNE:
            return {at("mod")};
        case BROLLE:
            return {at("bin_out")};
        case ZANDOR:
            return {at("work/zandor.log")};
        }
        return {};
    }

    // What the tool's results hold: name and bytes of every file. A figure
    // stands for whether it is whole: its bytes carry the time it was drawn.
    std::map<std::string, std::string> results(Tool t) const
    {
        std::map<std::string, std::string> m;
        for (const std::string &o : outputs(t)) {
            if (t == ZANDOR) {
                m[o] = read_file(o);
                continue;
            }
            for (const std::string &n : directory_entries(o)) {
                const std::string bytes = read_file(o + "/" + n);
                const bool figure = n.size() > 3 && n.compare(n.size() - 3, 3, ".ps") == 0;
                m[o + "/" + n] = figure ? (contains(bytes, "%%EOF") ? "whole figure" : "cut") : bytes;
            }
        }
        return m;
    }

    void clear_results(Tool t) const
    {
        for (const std::string &o : outputs(t)) {
            if (t == ZANDOR)
                remove(o.c_str());
            else
                remove_dir(o);
        }
    }
};

const Tool kListers[] = {TORNEL, TYVOLD, ORLUNE, BROLLE};

// A program started with descriptor 0, 1 or 2 closed writes the same files as
// one started with all three open: no file it opens takes a standard
// descriptor's number and receives console lines or is read as answers.
TEST(ProgramRules, ClosedStandardDescriptorsChangeNoResult)
{
    World w;
    for (Tool t : {TORNEL, TYVOLD, ORLUNE, BROLLE, ZANDOR}) {
        const RunResult normal = w.run(t);
        const auto expected = w.results(t);
        ASSERT_FALSE(expected.empty()) << tool_name(t) << normal.out;
        // Programs that take their answers from standard input need it open.
        std::vector<std::vector<int>> closings = {{1}, {2}, {1, 2}};
        if (t == TORNEL || t == TYVOLD)
            closings.push_back({0, 1, 2});
        for (const std::vector<int> &closed : closings) {
            w.clear_results(t);
            RunOptions opt;
            for (int fd : closed)
                opt.closed[fd] = true;
            const RunResult r = w.run(t, opt);
            EXPECT_EQ(r.status, normal.status) << tool_name(t) << " closed " << closed.size();
            EXPECT_EQ(w.results(t), expected) << tool_name(t) << " closed " << closed.size();
        }
        w.clear_results(t);
    }
    // The listing files hold the listing and nothing else.
    EXPECT_EQ(read_file(w.at("tmp/wkx_lst_dir.txt")).find(' '), std::string::npos);
}

// A mistyped input directory is no empty one: the run ends with -1 after a
// message naming it, and nothing is created for it.
TEST(ProgramRules, MissingInputDirectoryEndsTheRunAndCreatesNothing)
{
    const struct {
        Tool tool;
        const char *what;
    } cases[] = {{TORNEL, "SOURCE_DIR"},
                 {TYVOLD, "DIR_IN"},
                 {ORLUNE, "response directory"},
                 {BROLLE, "source directory"}};
    for (const auto &c : cases) {
        World w;
        const std::string missing = w.at("no/such");
        std::map<std::string, bool> existed;
        for (const std::string &o : w.outputs(c.tool))
            existed[o] = file_exists(o);
        const auto before = w.results(c.tool);
        const RunResult r = w.run(c.tool, RunOptions(), missing);
        EXPECT_EQ(r.status, 255) << tool_name(c.tool) << r.out;
        EXPECT_TRUE(contains(r.out, std::string(" pb: ") + c.what + " " + missing
                                        + " does not exist\n"))
            << tool_name(c.tool) << r.out;
        for (const std::string &o : w.outputs(c.tool))
            EXPECT_EQ(file_exists(o), existed[o]) << tool_name(c.tool) << " created " << o;
        EXPECT_EQ(w.results(c.tool), before) << tool_name(c.tool);
        EXPECT_TRUE(directory_entries(w.at("tmp")).empty()) << tool_name(c.tool);
    }
}

// A directory holding more matching files than a program's table: the run
// says how many it left out.
TEST(ProgramRules, CapsSayHowManyFilesAreLeftOut)
{
    World w;
    const std::string many = w.at("many");
    ASSERT_EQ(mkdir(many.c_str(), 0700), 0);
    for (int i = 0; i < 10003; i++) {
        char name[32];
        snprintf(name, sizeof name, "/f%05d.sac", i);
        ASSERT_TRUE(write_file(many + name, "x\n"));
    }
    const struct {
        Tool tool;
        const char *note;
    } cases[] = {{TORNEL, " 5003 files * in %s are left out: at most 5000 are converted\n"},
                 {TYVOLD, " 9503 files * in %s are left out: at most 500 are drawn\n"},
                 {ORLUNE, " 3 files * in %s are left out: at most 10000 are read\n"},
                 {BROLLE, " 7003 files * in %s are left out: at most 3000 are converted\n"}};
    for (const auto &c : cases) {
        char note[256];
        snprintf(note, sizeof note, c.note, many.c_str());
        const RunResult r = w.run(c.tool, RunOptions(), many);
        EXPECT_TRUE(contains(r.out, note)) << tool_name(c.tool) << r.out.substr(0, 2000);
    }
}

// The listing file, fresh or final, in the very directory that is listed
// (TMP or QLN_TMP naming it, or orlune run inside it with TMP unset) never
// comes back as an input: the run writes what it writes elsewhere.
TEST(ProgramRules, TheListingNeverListsItsOwnFile)
{
    World w;
    for (Tool t : kListers) {
        const RunResult normal = w.run(t);
        const auto expected = w.results(t);
        ASSERT_FALSE(expected.empty()) << tool_name(t) << normal.out;
        w.clear_results(t);

        const std::string in = w.input_dir(t);
        // An earlier listing and another run's listing in the making.
        ASSERT_TRUE(write_file(in + "/wkx_lst_dir.txt", "stale listing\n"));
        ASSERT_TRUE(write_file(in + "/wkx_lst_dir.txt.a1B2c3", "half a listing\n"));
        std::string cwd;
        if (t == ORLUNE) {
            unsetenv("TMP");
            cwd = in;
        } else {
            setenv(t == BROLLE ? "QLN_TMP" : "TMP", in.c_str(), 1);
        }
        const RunResult r = w.run(t, RunOptions(), in, cwd);
        EXPECT_EQ(r.status, normal.status) << tool_name(t) << r.out;
        EXPECT_EQ(w.results(t), expected) << tool_name(t);
        EXPECT_FALSE(contains(r.out, "wkx_lst_dir.txt.a1B2c3")) << tool_name(t);
        w.clear_results(t);
        remove((in + "/wkx_lst_dir.txt").c_str());
        remove((in + "/wkx_lst_dir.txt.a1B2c3").c_str());
        setenv("TMP", w.at("tmp").c_str(), 1);
        setenv("QLN_TMP", w.at("tmp").c_str(), 1);
    }
}

// A pause reads input only at a terminal: with a pipe held open on standard
// input and nothing more coming, a run ends as it does from a file.
TEST(ProgramRules, PausesDoNotWaitOnAPipe)
{
    World w;
    ASSERT_TRUE(write_file(w.at("work/line.txt"), "0 1\n1 3\n2 5\n3 7\n"));
    const struct {
        const char *name;
        std::string exe;
        std::vector<std::string> args;
        std::string input;
    } cases[] = {
        {"orlune", ORLUNE_EXE, {}, w.at("resp") + "\n" + w.at("mod") + "\n*\n"},
        {"vendle", VENDLE_EXE, {}, ""},
        {"pallow", PALLOW_EXE, {"line.txt"}, ""},
    };
    for (const auto &c : cases) {
        RunOptions from_file;
        from_file.input = c.input;
        from_file.timeout = 60;
        const RunResult expected = run_program_with(c.exe, c.args, w.at("work"), from_file);
        RunOptions held = from_file;
        held.input_held_open = true;
        const RunResult r = run_program_with(c.exe, c.args, w.at("work"), held);
        EXPECT_NE(r.status, -2) << c.name << " waited on the pipe";
        EXPECT_EQ(r.status, expected.status) << c.name;
        EXPECT_EQ(r.out, expected.out) << c.name;
    }
}

} // namespace
