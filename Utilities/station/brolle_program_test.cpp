// The brolle program run as a subprocess on binary SAC files built byte by
// byte, its three answers in standard input.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "private_tmpfs.h"
#include "sac_files.h"
#include "station_test_util.h"
#include "stopped_run.h"

namespace {

// A big-endian file whose every header number differs, with npts samples;
// its header version NVHDR 6 as SAC writes it when version6 is set.
std::string sac_file(int npts, bool version6 = false)
{
    SacBin s;
    for (int i = 0; i < 70; i++)
        s.fval[i] = 1.0f + 0.25f * static_cast<float>(i);
    for (int i = 0; i < 40; i++)
        s.ival[i] = 0x01020304 * (i + 1);
    s.ival[9] = npts;
    if (version6)
        s.ival[6] = 6;
    for (int i = 0; i < npts; i++)
        s.samples.push_back(static_cast<float>(std::sin(0.1 * i) * 1e3));
    return s.bytes();
}

mode_t file_mode(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

struct Brolle : ::testing::Test {
    TempDir root;
    std::string src, dst, tmp, work;
    ScopedEnv qln_tmp{"QLN_TMP", nullptr};

    void SetUp() override
    {
        src = root.file("src");
        dst = root.file("dst");
        tmp = root.file("tmp");
        work = root.file("work");
        for (const std::string &d : {src, tmp, work})
            ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
        setenv("QLN_TMP", tmp.c_str(), 1);
    }

    RunResult run(const std::string &from, const std::string &to, const std::string &pattern)
    {
        return run_input(from + "\n" + to + "\n" + pattern + "\n");
    }

    RunResult run_input(const std::string &input)
    {
        RunResult r = run_with_input(BROLLE_EXE, work, input);
        EXPECT_EQ(r.err, "");
        return r;
    }

    void put(const std::string &name, const std::string &bytes)
    {
        ASSERT_TRUE(write_file(src + "/" + name, bytes));
    }
};

TEST_F(Brolle, ReversesEveryNumberAndTwiceGivesTheInputBack)
{
    const std::string a = sac_file(1000), b = sac_file(0);
    put("a.sac", a);
    put("b.sac", b);
    put("c.txt", a);
    const RunResult r = run(src, dst, "*.sac");
    EXPECT_EQ(r.status, 0);
    const std::string out_a = read_file(dst + "/a.sac");
    EXPECT_EQ(out_a, reversed_words(a));
    EXPECT_EQ(read_file(dst + "/b.sac"), reversed_words(b));
    EXPECT_FALSE(file_exists(dst + "/c.txt"));
    // NPTS 1000 in the machine's order, the text bytes untouched.
    ASSERT_EQ(out_a.size(), 632u + 4000u);
    EXPECT_EQ(out_a.substr(316, 4), std::string("\xE8\x03\x00\x00", 4));
    EXPECT_EQ(out_a.substr(440, 192), a.substr(440, 192));
    // A created target directory: 0777 under the umask.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(file_mode(dst), 0777 & ~mask);
    EXPECT_EQ(read_file(tmp + "/wkx_lst_dir.txt"), src + "/a.sac\n" + src + "/b.sac\n");
    const std::string head =
        "source directory ?(ex:/tmp/sac.bin)\ntarget directory ?(ex: /tmp/sac.bin_s)\n"
        "file selection (ex: *.sac) default *\n ls "
        + src + "/*.sac > " + tmp + "/wkx_lst_dir.txt \n" + src + "/a.sac \n" + src
        + "/b.sac \n number of file: 2 \n" + dst + "/a.sac\n file in : " + src
        + "/a.sac -> file out : " + dst + "/a.sac  \n swapping the header\n"
        + " swapping 1000 points \n writting header (size: 632)\n 1000 points written\n\n";
    EXPECT_EQ(r.out.substr(0, head.size()), head);
    EXPECT_EQ(r.out.substr(r.out.size() - 16), " end of program\n");

}

// A converted file is in this machine's order, its header version 6 as
// stored: brolle reverses it back, its NPTS read as stored, and says so.
TEST_F(Brolle, ConvertingTwiceGivesTheInputBack)
{
    const std::string p = sac_file(1000, true), z = sac_file(0, true);
    put("p.sac", p);
    put("z.sac", z);
    // Into an existing directory, which keeps its permissions.
    ASSERT_EQ(mkdir(dst.c_str(), 0750), 0);
    ASSERT_EQ(chmod(dst.c_str(), 0750), 0);
    ASSERT_EQ(run(src, dst, "*.sac").status, 0);
    EXPECT_EQ(file_mode(dst), 0750u);
    EXPECT_EQ(read_file(dst + "/p.sac"), reversed_words(p));
    const std::string back = root.file("back");
    const RunResult r = run(dst, back, "*");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(back + "/p.sac"), p);
    EXPECT_EQ(read_file(back + "/z.sac"), z);
    EXPECT_NE(r.out.find(" " + dst + "/p.sac is little-endian, this machine's byte order (header "
                                     "version 6 as stored): written big-endian\n"),
              std::string::npos)
        << r.out;
}

TEST_F(Brolle, SourceFileIsNeverItsOwnTarget)
{
    const std::string a = sac_file(10);
    put("a.sac", a);
    ASSERT_EQ(mkdir(dst.c_str(), 0700), 0);
    const std::string in = src + "/a.sac", out = dst + "/a.sac";
    const struct {
        const char *what;
        std::string target;
        std::string message;
    } cases[] = {
        {"same directory", src, " " + in + " is the file " + in + " itself: not written\n"},
        {"hard link", dst, " " + out + " is the file " + in + " itself: not written\n"},
        {"symbolic link", dst, " pb to open : " + out + " (a symbolic link)\n"},
    };
    for (const auto &c : cases) {
        remove(out.c_str());
        if (std::string(c.what) == "hard link") {
            ASSERT_EQ(link(in.c_str(), out.c_str()), 0);
        } else if (std::string(c.what) == "symbolic link") {
            ASSERT_EQ(symlink(in.c_str(), out.c_str()), 0);
        }
        const RunResult r = run(src, c.target, "*.sac");
        EXPECT_EQ(r.status, 255) << c.what;
        EXPECT_EQ(r.out.substr(r.out.size() - c.message.size()), c.message) << c.what;
        EXPECT_EQ(read_file(in), a) << c.what;
    }
}

TEST_F(Brolle, EndOfInputBeforeTheThreeAnswersCreatesNothing)
{
    put("a.sac", sac_file(10));
    for (const std::string &input :
         {std::string(), src + "\n", src + "\n" + dst + "\n", src + "\n\n  \n" + dst + "\n\n"}) {
        const RunResult r = run_input(input);
        EXPECT_EQ(r.status, 255) << input;
        EXPECT_EQ(r.out.substr(r.out.size() - 25), " no answer: end of input\n") << input;
        EXPECT_FALSE(file_exists(dst)) << input;
        EXPECT_FALSE(file_exists(tmp + "/wkx_lst_dir.txt")) << input;
    }
}

// A refused input ends the run; the files converted before it stay, and its
// own target is left byte for byte as it was, or not created.
TEST_F(Brolle, RefusedInputLeavesItsTargetAsItWas)
{
    const std::string good = sac_file(10);
    const std::string full = sac_file(1000);
    std::string negative = sac_file(2);
    negative.replace(316, 4, std::string("\xFF\xFF\xFF\xFB", 4)); // NPTS -5
    const std::string bad = src + "/b.sac", target = dst + "/b.sac";
    const std::string earlier = reversed_words(sac_file(20)); // b.sac converted by an earlier run
    const struct {
        const char *what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"short header", full.substr(0, 300), " pb to read header of " + bad + " \n"},
        {"NPTS past the file", full.substr(0, full.size() - 1),
         " pb to read  " + bad + " (NPTS 1000, 3999 bytes of samples)\n"},
        {"negative NPTS", negative, " pb to read  " + bad + " (NPTS -5, 8 bytes of samples)\n"},
    };
    put("a.sac", good);
    ASSERT_EQ(mkdir(dst.c_str(), 0700), 0);
    for (const auto &c : cases) {
        put("b.sac", c.bytes);
        for (const bool existing : {true, false}) {
            if (existing)
                ASSERT_TRUE(write_file(target, earlier));
            else
                remove(target.c_str());
            const RunResult r = run(src, dst, "*.sac");
            EXPECT_EQ(r.status, 255) << c.what;
            EXPECT_EQ(r.out.substr(r.out.size() - c.message.size()), c.message) << c.what;
            EXPECT_EQ(read_file(dst + "/a.sac"), reversed_words(good)) << c.what;
            if (existing)
                EXPECT_EQ(read_file(target), earlier) << c.what;
            else
                EXPECT_FALSE(file_exists(target)) << c.what;
        }
    }
}

TEST_F(Brolle, ListingIsWrittenFreshAndInterpreterCharactersAreRefused)
{
    put("a.sac", sac_file(3));
    // A link planted at the listing name is replaced, never followed.
    ASSERT_TRUE(write_file(root.file("victim.txt"), "keep\n"));
    ASSERT_EQ(symlink(root.file("victim.txt").c_str(), (tmp + "/wkx_lst_dir.txt").c_str()), 0);
    EXPECT_EQ(run(src, dst, "*").status, 0);
    EXPECT_EQ(read_file(root.file("victim.txt")), "keep\n");
    EXPECT_EQ(read_file(tmp + "/wkx_lst_dir.txt"), src + "/a.sac\n");
    struct stat st;
    ASSERT_EQ(lstat((tmp + "/wkx_lst_dir.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));

    const RunResult r = run(src, root.file("other"), "*.sac;touch");
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find(" listing refused: \"*.sac;touch\" holds a character a command "
                         "interpreter would act on\n nothing converted\n"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(file_exists(root.file("other/a.sac")));
}

// The names in dir that start with a dot: private files left behind.
std::vector<std::string> hidden_entries(const std::string &dir)
{
    std::vector<std::string> hidden;
    for (const std::string &name : directory_entries(dir))
        if (name[0] == '.')
            hidden.push_back(name);
    return hidden;
}

// Stopped as it writes a target, brolle leaves that target as an earlier run
// left it, the targets converted before it whole, the one after it as it
// was, and nothing of its own in the target directory.
TEST_F(Brolle, StopWhileWritingLeavesTheTargetAsItWas)
{
    const std::string a = sac_file(10), c = sac_file(30);
    put("a.sac", a);
    put("b.sac", sac_file(20));
    put("c.sac", c);
    ASSERT_EQ(mkdir(dst.c_str(), 0700), 0);
    const std::string input = src + "\n" + dst + "\n*.sac\n";
    ASSERT_TRUE(write_file(root.file("answers.txt"), input));
    const std::string earlier_a = "a converted earlier", earlier_b = "b converted earlier",
                      earlier_c = "c converted earlier";
    for (const int sig : {SIGTERM, SIGINT, SIGQUIT, SIGPIPE}) {
        SCOPED_TRACE(strsignal(sig));
        ASSERT_TRUE(write_file(dst + "/a.sac", earlier_a));
        ASSERT_TRUE(write_file(dst + "/b.sac", earlier_b));
        ASSERT_TRUE(write_file(dst + "/c.sac", earlier_c));
        // Stopped as it writes b.sac, under whatever name.
        const StoppedRun r = run_stopped_at_write(BROLLE_EXE, {}, work, root.file("answers.txt"),
                                                  "b.sac", 1, sig);
        if (!r.traced)
            GTEST_SKIP() << "tracing is not allowed here";
        ASSERT_TRUE(r.reached) << r.out;
        EXPECT_TRUE(WIFSIGNALED(r.wstatus) && WTERMSIG(r.wstatus) == sig) << r.wstatus;
        EXPECT_EQ(read_file(dst + "/a.sac"), reversed_words(a));
        const std::string b_now = read_file(dst + "/b.sac");
        EXPECT_TRUE(b_now == earlier_b) << b_now.size() << " bytes";
        EXPECT_EQ(read_file(dst + "/c.sac"), earlier_c);
        EXPECT_EQ(hidden_entries(dst), std::vector<std::string>());
    }
}

// A target whose write fails (a file-size limit with SIGXFSZ at its
// default action, a full disk) ends the run with its " pb to write" message; the
// target is left as it was, and no cut file is left.
TEST_F(Brolle, FailedWriteLeavesTheTargetAsItWas)
{
    const std::string a = sac_file(10);
    put("a.sac", a);
    put("b.sac", sac_file(40000)); // 160632 bytes
    const std::string earlier_b = "b converted earlier";
    const std::string input = src + "\n" + dst + "\n*.sac\n";
    ASSERT_TRUE(write_file(root.file("answers.txt"), input));

    // File-size limit of 64 KB: b.sac's write stops at 65536 bytes.
    ASSERT_EQ(mkdir(dst.c_str(), 0700), 0);
    ASSERT_TRUE(write_file(dst + "/b.sac", earlier_b));
    const LimitedRun limited =
        run_with_file_size_limit(BROLLE_EXE, {}, work, root.file("answers.txt"), 65536);
    EXPECT_EQ(limited.status, 255) << limited.wstatus;
    const std::string message =
        " pb to write " + dst + "/b.sac (" + std::to_string((65536 - 632) / 4)
        + " points written): File too large\n";
    EXPECT_TRUE(limited.out.size() >= message.size()
                && limited.out.substr(limited.out.size() - message.size()) == message)
        << limited.out;
    EXPECT_EQ(read_file(dst + "/a.sac"), reversed_words(a));
    EXPECT_EQ(read_file(dst + "/b.sac"), earlier_b);
    EXPECT_EQ(hidden_entries(dst), std::vector<std::string>());

    // A target directory on a full disk of 128 KB.
    const std::string full = root.file("full");
    ASSERT_EQ(mkdir(full.c_str(), 0700), 0);
    ASSERT_TRUE(write_file(root.file("answers_full.txt"), src + "\n" + full + "\n*.sac\n"));
    const std::string answers = root.file("answers_full.txt");
    // The child's status: 0 when brolle ended with 255 leaving b.sac as it
    // was and no private file; 1, 2, 3 for each fault.
    const TmpfsRun r = with_private_tmpfs(full, "128k", [&](bool mounted) {
        if (!mounted || !write_file(full + "/b.sac", earlier_b))
            return 77;
        const pid_t pid = fork();
        if (pid == 0) {
            if (freopen(answers.c_str(), "r", stdin) == nullptr || chdir(work.c_str()) != 0)
                _exit(127);
            execl(BROLLE_EXE, BROLLE_EXE, static_cast<char *>(nullptr));
            _exit(127);
        }
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        // Looked at here, before the disk goes with the child.
        if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 255)
            return 1;
        if (read_file(full + "/b.sac") != earlier_b)
            return 2;
        return hidden_entries(full).empty() ? 0 : 3;
    });
    if (!r.mounted)
        GTEST_SKIP() << "no private tmpfs here";
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(" pb to write " + full + "/b.sac ("), std::string::npos) << r.out;
}

// With QLN_TMP a shared sticky directory (as /tmp is) where another user
// left wkx_lst_dir.txt, which the run may not replace, brolle converts from
// a listing file of its own, says where it is and removes it as it ends;
// the other user's file is never opened nor changed (inotify sees nothing
// of it).
TEST_F(Brolle, AnotherUsersListingInASharedTmpIsNeverOpened)
{
    if (getuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs root and setpriv to run brolle as another user";
    // brolle runs as uid 65534; the planted file is root's, mode 666.
    const std::string shared = root.file("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dst.c_str(), 0700), 0);
    for (const std::string &d : {root.path(), src, work})
        ASSERT_EQ(chmod(d.c_str(), 0755), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(chown(dst.c_str(), 65534, 65534), 0);
    const std::string a = sac_file(10);
    put("a.sac", a);
    ASSERT_EQ(chmod((src + "/a.sac").c_str(), 0644), 0);
    const std::string planted = shared + "/wkx_lst_dir.txt";
    const std::string planted_text = "/etc/passwd\n";
    ASSERT_TRUE(write_file(planted, planted_text));
    ASSERT_EQ(chmod(planted.c_str(), 0666), 0);
    struct stat before;
    ASSERT_EQ(stat(planted.c_str(), &before), 0);
    setenv("QLN_TMP", shared.c_str(), 1);

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, planted.c_str(), IN_ALL_EVENTS), 0);
    RunOptions opt;
    opt.input = src + "\n" + dst + "\n*.sac\n";
    opt.timeout = 30;
    const RunResult r = run_program_with(
        "/usr/bin/setpriv",
        {"--reuid=65534", "--regid=65534", "--clear-groups", BROLLE_EXE}, work, opt);
    char events[4096];
    const ssize_t seen = read(watch, events, sizeof events);
    close(watch);

    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file(dst + "/a.sac"), reversed_words(a));
    const std::string kept = " " + planted + " cannot be replaced (Operation not permitted): "
                             + "the listing is in " + shared + "/.wkx_lst_dir.txt.";
    EXPECT_NE(r.out.find(kept), std::string::npos) << r.out;
    EXPECT_EQ(directory_entries(shared), std::vector<std::string>{"wkx_lst_dir.txt"});
    EXPECT_EQ(seen, -1) << "the other user's file was opened, read or changed";
    struct stat after;
    ASSERT_EQ(stat(planted.c_str(), &after), 0);
    EXPECT_EQ(read_file(planted), planted_text);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
}

} // namespace
