// The example event of examples/ run whole, as the run command runs it:
// KORMA must recover the magnitudes that the generator gave each station.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "korma_test_util.h"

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

TEST(ExampleEvent, RunRecoversTheGeneratedMagnitudes)
{
    TempDir work;
    const std::string src = QLN_SOURCE_DIR;
    ASSERT_EQ(symlink((src + "/examples").c_str(), work.file("examples").c_str()), 0);
    for (const char *d : {"build-example", "build-example/run", "build-example/run/tmp"})
        ASSERT_EQ(mkdir(work.file(d).c_str(), 0700), 0);
    ScopedEnv cfg("TOLVACFGDIR", (src + "/examples/config").c_str());
    ScopedEnv qln_tmp("QLN_TMP", work.file("build-example/run/tmp").c_str());
    ScopedEnv list_tmp("TMP", work.file("build-example/run/tmp").c_str());

    const RunResult r = run_program(KORMA_EXE,
                                    {"SAC_ASCII", "examples/event/data", "15/06/2011", "10:12:30",
                                     "-21.30", "-174.80", "25", "*.LHZ.*", "tonga"},
                                    work.path());
    ASSERT_EQ(r.status, 1) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    EXPECT_EQ(r.err, "");

    const auto t = truth(src + "/examples/event/stations.txt");
    ASSERT_EQ(t.size(), 14u);
    const std::string dir = work.file("build-example/run/results/RES_2011_06_15_10_12_tonga");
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
    const std::string run_log = read_file(work.file("build-example/run/logs/run.log"));
    EXPECT_NE(run_log.find("LUND bad station removed\n"), std::string::npos);
    EXPECT_NE(run_log.find("* Rayleigh delta too small:MIRA"), std::string::npos);
    EXPECT_NE(run_log.find("* NORA Rayleigh out of window"), std::string::npos);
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

// The example's data with every station longitude (header line 7, third
// field) turned by whole turns, up to two either way.
void write_turned_data(const std::string &src, const std::string &dst)
{
    ASSERT_EQ(mkdir(dst.c_str(), 0700), 0);
    int turn = 0;
    for (const auto &kv : files_of(src)) {
        std::istringstream in(kv.second);
        std::string out, line;
        for (int n = 1; std::getline(in, line); n++) {
            if (n == 7) {
                std::istringstream f(line);
                double v[5];
                f >> v[0] >> v[1] >> v[2] >> v[3] >> v[4];
                const double turns[] = {360.0, -360.0, 720.0, -720.0};
                double lon = v[2] + turns[turn++ % 4];
                if (std::fabs(lon) > 720.0)
                    lon = v[2] + (v[2] < 0 ? 360.0 : -360.0);
                char buf[160];
                snprintf(buf, sizeof buf, "%15.7g%15.7g%15.10g%15.7g%15.7g", v[0], v[1], lon, v[3],
                         v[4]);
                line = buf;
            }
            out += line + "\n";
        }
        ASSERT_TRUE(write_file(dst + "/" + kv.first, out));
    }
}

// One place under five names: the epicentre longitude -174.8 as 185.2,
// -534.8 and 545.2, and every station longitude turned by whole turns, give
// byte-identical tables, windows, spectra and modulus files.
TEST(ExampleEvent, EqualPlacesGiveEqualTables)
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

} // namespace
