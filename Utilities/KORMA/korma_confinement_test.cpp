// Nothing lost, nothing outside: KORMA runs as a subprocess (standard input
// from /dev/null) on a tree of inputs with hostile names, under a preloaded
// library that records every call that may write (testing/write_watch.cpp).
// After each run every input file is still there with the same hash, every
// recorded write lies in an output directory (or TMP, QLN_TMP), and no new
// file stands anywhere else in the tree.
#include <gtest/gtest.h>

#include <ftw.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "korma_test_util.h"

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

const char kEvent[] = "RES_2009_02_18_21_53_kermadec";

struct Confinement : ::testing::Test {
    TempDir root;
    std::string in, data, spaced, bin, out, tmp, qtmp, work, log;
    std::vector<std::string> outputs;
    ScopedEnv tolva{"TOLVACFGDIR", nullptr};
    ScopedEnv qln_tmp{"QLN_TMP", nullptr};
    ScopedEnv list_tmp{"TMP", nullptr};
    ScopedEnv preload{"LD_PRELOAD", WRITE_WATCH_LIB};
    ScopedEnv watch{"WRITE_WATCH_LOG", nullptr};
    ScopedEnv asan{"ASAN_OPTIONS", nullptr};

    std::string at(const std::string &rel) const { return root.file(rel); }

    void SetUp() override
    {
        in = at("inputs");
        data = in + "/data";
        spaced = in + "/data with space";
        bin = in + "/bin";
        out = at("out");
        tmp = at("tmp");
        qtmp = at("qtmp");
        work = at("work");
        log = at("watch.log");
        for (const std::string &d : {in, data, spaced, bin, in + "/cfg", in + "/resp",
                                     in + "/earth", out, tmp, qtmp, work})
            ASSERT_EQ(mkdir(d.c_str(), 0700), 0) << d;
        for (const char *d : {"res", "rl", "spe", "logs", "mod"})
            outputs.push_back(out + "/" + d);
        setenv("TOLVACFGDIR", (in + "/cfg").c_str(), 1);
        setenv("QLN_TMP", qtmp.c_str(), 1);
        setenv("TMP", tmp.c_str(), 1);
        setenv("WRITE_WATCH_LOG", log.c_str(), 1);
        // The watcher is preloaded ahead of the sanitizer runtime.
        const char *asan = asan_options();
        setenv("ASAN_OPTIONS", asan, 1);
        ASSERT_TRUE(write_file(in + "/cfg/KORMA_1_17.ini",
                               "RESULT_DIR " + out + "/res\nR_L_DIR " + out + "/rl\nSPE_DIR " + out
                                   + "/spe\nLOG_DIR " + out + "/logs\nRESPONSE_DIR " + in
                                   + "/resp\nLOG_FOR_RESP " + out + "/mod\nEARTH_MODEL_DIR " + in
                                   + "/earth\nMODEL_NAME zel\nSTATION_BAD " + in + "/bad.txt\n"
                                   + "WINDOW_LEN_MINUTE 40\nDELTA_MIN_DEG 10\nDELTA_MAX_DEG 160\n"
                                   + "SECURE_MARGIN_SEC 100\nSIG_NOISE_MIN 3\nPER_MIN_SEC 60\n"
                                   + "PER_MAX_SEC 300\n"));
        ASSERT_TRUE(write_file(in + "/bad.txt", "XXXX\n"));
        put_traces();
        put_binaries();
    }

    static const char *asan_options()
    {
        static std::string opts;
        const char *old = getenv("ASAN_OPTIONS");
        opts = std::string(old != nullptr ? old : "") + (old != nullptr && *old ? ":" : "")
               + "verify_asan_link_order=0";
        return opts.c_str();
    }

    // Station KONO with three channels; stations whose header codes would
    // lead a written name out of its directory; one trace in the directory
    // whose name holds a blank.
    void put_traces()
    {
        const struct {
            std::string file, station, network, khole;
            const char *comps;
        } traces[] = {
            {"2009.049.21.53.G.KONO.00.LH", "KONO", "G", "00", "ZEN"},
            {"2009.049.21.53.G.x.00.LH", "../x", "G", "00", "ZEN"},
            {"2009.049.21.53.G.ab.00.LH", "a/b", "G", "00", "Z"},
            {"2009.049.21.53.G.up.00.LH", "..", "..", "..", "Z"},
            {"2009.049.21.53.G.net.00.LH", "NET", "/", "/", "Z"},
        };
        for (const auto &t : traces) {
            for (const char *c = t.comps; *c != '\0'; c++) {
                SacAscii s;
                s.station = t.station;
                s.knetwk = t.network;
                s.khole = t.khole;
                s.kcmpnm = std::string("LH") + *c;
                s.samples = ramp(0, 200);
                ASSERT_TRUE(write_file(data + "/" + t.file + *c + ".SAC", s.text()));
            }
        }
        SacAscii s;
        s.samples = ramp(0, 200);
        ASSERT_TRUE(write_file(spaced + "/2009.049.21.53.G.KONO.00.LHZ.SAC", s.text()));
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

    static std::vector<std::string> args(const std::string &format, const std::string &dir,
                                         const std::string &select)
    {
        return {format, dir, "18/02/2009", "21:53:45", "-27.41", "-176.42", "25", select,
                "kermadec"};
    }

    // Runs KORMA and checks the three promises; `new_files_dir` is a
    // directory of the inputs that the run may add files to (a conversion
    // writes beside the binary files), empty for none.
    RunResult run_checked(const std::vector<std::string> &a, const std::string &new_files_dir)
    {
        remove(log.c_str());
        const std::map<std::string, uint64_t> inputs = hash_tree(in);
        const std::map<std::string, uint64_t> before = hash_tree(root.path());
        const RunResult r = run_program(KORMA_EXE, a, work);

        // Nothing lost: every input file is there, unchanged.
        const std::map<std::string, uint64_t> after = hash_tree(root.path());
        for (const auto &f : inputs) {
            const auto it = after.find(f.first);
            if (it == after.end())
                ADD_FAILURE() << "input removed: " << f.first;
            else
                EXPECT_EQ(it->second, f.second) << "input changed: " << f.first;
        }

        // Nothing outside: every call that may write names a place the run
        // may write to.
        std::vector<std::string> allowed = outputs;
        allowed.push_back(tmp);
        allowed.push_back(qtmp);
        if (!new_files_dir.empty())
            allowed.push_back(new_files_dir);
        const std::vector<Watched> calls = read_watch_log(log);
        EXPECT_FALSE(calls.empty()) << "the write watcher was not loaded";
        for (const Watched &c : calls) {
            if (c.op == "system") {
                EXPECT_EQ(c.path, "cat " + out + "/res/" + kEvent + "/Mm_R_result.txt");
                continue;
            }
            // The data directory is created when missing, as every directory
            // the run names.
            if (c.op == "mkdir" && c.path == normalise(a[1]))
                continue;
            bool ok = false;
            for (const std::string &d : allowed)
                ok = ok || under(c.path, d);
            EXPECT_TRUE(ok) << c.op << " outside the output directories: " << c.path;
        }
        // ... and no new or changed file stands elsewhere in the tree.
        for (const auto &f : after) {
            const auto it = before.find(f.first);
            if (it != before.end() && it->second == f.second)
                continue;
            bool ok = under(f.first, work) && (f.first == work + "/stdout.txt"
                                               || f.first == work + "/stderr.txt");
            for (const std::string &d : allowed)
                ok = ok || under(f.first, d);
            ok = ok || f.first == log;
            EXPECT_TRUE(ok) << "file written outside the output directories: " << f.first;
        }
        return r;
    }
};

TEST_F(Confinement, StationLoopOnHostileHeaderCodes)
{
    const RunResult r = run_checked(args("SAC_ASCII", data, "*.LHZ.*"), "");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(" End of program \n"), std::string::npos);
}

TEST_F(Confinement, DataDirectoryWithABlankIsRefused)
{
    const RunResult r = run_checked(args("SAC_ASCII", spaced, "*.LHZ.*"), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(" no files *.LHZ.* in " + spaced + " \n"), std::string::npos) << r.out;
}

TEST_F(Confinement, PatternWithShellCharactersRunsNothing)
{
    for (const char *pattern : {"*.LHZ.*;touch pwned", "$(touch pwned)", "`touch pwned`",
                                "*.LHZ.* > pwned", "*|tee pwned"}) {
        SCOPED_TRACE(pattern);
        const RunResult r = run_checked(args("SAC_ASCII", data, pattern), "");
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(" no files "), std::string::npos) << r.out;
        EXPECT_FALSE(file_exists(work + "/pwned"));
        EXPECT_FALSE(file_exists(data + "/pwned"));
    }
}

// The conversion run writes only beside the binary files (its data
// directory), and refuses every name a header code would lead elsewhere.
TEST_F(Confinement, ConversionOfHostileBinaryHeaders)
{
    const RunResult r = run_checked(args("SAC_BIN", bin, "*.LHZ.*"), bin);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(file_exists(bin + "/2009.049.21.53.G.KONO.00.LHZ.SAC.ASC"));
    const std::map<std::string, uint64_t> files = hash_tree(bin);
    EXPECT_EQ(files.size(), 7u) << "one converted file besides the six binary files";
}

} // namespace
