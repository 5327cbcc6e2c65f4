// Nothing lost, nothing outside: KORMA runs as a subprocess (standard input
// from /dev/null) on a tree of inputs with hostile names, under a preloaded
// library that records every call that may write (testing/write_watch.cpp).
// After each run every input file is still there with the same hash, every
// recorded write lies in an output directory (or TMP, QLN_TMP), and no new
// file stands anywhere else in the tree.
#include <gtest/gtest.h>

#include <csignal>
#include <ftw.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "korma_spike_test_util.h"
#include "korma_test_util.h"
#include "private_tmpfs.h"
#include "run_program.h"
#include "sac_files.h"
#include "test_temp_dir.h"

namespace {

// FNV-1a, 64 bits, of a file's bytes.
uint64_t content_hash(const std::string &path)
{
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : read_file(path)) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Every regular file under dir with its hash.
std::map<std::string, uint64_t> *g_tree = nullptr;
int add_file(const char *path, const struct stat *st, int type, struct FTW *)
{
    if (type == FTW_F && S_ISREG(st->st_mode))
        (*g_tree)[path] = content_hash(path);
    return 0;
}
// A file's path (a tree of one file) or the files under a directory.
std::map<std::string, uint64_t> hash_tree(const std::string &dir)
{
    std::map<std::string, uint64_t> tree;
    g_tree = &tree;
    nftw(dir.c_str(), add_file, 16, FTW_PHYS);
    g_tree = nullptr;
    return tree;
}

// "/a/b/../c/./d" -> "/a/c/d", without looking at the file system.
std::string normalise(const std::string &path)
{
    std::vector<std::string> parts;
    std::stringstream in(path);
    std::string part;
    while (std::getline(in, part, '/')) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const std::string &p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

bool under(const std::string &path, const std::string &dir)
{
    return path == dir || path.rfind(dir + "/", 0) == 0;
}

struct Watched {
    std::string op, path; // path made absolute and normalised
};

std::vector<Watched> read_watch_log(const std::string &log)
{
    std::vector<Watched> calls;
    std::stringstream in(read_file(log));
    std::string line;
    while (std::getline(in, line)) {
        const size_t a = line.find('\t');
        const size_t b = line.find('\t', a + 1);
        if (a == std::string::npos || b == std::string::npos)
            continue;
        const std::string op = line.substr(0, a), cwd = line.substr(a + 1, b - a - 1);
        const std::string path = line.substr(b + 1);
        // An empty path names no file (creating a directory that the run
        // leaves unnamed fails at once).
        if (path.empty())
            continue;
        // A path relative to a directory descriptor cannot be placed.
        if (op.find("(dirfd)") != std::string::npos && path[0] != '/')
            ADD_FAILURE() << op << " of a path relative to a descriptor: " << path;
        calls.push_back({op, op == "system" ? path
                                            : normalise(path[0] == '/' ? path : cwd + "/" + path)});
    }
    return calls;
}

using spike::Event;
using spike::Station;
using spike::station;

struct Confinement : ::testing::Test {
    Event ev;
    std::string root, out_res, spaced, bin, work, log;
    std::vector<std::string> inputs, outputs;
    ScopedEnv tolva{"TOLVACFGDIR", ev.cfg_dir.c_str()};
    KormaTmp env{ev.tmp};
    ScopedEnv preload{"LD_PRELOAD", WRITE_WATCH_LIB};
    ScopedEnv watch{"WRITE_WATCH_LOG", nullptr};
    ScopedEnv asan{"ASAN_OPTIONS", nullptr};

    void SetUp() override
    {
        root = ev.root.path();
        spaced = root + "/data with space";
        bin = root + "/bin";
        work = root + "/work";
        log = root + "/watch.log";
        for (const std::string &d : {spaced, bin, work})
            ASSERT_EQ(mkdir(d.c_str(), 0700), 0) << d;
        inputs = {ev.cfg_dir, ev.data, ev.resp, spaced, bin, root + "/bad.txt",
                  ev.model.dir.path()};
        for (const char *d : {"res", "rl", "spe", "logs", "mod"})
            outputs.push_back(root + "/" + d);
        outputs.push_back(ev.tmp); // TMP and QLN_TMP
        setenv("WRITE_WATCH_LOG", log.c_str(), 1);
        // The watcher is preloaded ahead of the sanitizer runtime.
        const char *old = getenv("ASAN_OPTIONS");
        const std::string asan_opts = std::string(old != nullptr && *old ? old : "")
                                      + (old != nullptr && *old ? ":" : "")
                                      + "verify_asan_link_order=0";
        setenv("ASAN_OPTIONS", asan_opts.c_str(), 1);
    }

    // Writes the station under `name`, then gives its headers the station
    // code `code` (which may not stand in a file name); its responses are
    // named after the code where a file name can hold it.
    void put_as(const std::string &name, const std::string &code, double delta)
    {
        ev.put(station(name, delta));
        for (const char *c : {"Z", "E", "N"}) {
            const std::string path = ev.data + "/2009.049.21.28.G." + name + ".00.LH" + c + ".SAC";
            std::string text = read_file(path);
            const size_t at = text.find("\n" + name + " ");
            ASSERT_NE(at, std::string::npos);
            text.replace(at + 1, name.size(), code);
            ASSERT_TRUE(write_file(path, text));
            const std::string resp = ev.resp + "/RESP.G." + name + ".00.LH" + c;
            if (code.find('/') == std::string::npos) {
                ASSERT_TRUE(write_file(ev.resp + "/RESP.G." + code + ".00.LH" + c,
                                       read_file(resp)));
            }
        }
    }

    // Binary files, one good, the others with codes that would make the
    // converted name leave the directory; one file name with a blank.
    void put_binaries()
    {
        const struct {
            const char *file;
            int offset;
            const char *text;
        } bins[] = {
            {"good.z", 0, "KONO"}, {"dotdot.z", 0, "../x"}, {"slash.z", 168, "a/"},
            {"hole.z", 24, ".."},  {"cmp.z", 160, "../"},   {"blank name.z", 0, "ANMO"},
        };
        for (const auto &b : bins) {
            SacBin s;
            s.text(b.offset, 8, b.text);
            s.samples = {1.0f, 2.0f, 3.0f};
            ASSERT_TRUE(write_file(bin + "/" + b.file, s.file()));
        }
    }

    // Hashes of every input file.
    std::map<std::string, uint64_t> hash_inputs() const
    {
        std::map<std::string, uint64_t> all;
        for (const std::string &i : inputs) {
            const std::map<std::string, uint64_t> t = hash_tree(i);
            all.insert(t.begin(), t.end());
        }
        return all;
    }

    // Runs KORMA and checks the three promises; `new_files_dir` is a
    // directory of the inputs that the run may add files to (a conversion
    // writes beside the binary files), empty for none. A run `refused`
    // before its set-up writes nothing at all.
    RunResult run_checked(const std::vector<std::string> &a, const std::string &new_files_dir,
                          bool refused = false)
    {
        remove(log.c_str());
        const std::map<std::string, uint64_t> before_inputs = hash_inputs();
        const std::map<std::string, uint64_t> before = hash_tree(root);
        const RunResult r = run_program(KORMA_EXE, a, work);

        // Nothing lost: every input file is there, unchanged.
        const std::map<std::string, uint64_t> after_inputs = hash_inputs();
        for (const auto &f : before_inputs) {
            const auto it = after_inputs.find(f.first);
            if (it == after_inputs.end())
                ADD_FAILURE() << "input removed: " << f.first;
            else
                EXPECT_EQ(it->second, f.second) << "input changed: " << f.first;
        }

        // Nothing outside: every call that may write names a place the run
        // may write to.
        std::vector<std::string> allowed = outputs;
        if (!new_files_dir.empty())
            allowed.push_back(new_files_dir);
        const auto inside = [&](const std::string &path) {
            for (const std::string &d : allowed)
                if (under(path, d))
                    return true;
            return false;
        };
        const std::vector<Watched> calls = read_watch_log(log);
        if (refused)
            EXPECT_TRUE(calls.empty()) << calls.front().op << " " << calls.front().path;
        else
            EXPECT_FALSE(calls.empty()) << "the write watcher was not loaded";
        for (const Watched &c : calls) {
            if (c.op == "system") {
                EXPECT_EQ(c.path, "cat " + ev.event_dir() + "/Mm_R_result.txt");
                continue;
            }
            // The data directory is "created" (it exists) as every directory
            // the run names.
            if (c.op == "mkdir" && c.path == normalise(a[1]))
                continue;
            EXPECT_TRUE(inside(c.path)) << c.op << " outside the output directories: " << c.path;
        }
        // ... and no new or changed file stands elsewhere in the tree.
        const std::map<std::string, uint64_t> after = hash_tree(root);
        for (const auto &f : after) {
            const auto it = before.find(f.first);
            if ((it != before.end() && it->second == f.second) || inside(f.first)
                || f.first == log || f.first == work + "/stdout.txt"
                || f.first == work + "/stderr.txt")
                continue;
            ADD_FAILURE() << "file written outside the output directories: " << f.first;
        }
        return r;
    }
};

// A whole run, every table, window, spectrum and modulus file written.
TEST_F(Confinement, WholeRunWritesOnlyIntoItsDirectories)
{
    ev.put(station("KONO", 40.0));
    ev.put(station("ANMO", 70.0));
    ev.put(station("BADS", 50.0));
    const RunResult r = run_checked(ev.args(), "");
    ASSERT_EQ(r.status, 1) << r.out;
    EXPECT_NE(read_file(ev.event_dir() + "/Mm_R_result.txt"), "");
    EXPECT_NE(read_file(ev.event_dir() + "/Mm_L_result.txt"), "");
    for (const char *d : {"rl", "spe", "mod"})
        EXPECT_GE(hash_tree(root + "/" + d).size(), 4u) << d;
}

// A station code that would lead a file name out of its directory ends the
// run as a file that cannot be created; a harmless one ("..x") is written.
TEST_F(Confinement, StationCodesThatLeaveTheirDirectory)
{
    ev.put(station("ANMO", 40.0));
    put_as("ZZZZ", "..x", 45.0);
    RunResult r = run_checked(ev.args(), "");
    EXPECT_EQ(r.status, 1) << r.out;
    for (const char *code : {"../x", "a/b", "..", "/"}) {
        SCOPED_TRACE(code);
        put_as("ZZZZ", code, 45.0);
        r = run_checked(ev.args(), "");
        EXPECT_EQ(r.status, 255) << r.out;
        const std::string end = "." + std::string(code)
                                + ".2212_Z_00.SAC in write_sac_file: a name code holds a \"/\" "
                                  "or the path is too long\n";
        ASSERT_GE(r.out.size(), end.size());
        EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end);
    }
}

// Links planted at the temporary and listing names and at the output names
// of an earlier run: no run writes through one. A link at the name of a
// table or log that the run puts in place whole is replaced by the file;
// the table appended across runs and the per-station files end the run as
// a file that cannot be created ends it (the spectrum goes on without its
// file). The link's target keeps its hash (it is checked as an input).
TEST_F(Confinement, LinksPlantedAtItsFileNamesAreNeverFollowed)
{
    const std::string victim = root + "/victim.txt";
    ASSERT_TRUE(write_file(victim, "keep\n"));
    inputs.push_back(victim);
    ev.put(station("KONO", 40.0));
    const std::string listing = ev.tmp + "/wkx_lst_dir.txt";
    const std::string channels = ev.tmp + "/KORMA_tmpx.tmpx";
    for (const std::string &name : {listing, channels})
        ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0);
    RunResult r = run_checked(ev.args(), "");
    ASSERT_EQ(r.status, 1) << r.out;
    struct stat st;
    EXPECT_TRUE(lstat(listing.c_str(), &st) == 0 && S_ISREG(st.st_mode)) << "listing in place";
    EXPECT_TRUE(lstat(channels.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << "name not used";

    // The first file of a directory of the run just made.
    const auto first_in = [&](const std::string &dir) {
        const std::map<std::string, uint64_t> t = hash_tree(root + "/" + dir);
        return t.empty() ? std::string() : t.begin()->first;
    };
    const struct {
        std::string path;
        int status;
        std::string message; // "" when the run ends well
    } cases[] = {
        {ev.event_dir() + "/Mm_R_result.txt", 1, ""},
        {root + "/logs/run.log", 1, ""},
        {ev.event_dir() + "/Res_R_linear_fit.txt", 255,
         " pb to open %s: a symbolic link\n"},
        {first_in("rl"), 255,
         "pb to write %s in write_sac_file: a symbolic link\n"},
        {first_in("spe"), 1, " pb to open %s: a symbolic link\n"},
        {first_in("mod"), 255, " pb to open %s: a symbolic link\n"},
        {root + "/logs/cobloc.log", 1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(unlink(c.path.c_str()), 0);
        ASSERT_EQ(symlink(victim.c_str(), c.path.c_str()), 0);
        r = run_checked(ev.args(), "");
        EXPECT_EQ(r.status, c.status) << r.out;
        if (!c.message.empty()) {
            const size_t at = c.message.find("%s");
            const std::string message = c.message.substr(0, at) + c.path + c.message.substr(at + 2);
            EXPECT_NE(r.out.find(message), std::string::npos) << r.out;
        }
        unlink(c.path.c_str());
    }
}

// A FIFO among the station files, as a vertical and as another station's
// horizontal, is left out at listing time: the run never waits on it.
TEST_F(Confinement, FifosAmongTheStationFilesAreLeftOut)
{
    ev.put(station("ANMO", 40.0));
    ev.put(station("KONO", 50.0));
    const std::string vertical = ev.data + "/2009.049.21.28.G.FIFO.00.LHZ.SAC";
    const std::string east = ev.data + "/2009.049.21.28.G.KONO.00.LHE.SAC";
    ASSERT_EQ(unlink(east.c_str()), 0);
    for (const std::string &f : {vertical, east})
        ASSERT_EQ(mkfifo(f.c_str(), 0600), 0);
    // A run that waited on a FIFO would never end: the alarm ends the test.
    alarm(600);
    const RunResult r = run_checked(ev.args(), "");
    alarm(0);
    ASSERT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(" 2009.049.21.28.G.FIFO.00.LHZ.SAC: not a regular file, left out\n"),
              std::string::npos);
    EXPECT_NE(r.out.find(" 2009.049.21.28.G.KONO.00.LHE.SAC: not a regular file, left out\n"),
              std::string::npos);
    const std::string rayl = read_file(ev.event_dir() + "/Mm_R_result.txt");
    const std::string love = read_file(ev.event_dir() + "/Mm_L_result.txt");
    EXPECT_NE(rayl.find("ANMO"), std::string::npos);
    EXPECT_NE(rayl.find("KONO"), std::string::npos);
    EXPECT_NE(love.find("ANMO"), std::string::npos);
    EXPECT_EQ(love.find("KONO"), std::string::npos) << "KONO has no east channel";
}

// Every other input the run opens (configuration, bad-station list,
// response, model and grid files) replaced by a FIFO: the run ends with its
// message for a file it cannot open, never waiting on one.
TEST_F(Confinement, OtherInputsThatAreFifosEndTheRun)
{
    ev.put(station("KONO", 40.0));
    const std::string model = ev.model.dir.path();
    const struct {
        std::string path, message;
    } cases[] = {
        {ev.cfg_dir + "/KORMA_1_17.ini", " pn to open %s\n"},
        {root + "/bad.txt", "pb to open :%s: not a regular file\n"},
        {ev.resp + "/RESP.G.KONO.00.LHZ", " pb to read %s\n"},
        {model + "/rvit.zel", "pb to open %s: not a regular file\n"},
        {model + "/mod_cro.zel", "\nERROR \xEF\xBF\xBDopening %s: not a regular file\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const std::string kept = read_file(c.path);
        ASSERT_EQ(unlink(c.path.c_str()), 0);
        ASSERT_EQ(mkfifo(c.path.c_str(), 0600), 0);
        alarm(600); // a run that waited would never end: the alarm ends the test
        const RunResult r = run_program(KORMA_EXE, ev.args(), work);
        alarm(0);
        EXPECT_EQ(r.status, 255);
        const size_t at = c.message.find("%s");
        const std::string message = c.message.substr(0, at) + c.path + c.message.substr(at + 2);
        EXPECT_NE(r.out.find(message), std::string::npos) << r.out;
        ASSERT_EQ(unlink(c.path.c_str()), 0);
        ASSERT_TRUE(write_file(c.path, kept));
    }
}

TEST_F(Confinement, DataDirectoryWithABlankIsRefused)
{
    ev.put(station("KONO", 40.0));
    std::vector<std::string> a = ev.args();
    for (const char *c : {"Z", "E", "N"}) {
        const std::string name = std::string("/2009.049.21.28.G.KONO.00.LH") + c + ".SAC";
        ASSERT_TRUE(write_file(spaced + name, read_file(ev.data + name)));
    }
    a[1] = spaced;
    const RunResult r = run_checked(a, "", true);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find(" listing of " + spaced + " refused\n"), std::string::npos) << r.out;
}

TEST_F(Confinement, PatternWithShellCharactersRunsNothing)
{
    ev.put(station("KONO", 40.0));
    for (const char *pattern : {"*.LHZ.*;touch pwned", "$(touch pwned)", "`touch pwned`",
                                "*.LHZ.* > pwned", "*|tee pwned"}) {
        SCOPED_TRACE(pattern);
        std::vector<std::string> a = ev.args();
        a[7] = pattern;
        const RunResult r = run_checked(a, "", true);
        EXPECT_EQ(r.status, 255);
        EXPECT_NE(r.out.find(" listing refused: "), std::string::npos) << r.out;
        EXPECT_FALSE(file_exists(work + "/pwned"));
        EXPECT_FALSE(file_exists(ev.data + "/pwned"));
    }
}

// The conversion run writes only beside the binary files (its data
// directory), and refuses every name a header code would lead elsewhere.
TEST_F(Confinement, ConversionOfHostileBinaryHeaders)
{
    put_binaries();
    std::vector<std::string> a = ev.args("SAC_BIN");
    a[1] = bin;
    const RunResult r = run_checked(a, bin);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(file_exists(bin + "/2009.049.21.53.G.KONO.00.LHZ.SAC.ASC"));
    EXPECT_EQ(hash_tree(bin).size(), 7u) << "one converted file besides the six binary files";
}

// A full disk under each output directory in turn (a tmpfs of one page
// seen by the run alone): the run ends with -1, its last words naming the
// file it could not write, never "End of program". Where no tmpfs can be
// mounted, a file-size limit of 4096 bytes on every file stops the run at
// its first large file (the temporary channel file).
TEST(FullDisk, AFailedWriteEndsTheRunNamingItsFile)
{
    for (const char *dir : {"res", "rl", "spe", "logs", "mod"}) {
        SCOPED_TRACE(dir);
        Event ev;
        ev.put(station("KONO", 40.0));
        ev.put(station("ANMO", 70.0));
        ScopedEnv tolva{"TOLVACFGDIR", ev.cfg_dir.c_str()};
        KormaTmp env{ev.tmp};
        const std::string full = ev.root.file(dir);
        ASSERT_EQ(mkdir(full.c_str(), 0700), 0);
        std::vector<std::string> args = ev.args();
        args.insert(args.begin(), KORMA_EXE);
        const TmpfsRun r = with_private_tmpfs(full, "4k", [&](bool mounted) {
            if (!mounted) {
                // At its default action, as a user's shell has it: the
                // program's own start ignores it.
                signal(SIGXFSZ, SIG_DFL);
                const struct rlimit limit = {4096, 4096};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            std::vector<char *> argv;
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            if (chdir(ev.root.path().c_str()) == 0)
                execv(KORMA_EXE, argv.data());
            return 127;
        });
        EXPECT_EQ(r.status, 255) << r.out;
        EXPECT_EQ(r.out.find("End of program"), std::string::npos);
        if (!r.mounted) {
            EXPECT_NE(r.out.find(" pb to write " + ev.tmp + "/KORMA_tmpx.tmpx."), std::string::npos)
                << r.out;
            break;
        }
        const size_t last = r.out.rfind('\n', r.out.size() - 2);
        const std::string last_line = r.out.substr(last == std::string::npos ? 0 : last + 1);
        EXPECT_EQ(last_line.rfind(" pb to write " + full + "/", 0), 0u) << last_line;
    }
}

} // namespace
