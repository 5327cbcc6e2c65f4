// The example event of examples/ run whole, as the run command runs it:
// KORMA must recover the magnitudes that the generator gave each station,
// and every file the run writes must be the one stored as its digest in
// examples/run-outputs.sha256.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dir_listing.h"
#include "korma_test_util.h"
#include "run_program.h"
#include "test_temp_dir.h"

namespace {

// Station -> (Rayleigh, Love) magnitude of the generator's stations.txt.
std::map<std::string, std::pair<double, double>> truth(const std::string &path)
{
    std::map<std::string, std::pair<double, double>> t;
    std::istringstream in(read_file(path));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream f(line);
        std::string name;
        double lat, lon, delta, az, baz, mr, ml;
        if (f >> name >> lat >> lon >> delta >> az >> baz >> mr >> ml)
            t[name] = {mr, ml};
    }
    return t;
}

// Station -> (Mm, mark) of a result table.
std::map<std::string, std::pair<double, std::string>> results(const std::string &table)
{
    std::map<std::string, std::pair<double, std::string>> r;
    std::istringstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::istringstream cols(line);
        std::string c;
        while (std::getline(cols, c, '\t'))
            f.push_back(c);
        if (f.size() == 9)
            r[f[7].substr(f[7].find_first_not_of(' '))] = {atof(f[1].c_str()), f[8]};
    }
    return r;
}

// The example event run once, as scripts/run-example.sh runs it: the same
// relative paths, from a working directory that holds examples/ (a link)
// and build-example/run/tmp; the console output is kept as run/korma.out.
struct ExampleEvent : ::testing::Test {
    static TempDir *work;
    static RunResult *run;

    static void SetUpTestSuite()
    {
        work = new TempDir;
        const std::string src = QLN_SOURCE_DIR;
        ASSERT_EQ(symlink((src + "/examples").c_str(), work->file("examples").c_str()), 0);
        for (const char *d : {"build-example", "build-example/run", "build-example/run/tmp"})
            ASSERT_EQ(mkdir(work->file(d).c_str(), 0700), 0);
        ScopedEnv cfg("TOLVACFGDIR", "examples/config");
        KormaTmp env("build-example/run/tmp");
        run = new RunResult(run_program(KORMA_EXE,
                                        {"SAC_ASCII", "examples/event/data", "15/06/2011",
                                         "10:12:30", "-21.30", "-174.80", "25", "*.LHZ.*",
                                         "tonga"},
                                        work->path()));
        ASSERT_TRUE(write_file(work->file("build-example/run/korma.out"), run->out));
    }
    static void TearDownTestSuite()
    {
        delete run;
        delete work;
        run = nullptr;
        work = nullptr;
    }
    static std::string at(const std::string &rel) { return work->file("build-example/run/" + rel); }
};

TempDir *ExampleEvent::work = nullptr;
RunResult *ExampleEvent::run = nullptr;

// Path -> digest of "sha256sum" lines ("<digest>  <path>").
std::map<std::string, std::string> digests(const std::string &listing)
{
    std::map<std::string, std::string> d;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line))
        if (line.size() > 66)
            d[line.substr(66)] = line.substr(0, 64);
    return d;
}

TEST_F(ExampleEvent, RunRecoversTheGeneratedMagnitudes)
{
    ASSERT_EQ(run->status, 1) << run->out.substr(run->out.size() > 2000 ? run->out.size() - 2000 : 0);
    EXPECT_EQ(run->err, "");

    const auto t = truth(std::string(QLN_SOURCE_DIR) + "/examples/event/stations.txt");
    ASSERT_EQ(t.size(), 14u);
    const std::string dir = at("results/RES_2011_06_15_10_12_tonga");
    const auto rayl = results(read_file(dir + "/Mm_R_result.txt"));
    const auto love = results(read_file(dir + "/Mm_L_result.txt"));
    // Left out: LUND (bad), MIRA (too near), NORA (record too short); KAPI
    // has no horizontals.
    EXPECT_EQ(rayl.size(), 11u);
    EXPECT_EQ(love.size(), 10u);
    for (const char *s : {"LUND", "MIRA", "NORA"})
        EXPECT_EQ(rayl.count(s), 0u) << s;
    EXPECT_EQ(love.count("KAPI"), 0u);
    for (const auto &kv : rayl) {
        SCOPED_TRACE(kv.first);
        // The noisy station has no plateau and its magnitude is noise.
        if (kv.first == "JOLO") {
            EXPECT_EQ(kv.second.second, "*");
            continue;
        }
        EXPECT_EQ(kv.second.second, " ");
        EXPECT_NEAR(kv.second.first, t.at(kv.first).first, 0.05);
        if (love.count(kv.first) != 0) {
            EXPECT_NEAR(love.at(kv.first).first, t.at(kv.first).second, 0.05);
        }
    }
    // IRMO, far above the others, is the one station the statistics remove.
    const std::string table = read_file(dir + "/Mm_R_result.txt");
    EXPECT_NE(table.find("new nber of station :10\n#<Mw>:\t 7.1\t<Mm>\t 6.8\t"), std::string::npos)
        << table;
    const std::string run_log = read_file(at("logs/run.log"));
    EXPECT_NE(run_log.find("LUND bad station removed\n"), std::string::npos);
    EXPECT_NE(run_log.find("* Rayleigh delta too small:MIRA"), std::string::npos);
    EXPECT_NE(run_log.find("* NORA Rayleigh out of window"), std::string::npos);
}

// Tables, windows, spectra, modulus files, logs, the temporary files and
// the console output, byte for byte: a change of any figure or message of
// the run shows here, by file. After a change of output that is meant, the
// stored digests are made again from the run's directory with
//   find . -type f | sed 's|^./||' | LC_ALL=C sort | xargs sha256sum
TEST_F(ExampleEvent, EveryOutputMatchesItsStoredDigest)
{
    ASSERT_EQ(run->status, 1);
    std::vector<std::string> files;
    for (const auto &e : std::filesystem::recursive_directory_iterator(at("")))
        if (e.is_regular_file())
            files.push_back(e.path().lexically_relative(at("")).string());
    ASSERT_FALSE(files.empty());
    const RunResult sums = run_program("/usr/bin/sha256sum", files, at(""));
    ASSERT_EQ(sums.status, 0) << sums.err;
    const auto got = digests(sums.out);
    const auto want = digests(read_file(std::string(QLN_SOURCE_DIR) + "/examples/run-outputs.sha256"));
    ASSERT_FALSE(want.empty());
    for (const auto &kv : want) {
        const auto g = got.find(kv.first);
        if (g == got.end())
            ADD_FAILURE() << kv.first << ": not written";
        else
            EXPECT_EQ(g->second, kv.second) << kv.first << " differs";
    }
    for (const auto &kv : got)
        EXPECT_EQ(want.count(kv.first), 1u) << kv.first << ": written, no stored digest";
}

// The files of a directory (one level), by name.
std::map<std::string, std::string> files_of(const std::string &dir)
{
    std::map<std::string, std::string> files;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        return files;
    while (const dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            files[name] = read_file(dir + "/" + name);
    }
    closedir(d);
    return files;
}

// Every table, window, spectrum and modulus file of a run of the example
// in `root`, by path under build-example/run.
std::map<std::string, std::string> run_tables(const std::string &root)
{
    std::map<std::string, std::string> all;
    const std::string run = root + "/build-example/run/";
    for (const char *d : {"results/RES_2011_06_15_10_12_tonga", "windows", "spectra", "modulus"})
        for (const auto &kv : files_of(run + d))
            all[std::string(d) + "/" + kv.first] = kv.second;
    return all;
}

// Two runs of the example at the same time, from two working directories but
// with the same QLN_TMP and TMP: each has temporary files of its own, and
// both give the tables, windows, spectra and modulus files of the run alone.
TEST_F(ExampleEvent, TwoRunsSharingTheirTemporaryDirectoriesGiveTheSoloTables)
{
    ASSERT_EQ(run->status, 1);
    TempDir both;
    const std::string src = QLN_SOURCE_DIR;
    ScopedEnv cfg("TOLVACFGDIR", (src + "/examples/config").c_str());
    KormaTmp env(both.file("shared-tmp"));
    ASSERT_EQ(mkdir(both.file("shared-tmp").c_str(), 0700), 0);
    std::vector<std::string> roots;
    for (const char *r : {"a", "b"}) {
        roots.push_back(both.file(r));
        ASSERT_EQ(mkdir(roots.back().c_str(), 0700), 0);
        ASSERT_EQ(symlink((src + "/examples").c_str(), (roots.back() + "/examples").c_str()), 0);
        for (const char *d : {"/build-example", "/build-example/run"})
            ASSERT_EQ(mkdir((roots.back() + d).c_str(), 0700), 0);
    }
    const std::vector<std::string> args = {"SAC_ASCII", "examples/event/data", "15/06/2011",
                                           "10:12:30",  "-21.30",              "-174.80",
                                           "25",        "*.LHZ.*",             "tonga"};
    std::vector<std::future<RunResult>> runs;
    for (const std::string &root : roots)
        runs.push_back(std::async(std::launch::async,
                                  [&args, root] { return run_program(KORMA_EXE, args, root); }));
    const std::map<std::string, std::string> solo = run_tables(work->path());
    ASSERT_GT(solo.size(), 100u);
    for (size_t i = 0; i < roots.size(); i++) {
        SCOPED_TRACE(roots[i]);
        const RunResult r = runs[i].get();
        ASSERT_EQ(r.status, 1) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
        const std::map<std::string, std::string> tables = run_tables(roots[i]);
        EXPECT_EQ(tables.size(), solo.size());
        for (const auto &kv : solo)
            EXPECT_TRUE(tables.count(kv.first) != 0 && tables.at(kv.first) == kv.second)
                << kv.first;
    }
    // Nothing of either run's own is left in the shared directory.
    EXPECT_EQ(dir_entries(both.file("shared-tmp").c_str(), nullptr, LISTING_NAMES),
              std::vector<std::string>{"wkx_lst_dir.txt"});
}

// The files of src copied into the new directory dst, header line
// `line_no` of each replaced by `edit` of its five numbers.
void copy_editing_line(const std::string &src, const std::string &dst, int line_no,
                       const std::function<std::string(double *)> &edit)
{
    ASSERT_EQ(mkdir(dst.c_str(), 0700), 0);
    for (const auto &kv : files_of(src)) {
        std::istringstream in(kv.second);
        std::string out, line;
        for (int n = 1; std::getline(in, line); n++) {
            if (n == line_no) {
                std::istringstream f(line);
                double v[5];
                f >> v[0] >> v[1] >> v[2] >> v[3] >> v[4];
                line = edit(v);
            }
            out += line + "\n";
        }
        ASSERT_TRUE(write_file(dst + "/" + kv.first, out));
    }
}

// The example's data with every station longitude (header line 7, third
// field) turned by whole turns, up to two either way.
void write_turned_data(const std::string &src, const std::string &dst)
{
    int turn = 0;
    copy_editing_line(src, dst, 7, [&](double *v) {
        const double turns[] = {360.0, -360.0, 720.0, -720.0};
        double lon = v[2] + turns[turn++ % 4];
        if (std::fabs(lon) > 720.0)
            lon = v[2] + (v[2] < 0 ? 360.0 : -360.0);
        char buf[160];
        snprintf(buf, sizeof buf, "%15.7g%15.7g%15.10g%15.7g%15.7g", v[0], v[1], lon, v[3], v[4]);
        return std::string(buf);
    });
}

// One place under five names: the epicentre longitude -174.8 as 185.2,
// -534.8 and 545.2, and every station longitude turned by whole turns, give
// byte-identical tables, windows, spectra and modulus files.
TEST_F(ExampleEvent, EqualPlacesGiveEqualTables)
{
    TempDir work;
    const std::string src = QLN_SOURCE_DIR;
    ScopedEnv cfg("TOLVACFGDIR", (src + "/examples/config").c_str());
    ScopedEnv qln_tmp("QLN_TMP", nullptr);
    ScopedEnv list_tmp("TMP", nullptr);
    write_turned_data(src + "/examples/event/data", work.file("turned"));
    const struct {
        const char *lon;
        std::string data;
    } runs[] = {{"-174.80", "examples/event/data"}, {"185.2", "examples/event/data"},
                {"-534.8", "examples/event/data"},  {"545.2", "examples/event/data"},
                {"-174.8", work.file("turned")}};
    std::map<std::string, std::string> first;
    for (size_t i = 0; i < sizeof runs / sizeof runs[0]; i++) {
        SCOPED_TRACE(runs[i].lon + (" " + runs[i].data));
        const std::string root = work.file("run" + std::to_string(i));
        ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
        ASSERT_EQ(symlink((src + "/examples").c_str(), (root + "/examples").c_str()), 0);
        for (const char *d : {"/build-example", "/build-example/run", "/build-example/run/tmp"})
            ASSERT_EQ(mkdir((root + d).c_str(), 0700), 0);
        setenv("QLN_TMP", (root + "/build-example/run/tmp").c_str(), 1);
        setenv("TMP", (root + "/build-example/run/tmp").c_str(), 1);
        // Six stations: three measured, one vertical only, one too near,
        // one whose record is too short.
        const RunResult r = run_program(KORMA_EXE,
                                        {"SAC_ASCII", runs[i].data, "15/06/2011", "10:12:30",
                                         "-21.30", runs[i].lon, "25", "*A*.LHZ.*", "tonga"},
                                        root);
        ASSERT_EQ(r.status, 1) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
        const std::map<std::string, std::string> tables = run_tables(root);
        if (i == 0) {
            first = tables;
            ASSERT_GT(first.size(), 20u);
            EXPECT_NE(first["results/RES_2011_06_15_10_12_tonga/Mm_R_result.txt"].find(
                          "lon: -174.8 depth:  25 km tonga\n"),
                      std::string::npos);
            continue;
        }
        ASSERT_EQ(tables.size(), first.size());
        for (const auto &kv : first)
            EXPECT_TRUE(tables.count(kv.first) != 0 && tables.at(kv.first) == kv.second)
                << kv.first;
    }
}

// The example with SCALE undefined in every file, as a writer that knows
// no gain leaves it: every station is left out, each named on the console
// with the reason its run-log line gives, and the counts say so; the run
// completes (status 1) with no station in the statistics.
TEST_F(ExampleEvent, UndefinedScaleNamesEveryStation)
{
    TempDir work;
    const std::string src = QLN_SOURCE_DIR;
    ScopedEnv cfg("TOLVACFGDIR", (src + "/examples/config").c_str());
    KormaTmp env(work.path());
    const std::string data = work.file("data");
    copy_editing_line(src + "/examples/event/data", data, 1, [](double *v) {
        char buf[160];
        snprintf(buf, sizeof buf, "%15.7g%15.7g%15.7g%15.7g%15.7g", v[0], v[1], v[2], -12345.0,
                 v[4]);
        return std::string(buf);
    });
    ASSERT_EQ(symlink((src + "/examples").c_str(), work.file("examples").c_str()), 0);
    for (const char *d : {"build-example", "build-example/run"})
        ASSERT_EQ(mkdir(work.file(d).c_str(), 0700), 0);
    const RunResult r = run_program(KORMA_EXE,
                                    {"SAC_ASCII", data, "15/06/2011", "10:12:30", "-21.30",
                                     "-174.80", "25", "*.LHZ.*", "tonga"},
                                    work.path());
    EXPECT_EQ(r.status, 1) << r.out;
    const std::string run_log = read_file(work.file("build-example/run/logs/run.log"));
    int named = 0;
    for (const auto &kv : files_of(data)) {
        if (kv.first.find(".LHZ.") == std::string::npos)
            continue;
        const std::string line = " " + kv.first + " left out: SCALE is undefined (-12345)\n";
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
        EXPECT_NE(run_log.find(line), std::string::npos) << line;
        named++;
    }
    EXPECT_EQ(named, 14);
    EXPECT_NE(r.out.find(" Rayleigh: stations measured 0, left out 14\n"
                         " Love: stations measured 0, left out 14\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("#R: BEFORE removing extrema values : Nsta:0\n"), std::string::npos);
}

} // namespace
