// GMT's files in the working directory and runs that share directories:
// tyvold runs as a subprocess (standard input from /dev/null) with the real
// GMT tools while links and FIFOs stand at the names that GMT and the plot
// script use, while the disk under one of its directories is full, and
// beside a second run.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "private_tmpfs.h"
#include "text_lines.h"
#include "tyvold_test_util.h"

namespace {

// The names a run uses in its working directory: GMT's history and
// configuration, the script and what the script makes.
const char *const gmt_names[] = {"gmt.history", "gmt.conf", "gmt_plot_time_freq.bat", "TF.grd",
                                 "tempo.cpt"};

struct GmtFiles : Tyvold {
    std::string victim;

    void SetUp() override
    {
        Tyvold::SetUp();
        victim = root.file("victim.txt");
        ASSERT_TRUE(write_file(victim, "keep\n"));
        put("a.sac", two_tones());
    }

    // Removes whatever stands at the names of the working directory.
    void clear_names()
    {
        for (const char *name : gmt_names)
            unlink((work + "/" + name).c_str());
    }

    // A run that made its one figure and left no directory of its own.
    void expect_drawn(const RunResult &r)
    {
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(contains(r.out, "\n1 files plotted in postscript")) << r.out;
        const std::string fig = read_file(out + "/a.sac.ps");
        EXPECT_EQ(fig.substr(fig.size() < 6 ? 0 : fig.size() - 6), "%%EOF\n");
        EXPECT_TRUE(entries_starting(work, "tyvold_gmt.").empty());
    }
};

// A link at each name: its target keeps its bytes. The names the run
// delivers are replaced by the run's own files; GMT's history is left as
// it stands (GMT keeps it elsewhere), and a configuration reached through a
// link is only read.
TEST_F(GmtFiles, LinksAtItsNamesAreNeverWrittenThrough)
{
    for (const char *name : gmt_names) {
        SCOPED_TRACE(name);
        clear_names();
        const std::string at = work + "/" + name;
        ASSERT_EQ(symlink(victim.c_str(), at.c_str()), 0);
        expect_drawn(run());
        EXPECT_EQ(read_file(victim), "keep\n");
        struct stat st;
        ASSERT_EQ(lstat(at.c_str(), &st), 0);
        const bool delivered = std::string(name).compare(0, 4, "gmt.") != 0;
        EXPECT_EQ(S_ISREG(st.st_mode), delivered);
        EXPECT_EQ(S_ISLNK(st.st_mode), !delivered);
    }
}

// A FIFO at each name, which nobody writes to: the run never waits on it.
TEST_F(GmtFiles, FifosAtItsNamesNeverBlock)
{
    for (const char *name : gmt_names) {
        SCOPED_TRACE(name);
        clear_names();
        const std::string at = work + "/" + name;
        ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
        alarm(300); // a run that waited would never end: the alarm ends the test
        const RunResult r = run();
        alarm(0);
        expect_drawn(r);
        if (std::string(name) == "gmt.conf") {
            EXPECT_TRUE(contains(r.out, " ./gmt.conf is not a regular file: not used\n"));
        }
    }
}

// A full disk (a tmpfs seen by the run alone) under each directory in turn,
// holding the results of an earlier run. DIR_OUT: the grid file fits, the
// figure does not; it is reported, not counted, and the earlier figure
// stays whole. The working directory: GMT cannot write its grid and the
// script fails. QLN_LOG: the trace text file cannot be written, which ends
// the run; the earlier one stays. No private file is left anywhere. Where
// no tmpfs can be mounted, a file-size limit of 44 KB, between the trace
// text file (about 41 KB) and the figure (about 52 KB), cuts the figure.
TEST_F(GmtFiles, FullDiskLeavesEarlierResultsWhole)
{
    const std::string earlier = "an earlier run's file\n%%EOF\n";
    const struct {
        std::string dir, size;
        int status;
        std::string message;
        std::vector<std::string> earlier_files; // kept as they were
    } cases[] = {
        {out, "16k", 0, " pb to write " + out + "/a.sac.ps: No space left on device\n", {"a.sac.ps"}},
        {work, "4k", 0, " gmt script failed for a.sac (status ", {}},
        {log, "16k", 255, " pb to write " + log + "/a.sac_signal.txt: No space left on device\n",
         {"a.sac_signal.txt"}},
    };
    // The band from 1/32 to 1/16 Hz: three rows a window, a grid file of a
    // few kilobytes.
    std::vector<std::string> argv = args("SAC_ASCII", "", "0.03125", "0.0625");
    argv.insert(argv.begin(), TYVOLD_EXE);
    const std::string after = "\n@@ after the run\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dir);
        const TmpfsRun r = with_private_tmpfs(c.dir, c.size.c_str(), [&](bool mounted) {
            if (!mounted) {
                const struct rlimit limit = {44 << 10, 44 << 10};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            for (const std::string &name : c.earlier_files)
                write_file(c.dir + "/" + name, earlier);
            fflush(stdout);
            const pid_t pid = fork();
            if (pid == 0) {
                std::vector<char *> v;
                for (const std::string &a : argv)
                    v.push_back(const_cast<char *>(a.c_str()));
                v.push_back(nullptr);
                if (chdir(work.c_str()) == 0)
                    execv(TYVOLD_EXE, v.data());
                _exit(127);
            }
            int status = 0;
            if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
                return 126;
            // What the directory holds afterwards, each entry with its
            // bytes when it is one of the earlier files.
            printf("%s", after.c_str());
            for (const std::string &name : directory_entries(c.dir)) {
                printf("[%s]\n", name.c_str());
                for (const std::string &kept : c.earlier_files)
                    if (name == kept)
                        printf("%s", read_file(c.dir + "/" + name).c_str());
            }
            return WEXITSTATUS(status);
        });
        const size_t mark = r.out.find(after);
        ASSERT_NE(mark, std::string::npos) << r.out;
        const std::string said = r.out.substr(0, mark), left = r.out.substr(mark + after.size());
        if (!r.mounted) {
            EXPECT_EQ(r.status, 0) << said;
            EXPECT_TRUE(contains(said, " pb to write " + out + "/a.sac.ps: ")) << said;
            EXPECT_TRUE(contains(said, "\n0 files plotted in postscript")) << said;
            EXPECT_FALSE(file_exists(out + "/a.sac.ps"));
            break;
        }
        EXPECT_EQ(r.status, c.status) << said;
        EXPECT_TRUE(contains(said, c.message)) << said;
        EXPECT_FALSE(contains(said, "is created \n\n")) << said;
        if (c.status == 0) {
            EXPECT_TRUE(contains(said, "\n0 files plotted in postscript")) << said;
        }
        for (const std::string &name : c.earlier_files)
            EXPECT_TRUE(contains(left, "[" + name + "]\n" + earlier)) << left;
        EXPECT_FALSE(contains(left, "[.")) << left;
        EXPECT_FALSE(contains(left, "[tyvold_gmt.")) << left;
    }
}

// Starts program with args in cwd, QLN_LOG set to log, standard input from
// /dev/null and standard output and error into out_file. Returns its pid.
pid_t start_program(const std::vector<std::string> &args, const std::string &cwd,
                    const std::string &log, const std::string &out_file)
{
    fflush(stdout);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || chdir(cwd.c_str()) != 0)
        _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    setenv("QLN_LOG", log.c_str(), 1);
    std::vector<char *> argv = {const_cast<char *>(TYVOLD_EXE)};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(TYVOLD_EXE, argv.data());
    _exit(127);
}

int finish(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Two runs at once, sharing the working directory or sharing QLN_LOG with
// traces of the same names: each draws the figures and grids it draws
// alone, and counts them.
TEST_F(GmtFiles, TwoRunsAtOnceDrawTheirOwnFigures)
{
    const std::string data_b = root.file("data_b");
    ASSERT_EQ(mkdir(data_b.c_str(), 0700), 0);
    put("b.sac", two_tones());
    SacAscii other = two_tones();
    other.station = "PPTL";
    for (size_t i = 0; i < other.samples.size(); i++)
        other.samples[i] = std::sin(0.9 * static_cast<double>(i)) * (i % 400 < 200 ? 2.0 : 0.2);
    for (const char *name : {"a.sac", "b.sac"})
        ASSERT_TRUE(write_file(data_b + "/" + name, other.text()));

    for (const char *d : {"work_b", "out_b", "log_b"})
        ASSERT_EQ(mkdir(root.file(d).c_str(), 0700), 0);
    struct side {
        std::string data, work, out, log;
    };
    const struct {
        const char *what;
        side a, b;
    } cases[] = {
        {"one working directory", {data, work, out, log},
         {data_b, work, root.file("out_b"), root.file("log_b")}},
        {"one QLN_LOG", {data, work, out, log},
         {data_b, root.file("work_b"), root.file("out_b"), log}},
    };
    // The files of DIR_OUT, figures without their creation date.
    const auto outputs = [](const std::string &dir) {
        std::vector<std::string> files;
        for (const char *name : {"a.sac", "b.sac"}) {
            files.push_back(read_file(dir + "/" + name + ".TF"));
            std::string fig;
            for (const std::string &line : split_lines(read_file(dir + "/" + name + ".ps")))
                if (line.compare(0, 15, "%%CreationDate:") != 0)
                    fig += line + "\n";
            files.push_back(fig);
            remove((dir + "/" + name + ".TF").c_str());
            remove((dir + "/" + name + ".ps").c_str());
        }
        return files;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto command = [](const side &s) {
            return std::vector<std::string>{"SAC_ASCII", s.data, s.out, "*.sac", "0", "0.5", "40"};
        };
        std::vector<std::string> alone[2];
        const side *sides[2] = {&c.a, &c.b};
        for (int i = 0; i < 2; i++) {
            const std::string said = root.file("alone.txt");
            ASSERT_EQ(finish(start_program(command(*sides[i]), sides[i]->work, sides[i]->log, said)),
                      0);
            ASSERT_TRUE(contains(read_file(said), "\n2 files plotted in postscript"));
            alone[i] = outputs(sides[i]->out);
        }
        pid_t pid[2];
        for (int i = 0; i < 2; i++)
            pid[i] = start_program(command(*sides[i]), sides[i]->work, sides[i]->log,
                                   root.file(i == 0 ? "a.txt" : "b.txt"));
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(finish(pid[i]), 0);
            const std::string said = read_file(root.file(i == 0 ? "a.txt" : "b.txt"));
            EXPECT_TRUE(contains(said, "\n2 files plotted in postscript")) << said;
            EXPECT_TRUE(outputs(sides[i]->out) == alone[i]) << "run " << i;
        }
    }
}

} // namespace
