// tyvold stopped while GMT draws, runs after a killed one, and the fixed
// names of its trace text files in a shared /tmp: the program runs as a
// subprocess; a stand-in for GMT on PATH (held_command.h) tells the test
// when it has started and when the stop reached it, and holds on after
// the stop until the test lets it go, so that every step comes at a known
// point.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "held_command.h"
#include "registered_names.h"
#include "text_lines.h"
#include "tyvold_test_util.h"

namespace {

struct Stops : Tyvold {
    std::string bin, said;
    const std::string earlier = "an earlier run's file\n%%EOF\n";

    void SetUp() override
    {
        Tyvold::SetUp();
        bin = root.file("bin");
        said = root.file("said.txt");
        ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
        ASSERT_TRUE(write_file(bin + "/gmt", std::string("#!/bin/sh\n") + HeldCommand::script));
        ASSERT_EQ(chmod((bin + "/gmt").c_str(), 0755), 0);
    }

    // Starts tyvold in a process group of its own (as a shell starts a
    // job), the stand-in first on PATH, its output into said.
    pid_t start(HeldCommand &gmt)
    {
        const std::vector<std::string> a = args();
        fflush(stdout);
        const pid_t pid = fork();
        if (pid != 0)
            return pid;
        setpgid(0, 0);
        const struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP})
            signal(sig, SIG_DFL);
        const int in = open("/dev/null", O_RDONLY);
        const int out_fd = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out_fd < 0 || chdir(work.c_str()) != 0)
            _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(out_fd, STDOUT_FILENO);
        dup2(out_fd, STDERR_FILENO);
        setenv("PATH", (bin + ":" + getenv("PATH")).c_str(), 1);
        gmt.in_child();
        std::vector<char *> v = {const_cast<char *>(TYVOLD_EXE)};
        for (const std::string &s : a)
            v.push_back(const_cast<char *>(s.c_str()));
        v.push_back(nullptr);
        execv(TYVOLD_EXE, v.data());
        _exit(127);
    }

    // Entries of dir whose names start with a dot: private files of a run.
    static std::vector<std::string> hidden(const std::string &dir)
    {
        return entries_starting(dir, ".");
    }
};

// Ctrl-C (SIGINT to tyvold's process group, as a terminal sends it), and
// SIGINT, SIGQUIT, SIGTERM and SIGHUP sent to tyvold alone (kill, timeout,
// a supervisor) while GMT draws the first of two traces: the stop reaches
// GMT, tyvold waits until GMT has ended, then ends by that signal, draws
// nothing more, leaves no directory or private file of its own, and the
// earlier figure, grid and colour table are as they were.
TEST_F(Stops, StopWhileGmtDrawsLeavesNothingBehind)
{
    put("a.sac", two_tones());
    put("b.sac", two_tones());
    const struct {
        int sig;
        bool to_group;
        const char *name;
    } cases[] = {{SIGINT, true, "INT"},   {SIGINT, false, "INT"}, {SIGQUIT, false, "QUIT"},
                 {SIGTERM, false, "TERM"}, {SIGHUP, false, "HUP"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.to_group ? " to the job" : " to tyvold"));
        for (const std::string &f : {out + "/a.sac.ps", work + "/TF.grd", work + "/tempo.cpt"})
            ASSERT_TRUE(write_file(f, earlier));
        HeldCommand gmt(root.path());
        ASSERT_TRUE(gmt.ready());
        const pid_t pid = start(gmt);
        ASSERT_GT(pid, 0);
        int status = 0;
        // GMT still at work in tyvold's directory: tyvold waits.
        const HeldCommand::Stop seen = gmt.stop(pid, c.sig, c.to_group, [&] {
            EXPECT_EQ(entries_starting(work, "tyvold_gmt.").size(), 1u);
        }, &status);
        ASSERT_TRUE(seen.started) << read_file(said);
        EXPECT_EQ(seen.said, c.name) << read_file(said);
        EXPECT_TRUE(seen.waited) << "tyvold ended before GMT";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig)
            << "wait status " << status << "\n" << read_file(said);
        EXPECT_FALSE(contains(read_file(said), "files plotted")) << read_file(said);
        EXPECT_TRUE(entries_starting(work, "tyvold_gmt.").empty());
        for (const std::string &dir : {work, out, log})
            EXPECT_TRUE(hidden(dir).empty()) << dir;
        for (const std::string &f : {out + "/a.sac.ps", work + "/TF.grd", work + "/tempo.cpt"})
            EXPECT_EQ(read_file(f), earlier) << f;
        EXPECT_FALSE(file_exists(out + "/b.sac.TF"));
        EXPECT_FALSE(file_exists(log + "/b.sac_signal.txt"));
    }
}

// A run killed outright (SIGKILL) leaves its directory; the next run in
// that working directory, holding its lock, removes it, and leaves another
// user's alone.
TEST_F(Tyvold, LeftoversOfAKilledRunAreRemoved)
{
    put("a.sac", two_tones());
    const std::string made = registered("tyvold_gmt.", "AbC12");
    const std::string mine = work + "/" + made, theirs = work + "/" + registered("tyvold_gmt.", "XyZ78");
    for (const std::string &d : {mine, theirs}) {
        ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
        ASSERT_TRUE(write_file(d + "/gmt_plot_time_freq.bat", "gmt xyz2grd\n"));
    }
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    const RunResult r = run();
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, " removed ./" + made + ", left by a run that was killed\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "\n1 files plotted in postscript")) << r.out;
    EXPECT_FALSE(file_exists(mine));
    EXPECT_TRUE(file_exists(theirs + "/gmt_plot_time_freq.bat"));
}

// With QLN_LOG unset the trace text goes to the fixed name
// /tmp/<trace>_signal.txt. A link there, anything but a regular file, or
// another user's file (mode 666, holding a trace of its own) is never
// opened: the run does its work from a file of its own beside it, says
// where, and draws its own trace; the planted entry stays as it was.
TEST_F(Tyvold, PlantedTmpNamesNeverBlockAndAreNeverOpened)
{
    ScopedEnv no_log{"QLN_LOG", nullptr};
    const std::string name = "tyvold_test_" + std::to_string(getpid()) + ".sac";
    const std::string fixed = "/tmp/" + name + "_signal.txt";
    put(name, two_tones());
    const std::string victim = root.file("victim");
    const std::string foreign = "#beg:01/01/2000  00:00:00.000\n#mini:-1.0 maxi: 1.0 EVIL EVL\n"
                                "0.0 1.0\n1.0 -1.0\n";
    const struct {
        std::string what, why;
    } cases[] = {
        {"link", "a symbolic link"},
        {"another user's file", "another user's file"},
        {"fifo", "not a regular file"},
        {"directory", "not a regular file"},
        {"nothing", ""},
    };
    // Whatever a case leaves at the fixed name or beside it, also after a
    // failed assertion.
    struct Sweep {
        std::string fixed;
        ~Sweep()
        {
            rmdir(fixed.c_str());
            unlink(fixed.c_str());
            for (const std::string &n : entries_starting("/tmp", fixed.substr(5) + "."))
                unlink(("/tmp/" + n).c_str());
        }
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Sweep sweep{fixed};
        ASSERT_TRUE(write_file(victim, foreign));
        if (c.what == "link") {
            ASSERT_EQ(symlink(victim.c_str(), fixed.c_str()), 0);
        } else if (c.what == "another user's file") {
            ASSERT_TRUE(write_file(fixed, foreign));
            ASSERT_EQ(chown(fixed.c_str(), 65534, 65534), 0);
            ASSERT_EQ(chmod(fixed.c_str(), 0666), 0);
        } else if (c.what == "fifo") {
            ASSERT_EQ(mkfifo(fixed.c_str(), 0666), 0);
        } else if (c.what == "directory") {
            ASSERT_EQ(mkdir(fixed.c_str(), 0777), 0);
        }
        RunOptions opt;
        opt.timeout = 120;
        const RunResult r = run_program_with(TYVOLD_EXE, args(), work, opt);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(contains(r.out, "\n1 files plotted in postscript")) << r.out;
        const std::string fig = read_file(out + "/" + name + ".ps");
        EXPECT_TRUE(contains(fig, "(KONO LHZ 18/02/2009 21h53m0s)"));
        EXPECT_FALSE(contains(fig, "EVIL"));
        EXPECT_EQ(read_file(victim), foreign);

        struct stat st;
        ASSERT_EQ(lstat(fixed.c_str(), &st), 0);
        std::string own = fixed;
        if (c.why.empty()) {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_uid, geteuid());
        } else {
            const std::string line = " " + fixed + " is " + c.why
                                     + ", left as it stands: the trace text is in ";
            const size_t at = r.out.find(line);
            ASSERT_NE(at, std::string::npos) << r.out;
            own = r.out.substr(at + line.size(), r.out.find('\n', at) - at - line.size());
            EXPECT_EQ(own.compare(0, fixed.size() + 1, fixed + "."), 0) << own;
            EXPECT_EQ(S_ISLNK(st.st_mode), c.what == "link");
            EXPECT_EQ(S_ISFIFO(st.st_mode), c.what == "fifo");
            EXPECT_EQ(S_ISDIR(st.st_mode), c.what == "directory");
            if (c.what == "another user's file") {
                EXPECT_EQ(read_file(fixed), foreign);
                EXPECT_EQ(st.st_uid, 65534u);
            }
        }
        EXPECT_EQ(read_file(own).compare(0, 29, "#beg:18/02/2009  21:53:00.000"), 0) << own;
    }
}

} // namespace
