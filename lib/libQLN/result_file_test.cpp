// Results whole or absent, private files removed on a stop, standard output
// checked at exit, and a child's Ctrl-C ending the program: each tried in a
// child process, as a user's run would meet it.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "program_start.h"
#include "result_file.h"
#include "safe_files.h"
#include "shell_command.h"
#include "stop_cleanup.h"
#include "registered_names.h"
#include "test_temp_dir.h"

namespace {

// Runs fn in a child with standard output and error into files of dir;
// returns the raw wait status.
int in_child(const TempDir &dir, const std::function<int()> &fn)
{
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(dir.file("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(dir.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Entries of dir other than the children's captured output.
std::vector<std::string> made_in(const TempDir &dir)
{
    std::vector<std::string> made;
    for (const std::string &n : directory_entries(dir.path()))
        if (n != "out.txt" && n != "err.txt")
            made.push_back(n);
    return made;
}

} // namespace

TEST(ResultFile, CommitPutsTheWholeFileInPlaceWithTheModeItReplaces)
{
    TempDir dir;
    const std::string final = dir.file("table.txt");
    ASSERT_TRUE(write_file(final, "earlier\n"));
    chmod(final.c_str(), 0640);
    result_file r;
    FILE *f = r.open(final.c_str());
    ASSERT_NE(f, nullptr);
    fputs("new\n", f);
    // Until the commit, the earlier file is what the final name holds and
    // the private file sits beside it under a hidden name.
    EXPECT_EQ(read_file(final), "earlier\n");
    EXPECT_EQ(r.private_path().find(dir.path() + "/.table.txt."), 0u);
    EXPECT_EQ(r.commit(), 1);
    EXPECT_EQ(read_file(final), "new\n");
    struct stat st;
    ASSERT_EQ(stat(final.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"table.txt"});
}

TEST(ResultFile, DiscardOrDestructionLeavesTheEarlierFile)
{
    TempDir dir;
    const std::string final = dir.file("t.txt");
    ASSERT_TRUE(write_file(final, "earlier\n"));
    {
        result_file r;
        fputs("half", r.open(final.c_str()));
    }
    result_file r;
    fputs("half", r.open(dir.file("new.txt").c_str()));
    r.discard();
    EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"t.txt"});
    EXPECT_EQ(read_file(final), "earlier\n");
}

TEST(ResultFile, RefusesALinkOrADirectoryAtTheFinalName)
{
    TempDir dir;
    ASSERT_TRUE(write_file(dir.file("victim"), "keep\n"));
    ASSERT_EQ(symlink(dir.file("victim").c_str(), dir.file("link").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
    const struct {
        const char *name;
        int err;
    } cases[] = {{"link", ELOOP}, {"sub", EINVAL}, {"missing/x", ENOENT}};
    for (const auto &c : cases) {
        result_file r;
        errno = 0;
        EXPECT_EQ(r.open(dir.file(c.name).c_str()), nullptr) << c.name;
        EXPECT_EQ(errno, c.err) << c.name;
    }
    EXPECT_EQ(read_file(dir.file("victim")), "keep\n");
    EXPECT_EQ(directory_entries(dir.path()), (std::vector<std::string>{"link", "sub", "victim"}));
}

// Every name the system allows takes a result: one too long for the usual
// private name gets a shorter one, still hidden and still known as that
// name's; one past the system's limit is refused with nothing made.
TEST(ResultFile, NamesUpToTheSystemsLimit)
{
    TempDir dir;
    for (const size_t len : {size_t(1), size_t(247), size_t(248), size_t(255), size_t(256)}) {
        SCOPED_TRACE(len);
        const std::string name(len, 'n');
        result_file r;
        FILE *f = r.open(dir.file(name).c_str());
        if (len > NAME_MAX) {
            EXPECT_EQ(f, nullptr);
            EXPECT_EQ(errno, ENAMETOOLONG);
            EXPECT_TRUE(made_in(dir).empty());
            continue;
        }
        ASSERT_NE(f, nullptr);
        const std::string own = r.private_path().substr(dir.path().size() + 1);
        EXPECT_LE(own.size(), size_t(NAME_MAX));
        EXPECT_EQ(own[0], '.');
        EXPECT_TRUE(is_private_name(own.c_str(), name.c_str())) << own;
        EXPECT_FALSE(is_private_name(own.c_str(), (name + "x").c_str())) << own;
        fputs("whole\n", f);
        EXPECT_EQ(r.commit(), 1);
        EXPECT_EQ(read_file(dir.file(name)), "whole\n");
        EXPECT_EQ(made_in(dir), std::vector<std::string>{name});
        remove(dir.file(name).c_str());
    }
}

// The private files that runs killed outright left in a result's
// directory (this user's, of any result, held by no live run) are removed
// by the next run that writes a result there; a live writer's, another
// user's, a link, and anything that make_registered did not name (an
// rsync-like ".res.txt.AbC123", a name of the wrong length) stay.
TEST(ResultFile, LeftoversOfKilledRunsGoLiveOnesStay)
{
    TempDir dir;
    const std::string final = dir.file("res.txt");
    const std::string dead = registered(".res.txt.", "Dead0"),
                      dead_other = registered(".other.txt.", "AbC12"),
                      live = registered(".res.txt.", "Live0"), theirs = registered(".res.txt.", "Their"),
                      link = registered(".res.txt.", "Link0");
    std::string unmade = registered(".res.txt.", "AbC12");
    unmade.back() = unmade.back() == 'x' ? 'y' : 'x';
    std::vector<std::string> kept = {unmade, ".res.txt.AbC12", ".res.txt.AbC1234", "res.txt.AbC123",
                                     live};
    if (geteuid() == 0)
        kept.push_back(theirs);
    for (const std::string &n : kept)
        ASSERT_TRUE(write_file(dir.file(n), "x"));
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dir.file(theirs).c_str(), 65534, 65534), 0);
    }
    for (const std::string &n : {dead, dead_other})
        ASSERT_TRUE(write_file(dir.file(n), "left by a killed run"));
    ASSERT_EQ(symlink("res.txt", dir.file(link).c_str()), 0);
    // A live run holds its private file's lock.
    const int fd = open(dir.file(live).c_str(), O_RDONLY);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    // Another writer of the same name, open meanwhile.
    result_file first;
    ASSERT_NE(first.open(final.c_str()), nullptr);
    const std::string firsts = first.private_path();

    result_file r;
    ASSERT_NE(r.open(final.c_str()), nullptr);
    close(fd);
    EXPECT_FALSE(file_exists(dir.file(dead)));
    EXPECT_FALSE(file_exists(dir.file(dead_other)));
    for (const std::string &n : kept)
        EXPECT_TRUE(file_exists(dir.file(n))) << n;
    struct stat st;
    EXPECT_EQ(lstat(dir.file(link).c_str(), &st), 0);
    EXPECT_TRUE(file_exists(firsts));
    fputs("second\n", r.stream());
    EXPECT_EQ(r.commit(), 1);
    fputs("first\n", first.stream());
    EXPECT_EQ(first.commit(), 1);
    EXPECT_EQ(read_file(final), "first\n");
}

TEST(ResultFile, AFileSizeLimitIsAFailedWriteThatLeavesTheEarlierFile)
{
    TempDir dir;
    const std::string final = dir.file("big.txt");
    ASSERT_TRUE(write_file(final, "earlier\n"));
    // The signal's default action, as a user's shell leaves it: only the
    // program's own start makes the limit a failed write.
    const int status = in_child(dir, [&] {
        signal(SIGXFSZ, SIG_DFL);
        program_start();
        struct rlimit lim = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        result_file r;
        FILE *f = r.open(final.c_str());
        for (int i = 0; i < 2000; i++)
            fprintf(f, "line %d\n", i);
        return r.commit() ? 0 : 3;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_NE(read_file(dir.file("out.txt")).find(" pb to write " + final), std::string::npos);
    EXPECT_EQ(read_file(final), "earlier\n");
    EXPECT_EQ(made_in(dir), std::vector<std::string>{"big.txt"});
}

TEST(ResultFile, AppendWholeCutsBackALineThatDidNotFit)
{
    TempDir dir;
    const std::string log = dir.file("run.log");
    ASSERT_TRUE(write_file(log, std::string(4000, 'a') + "\n"));
    const int status = in_child(dir, [&] {
        program_start();
        struct rlimit lim = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
        const std::string line(200, 'b');
        return append_whole(fd, line.data(), line.size()) ? 0 : 3;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(read_file(log), std::string(4000, 'a') + "\n");
}

// An append takes the file's lock: it waits while another process holds
// it (appending a line of its own), and never cuts that line.
TEST(ResultFile, AppendWholeWaitsForTheFilesLock)
{
    TempDir dir;
    const std::string log = dir.file("run.log");
    ASSERT_TRUE(write_file(log, "earlier\n"));
    const int other = open(log.c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // Not the holder's descriptor: the lock goes with it.
        close(other);
        const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
        _exit(append_whole(fd, "mine\n", 5) ? 0 : 3);
    }
    ASSERT_GT(pid, 0);
    // The child waits on the lock: /proc/locks shows its request blocked.
    bool waits = false;
    for (int i = 0; i < 6000 && !waits; i++) {
        waits = read_file("/proc/locks").find("-> FLOCK  ADVISORY  WRITE " + std::to_string(pid) + " ")
                != std::string::npos;
        if (!waits)
            usleep(1000);
    }
    EXPECT_TRUE(waits);
    ASSERT_EQ(write(other, "theirs\n", 7), 7);
    close(other);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read_file(log), "earlier\ntheirs\nmine\n");
}

TEST(StopCleanup, AStopOrAGiveUpRemovesTheRunsPrivateFiles)
{
    // SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE end the program by that
    // signal; exit() (a give-up) ends it with its status, also when the run
    // has no descriptor left. Each time the private files and directories
    // go, and the earlier result stays.
    const int no_descriptor_left = -1;
    const int endings[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, 0, no_descriptor_left};
    for (int sig : endings) {
        SCOPED_TRACE(sig);
        TempDir dir;
        const std::string final = dir.file("res.txt");
        ASSERT_TRUE(write_file(final, "earlier\n"));
        const int status = in_child(dir, [&] {
            const struct rlimit no_core = {0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            signal(SIGQUIT, SIG_DFL);
            signal(SIGPIPE, SIG_DFL);
            program_start();
            result_file r;
            fputs("half", r.open(final.c_str()));
            fflush(r.stream());
            const std::string scratch = dir.file("scratch");
            mkdir(scratch.c_str(), 0700);
            mkdir((scratch + "/deep").c_str(), 0700);
            write_file(scratch + "/deep/f", "x");
            stop_cleanup_add(scratch.c_str(), true);
            if (sig == no_descriptor_left)
                while (dup(STDERR_FILENO) >= 0) {
                }
            if (sig > 0)
                raise(sig);
            return 255;
        });
        if (sig > 0) {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), sig);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 255);
        }
        EXPECT_EQ(made_in(dir), std::vector<std::string>{"res.txt"});
        EXPECT_EQ(read_file(final), "earlier\n");
    }
}

// A path that cannot be registered for removal is refused before anything
// is made under it, never made unregistered.
TEST(StopCleanup, APathTooLongToRegisterIsNeverMade)
{
    TempDir dir;
    const std::string stem = dir.file(std::string(PATH_MAX, 'x'));
    bool made = false;
    std::string path;
    int handle = 7;
    errno = 0;
    EXPECT_EQ(make_registered(stem, false,
                              [&](const char *) {
                                  made = true;
                                  return 0;
                              },
                              &path, &handle),
              -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_FALSE(made);
    EXPECT_EQ(stop_cleanup_add(stem.c_str()), -1);
}

TEST(StopCleanup, AChildEndedByCtrlCEndsTheProgramBySigint)
{
    TempDir dir;
    const int status = in_child(dir, [&] {
        program_start();
        result_file r;
        fputs("half", r.open(dir.file("fig.ps").c_str()));
        const int rc = run_command("kill -INT $$");
        printf("went on after the child: %d\n", rc);
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_EQ(read_file(dir.file("out.txt")).find("went on"), std::string::npos);
    EXPECT_TRUE(made_in(dir).empty());
    // A child that fails or is ended by another signal is only a status.
    EXPECT_EQ(run_command("exit 3"), 3);
    EXPECT_EQ(run_command("kill -TERM $$"), -1);
}

TEST(StopCleanup, ASigtermWhileAChildRunsEndsTheChildToo)
{
    TempDir dir;
    const std::string pid_file = dir.file("child.pid");
    const int status = in_child(dir, [&] {
        program_start();
        run_command(("echo $$ > " + pid_file + "; kill -TERM $PPID; exec sleep 30").c_str());
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    const pid_t child = static_cast<pid_t>(atoi(read_file(pid_file).c_str()));
    ASSERT_GT(child, 0);
    // The shell was told to end too; wait (bounded) for it to be gone.
    bool gone = false;
    for (int i = 0; i < 200 && !gone; i++) {
        // Ended and not yet reaped by init counts as gone.
        const std::string stat = read_file("/proc/" + std::to_string(child) + "/stat");
        gone = kill(child, 0) != 0 || stat.find(") Z ") != std::string::npos;
        if (!gone)
            usleep(10000);
    }
    EXPECT_TRUE(gone);
}

TEST(ProgramStart, AFailedWriteToStandardOutputIsAFailure)
{
    struct {
        const char *to;
        bool ignore_pipe;
        int status;
        bool message;
    } cases[] = {
        {"/dev/full", false, 255, true},
        {"/dev/null", false, 0, false},
        // A reader that has gone: not a failure of the program's own. The
        // program dies of SIGPIPE as ever (| head), or ends as it would
        // have when SIGPIPE is ignored.
        {"pipe", true, 0, false},
        {"pipe", false, -SIGPIPE, false},
    };
    for (const auto &c : cases) {
        TempDir dir;
        const int status = in_child(dir, [&] {
            int fds[2] = {-1, -1};
            // A pipe whose reading end nobody holds.
            if (strcmp(c.to, "pipe") == 0 && (pipe(fds) != 0 || close(fds[0]) != 0))
                return 9;
            const int out = fds[1] >= 0 ? fds[1] : open(c.to, O_WRONLY);
            dup2(out, STDOUT_FILENO);
            signal(SIGPIPE, c.ignore_pipe ? SIG_IGN : SIG_DFL);
            program_start();
            for (int i = 0; i < 3001; i++)
                printf("%d line of output\n", i);
            return 0;
        });
        if (c.status < 0) {
            ASSERT_TRUE(WIFSIGNALED(status)) << c.to;
            EXPECT_EQ(WTERMSIG(status), -c.status) << c.to;
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << c.to;
            EXPECT_EQ(WEXITSTATUS(status), c.status) << c.to;
        }
        EXPECT_EQ(read_file(dir.file("err.txt")).find(" pb to write standard output: "),
                  c.message ? 0u : std::string::npos)
            << c.to;
    }
}

// A private file set aside (its final name cannot be replaced) keeps its
// lock until the run ends: another run's sweep of the directory leaves it.
TEST(ResultFile, AFileSetAsideKeepsItsLock)
{
    TempDir dir;
    result_file r;
    FILE *f = r.open(dir.file("list.txt").c_str());
    ASSERT_NE(f, nullptr);
    fputs("names\n", f);
    const std::string aside = r.set_aside();
    ASSERT_TRUE(file_exists(aside));
    // What another run's sweep does: its own descriptor, its own lock.
    const int other = open(aside.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
    sweep_private_files(dir.path());
    EXPECT_TRUE(file_exists(aside));
    EXPECT_EQ(read_file(aside), "names\n");
}

// The tree remover works through directory descriptors: a link inside the
// tree is removed, never followed; a directory renamed away while it is
// emptied through its descriptor is emptied where it is, and what was put
// at its name meanwhile stays.
TEST(StopCleanup, TheTreeRemoverNeverLeavesItsTree)
{
    TempDir dir;
    const std::string outside = dir.file("outside"), tree = dir.file("tree");
    for (const std::string &d : {outside, tree, tree + "/a", tree + "/a/b"})
        ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    ASSERT_TRUE(write_file(outside + "/kept", "x"));
    ASSERT_TRUE(write_file(tree + "/a/b/f", "x"));
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/a/link").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/a/b/link").c_str()), 0);
    remove_tree(tree.c_str());
    EXPECT_FALSE(file_exists(tree));
    EXPECT_EQ(directory_entries(outside), std::vector<std::string>{"kept"});

    ASSERT_EQ(mkdir(tree.c_str(), 0700), 0);
    ASSERT_TRUE(write_file(tree + "/f", "x"));
    const int parent = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    const int entry = open(tree.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(rename(tree.c_str(), dir.file("aside").c_str()), 0);
    ASSERT_EQ(mkdir(tree.c_str(), 0700), 0);
    ASSERT_TRUE(write_file(tree + "/other", "x"));
    remove_tree_at(parent, "tree", entry);
    EXPECT_EQ(directory_entries(dir.file("aside")), std::vector<std::string>{});
    EXPECT_EQ(directory_entries(tree), std::vector<std::string>{"other"});
    close(entry);
    close(parent);
}
