// KORMA runs that do not complete, on the program as a subprocess: a rerun
// that fails at its set-up or in its station loop, a run stopped by a
// signal at a point the test chooses, a full disk or a file-size limit.
// Each leaves the event's earlier results byte for byte as they were. And
// two runs at once: the second waits for the first, and neither's lines
// mix with the other's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "korma_spike_test_util.h"
#include "korma_test_util.h"
#include "private_tmpfs.h"
#include "run_program.h"
#include "test_temp_dir.h"

namespace {

using spike::Event;
using spike::Station;
using spike::station;

// Every file under dir by path, with its bytes; hidden files too, so that
// a run's leftovers show.
std::map<std::string, std::string> files_in(const std::string &dir)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir, ec))
        if (!e.is_directory())
            files[e.path().string()] = read_file(e.path().string());
    return files;
}

// The names under dir that a run keeps private while it writes: staging
// directories and files written beside their names.
std::vector<std::string> private_names(const std::string &dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name[0] == '.')
            names.push_back(e.path().string());
    }
    return names;
}

// A run started in the background: standard output and error into `out`,
// standard input from /dev/null, `env` added to the environment.
pid_t start(const std::vector<std::string> &args, const std::string &cwd, const std::string &out,
            const std::vector<std::pair<std::string, std::string>> &env = {})
{
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || chdir(cwd.c_str()) != 0)
            _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(o, STDOUT_FILENO);
        dup2(o, STDERR_FILENO);
        for (const auto &e : env)
            setenv(e.first.c_str(), e.second.c_str(), 1);
        std::vector<char *> argv{const_cast<char *>(KORMA_EXE)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(KORMA_EXE, argv.data());
        _exit(127);
    }
    return pid;
}

// The environment that stops a run (SIGSTOP) at its nth call that writes
// to a path holding `at`: the write watcher preloaded ahead of the
// sanitizer runtime.
std::vector<std::pair<std::string, std::string>> stopped_at(const std::string &at, int nth = 1)
{
    const char *old = getenv("ASAN_OPTIONS");
    const std::string asan = std::string(old != nullptr && *old ? old : "")
                             + (old != nullptr && *old ? ":" : "") + "verify_asan_link_order=0";
    return {{"LD_PRELOAD", WRITE_WATCH_LIB},
            {"WRITE_WATCH_STOP_AT", at},
            {"WRITE_WATCH_STOP_COUNT", std::to_string(nth)},
            {"ASAN_OPTIONS", asan}};
}

// The environment that makes calls of a run fail (errno e, EIO by default)
// where the write watcher finds `at`: texts one a line, each failing at its
// own count (counts separated by commas), matched whole as shell patterns
// with `glob`.
std::vector<std::pair<std::string, std::string>> failing_at(const std::string &at,
                                                           const std::string &counts = "1",
                                                           bool glob = false, int e = EIO)
{
    std::vector<std::pair<std::string, std::string>> env = stopped_at("\x01none\x01");
    env.push_back({"WRITE_WATCH_FAIL_AT", at});
    env.push_back({"WRITE_WATCH_FAIL_COUNT", counts});
    env.push_back({"WRITE_WATCH_FAIL_ERRNO", std::to_string(e)});
    if (glob)
        env.push_back({"WRITE_WATCH_FAIL_GLOB", "1"});
    return env;
}

// Held when every station is measured, just before the statistics: the
// second open of the per-period table (the first makes it, empty, in the
// staging).
std::vector<std::pair<std::string, std::string>> held_before_statistics()
{
    return stopped_at("Mm_R_vs_period.txt", 2);
}

// Waits for pid to stop or end; true when it stopped.
bool wait_stopped(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
}

// Waits for pid to end and returns its wait status.
int wait_end(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The paths where two file maps differ, for a failure's message.
std::string differences(const std::map<std::string, std::string> &a,
                        const std::map<std::string, std::string> &b)
{
    std::string d;
    for (const auto &f : a)
        if (b.count(f.first) == 0 || b.at(f.first) != f.second)
            d += " " + f.first;
    for (const auto &f : b)
        if (a.count(f.first) == 0)
            d += " +" + f.first;
    return d;
}

struct Stops : ::testing::Test {
    Event ev;
    std::string root, work;
    ScopedEnv tolva{"TOLVACFGDIR", ev.cfg_dir.c_str()};
    KormaTmp env{ev.tmp};

    void SetUp() override
    {
        root = ev.root.path();
        work = root + "/work";
        ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
        ev.put(station("ANMO", 40.0));
        ev.put(station("KONO", 60.0));
        ev.put(station("LSZA", 80.0));
    }

    // What the runs leave: every file of the output directories; without
    // `with_private`, the files a run keeps private (under a name with a
    // leading dot) are left out.
    std::map<std::string, std::string> outputs(bool with_private = true) const
    {
        std::map<std::string, std::string> all;
        for (const char *d : {"res", "rl", "spe", "logs", "mod"}) {
            for (const auto &f : files_in(root + "/" + d))
                if (with_private || f.first.find("/.") == std::string::npos)
                    all.insert(f);
        }
        return all;
    }
    RunResult run() { return run_program(KORMA_EXE, ev.args(), work); }

    // The files a commit puts in place: the event's tables and the logs,
    // with the private ones when asked.
    std::map<std::string, std::string> committed(bool with_private = false) const
    {
        std::map<std::string, std::string> all;
        for (const char *d : {"res", "logs"})
            for (const auto &f : files_in(root + "/" + d))
                if (with_private || f.first.find("/.") == std::string::npos)
                    all.insert(f);
        return all;
    }
    // Puts the tables and logs back to `files`, nothing else there.
    void put_back(const std::map<std::string, std::string> &files) const
    {
        for (const char *d : {"res", "logs"})
            std::filesystem::remove_all(root + "/" + d);
        for (const auto &f : files) {
            std::filesystem::create_directories(std::filesystem::path(f.first).parent_path());
            ASSERT_TRUE(write_file(f.first, f.second));
        }
    }
    // The one staging directory of the event, "" when there is none.
    std::string event_stage() const
    {
        const std::vector<std::string> p = private_names(ev.event_dir());
        return p.size() == 1 ? p[0] : std::string();
    }
};

// A rerun of a measured event that does not complete, for each cause the
// set-up checks and each that only the station loop finds: the run ends
// with its message and every earlier file, table, log, window, spectrum
// and modulus file, is as it was; nothing private is left behind.
TEST_F(Stops, RerunThatFailsLeavesTheEarlierResults)
{
    const std::string model = ev.model.dir.path();
    const auto ini = [this](const std::string &extra) {
        return [this, extra] { ev.write_ini(extra); };
    };
    const auto removed = [](const std::string &path) {
        return [path] { std::filesystem::remove_all(path); };
    };
    const auto trace = [this](const char *sta) {
        return ev.data + "/2009.049.21.28.G." + sta + ".00.LHZ.SAC";
    };
    const struct {
        const char *what;
        std::function<void()> cause;
        std::string message;
    } cases[] = {
        // What the set-up checks before anything is written.
        {"TMP missing", [] { setenv("TMP", "/nonexistent/tmp", 1); },
         " pb: TMP=/nonexistent/tmp is not a directory this run can write in"},
        {"QLN_TMP missing", [] { setenv("QLN_TMP", "/nonexistent/tmp", 1); },
         " pb: QLN_TMP=/nonexistent/tmp is not a directory this run can write in"},
        {"RESPONSE_DIR missing", ini("RESPONSE_DIR " + root + "/noresp\n"),
         " pb: response directory " + root + "/noresp does not exist"},
        {"EARTH_MODEL_DIR missing", ini("EARTH_MODEL_DIR " + root + "/noearth\n"),
         " pb: Earth-model directory " + root + "/noearth does not exist"},
        {"MODEL_NAME without its files", ini("MODEL_NAME ubo\n"),
         "pb to open " + model + "/RAYL_U_Q_T_550.ubo: No such file or directory"},
        {"a model file missing", removed(model + "/lov_q.zel"),
         "pb to open " + model + "/lov_q.zel: No such file or directory"},
        {"STATION_BAD missing", removed(root + "/bad.txt"), "pb to open :" + root + "/bad.txt"},
        {"a number that does not scan", ini("DELTA_MAX_DEG 1S0\n"),
         " pb in configuration: DELTA_MAX_DEG 1S0 is not a number"},
        {"a margin out of range", ini("SECURE_MARGIN_SEC 1e300\n"),
         " pb in configuration: SECURE_MARGIN_SEC must be >= 0 and below the window's 1215 s "
         "(1e+300)"},
        // What only the station loop finds: the last station's files.
        {"a header that does not scan",
         [=] { edit(trace("LSZA"), "LSZA     -12345", "LSZA     KERMADEC"); },
         " KEVNM (header line 23, field 2) of " + trace("LSZA") + " is \"KERMADEC\""},
        {"DELTA in hexadecimal", [=] { edit(trace("LSZA"), "              1", "          0x1p0"); },
         " DELTA (header line 1, field 1) of " + trace("LSZA") + " is \"0x1p0\", not a number"},
        {"a response missing", removed(ev.resp + "/RESP.G.LSZA.00.LHZ"),
         " pb to read " + ev.resp + "/RESP.G.LSZA.00.LHZ"},
        {"a model value that does not scan",
         [=] { edit(model + "/rq.zel", "\n30  ", "\n30x "); }, " pb to read " + model + "/rq.zel"},
    };
    ASSERT_EQ(run().status, 1);
    const std::map<std::string, std::string> before = outputs();
    ASSERT_GT(before.size(), 40u);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case from the same inputs.
        ev.model.zel();
        ev.write_ini("");
        write_file(root + "/bad.txt", "BADS\n");
        for (const char *s : {"ANMO", "KONO", "LSZA"})
            ev.put(station(s, s[0] == 'A' ? 40.0 : s[0] == 'K' ? 60.0 : 80.0));
        KormaTmp again{ev.tmp};
        c.cause();
        const RunResult r = run();
        EXPECT_EQ(r.status, 255) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
        EXPECT_NE(r.out.find(c.message), std::string::npos)
            << c.message << "\n" << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
        EXPECT_EQ(r.out.find("End of program"), std::string::npos);
        EXPECT_EQ(differences(outputs(), before), "");
        EXPECT_EQ(private_names(root + "/res"), std::vector<std::string>{});
        EXPECT_EQ(private_names(root + "/logs"), std::vector<std::string>{});
    }
    // And the event measured again completes as the first run did, one
    // more line in the linear-fit table.
    ev.model.zel();
    ev.write_ini("");
    write_file(root + "/bad.txt", "BADS\n");
    for (const char *s : {"ANMO", "KONO", "LSZA"})
        ev.put(station(s, s[0] == 'A' ? 40.0 : s[0] == 'K' ? 60.0 : 80.0));
    ASSERT_EQ(run().status, 1);
    std::map<std::string, std::string> after = outputs();
    const std::string fit = ev.event_dir() + "/Res_R_linear_fit.txt";
    EXPECT_EQ(after[fit], before.at(fit) + before.at(fit));
    after[fit] = before.at(fit);
    EXPECT_TRUE(after == before);
}

// A run stopped by SIGTERM, SIGINT or SIGHUP when it has measured every
// station and is about to write its statistics (held there by the test):
// the earlier tables and logs stand until the stop and after it, the run
// ends by that signal and leaves nothing private behind.
TEST_F(Stops, SignalLeavesTheEarlierResults)
{
    ASSERT_EQ(run().status, 1);
    const std::map<std::string, std::string> before = outputs();
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        const pid_t pid = start(ev.args(), work, root + "/out.txt", held_before_statistics());
        ASSERT_TRUE(wait_stopped(pid)) << read_file(root + "/out.txt");
        // Every station measured, its lines in private files only.
        EXPECT_NE(read_file(root + "/out.txt").find("LSZA calling Mm computation for Rayleigh"),
                  std::string::npos);
        EXPECT_EQ(differences(outputs(false), before), "");
        kill(pid, sig);
        kill(pid, SIGCONT);
        const int status = wait_end(pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(differences(outputs(), before), "");
        EXPECT_EQ(private_names(root + "/res"), std::vector<std::string>{});
        EXPECT_EQ(private_names(root + "/logs"), std::vector<std::string>{});
    }
}

// A run killed outright (SIGKILL) leaves its staging directories; the next
// run of the event, holding the directories' locks, removes them and
// completes as a run on clean directories does.
TEST_F(Stops, LeftoversOfAKilledRunAreRemoved)
{
    ASSERT_EQ(run().status, 1);
    const std::map<std::string, std::string> before = outputs();
    const pid_t pid = start(ev.args(), work, root + "/out.txt", held_before_statistics());
    ASSERT_TRUE(wait_stopped(pid));
    kill(pid, SIGKILL);
    wait_end(pid);
    ASSERT_EQ(private_names(root + "/res").size(), 1u);
    ASSERT_EQ(private_names(root + "/logs").size(), 1u);
    const std::string stale = private_names(root + "/res")[0];
    const RunResult r = run();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(" " + stale + " removed: left by a run that was killed\n"),
              std::string::npos);
    EXPECT_EQ(private_names(root + "/res"), std::vector<std::string>{});
    EXPECT_EQ(private_names(root + "/logs"), std::vector<std::string>{});
    std::map<std::string, std::string> after = outputs();
    const std::string fit = ev.event_dir() + "/Res_R_linear_fit.txt";
    EXPECT_EQ(after[fit], before.at(fit) + before.at(fit));
    after[fit] = before.at(fit);
    EXPECT_TRUE(after == before);
}

// Two runs of one event at once, the first held just before its
// statistics: the second says it waits and runs when the first ends. Each
// table and log is a solo run's; the linear-fit table has one line a run.
// A run of another event that shares LOG_DIR waits too; one on directories
// of its own does not.
TEST_F(Stops, TwoRunsAtOnceTakeTurns)
{
    // A solo run's files, on the same inputs, moved aside.
    ASSERT_EQ(run().status, 1);
    const std::map<std::string, std::string> solo = outputs();
    for (const char *d : {"res", "rl", "spe", "logs", "mod"})
        std::filesystem::remove_all(root + "/" + d);

    const pid_t first = start(ev.args(), work, root + "/first.txt", held_before_statistics());
    ASSERT_TRUE(wait_stopped(first));
    const pid_t second = start(ev.args(), work, root + "/second.txt");
    // The second says it waits: for the event's directory, the first it
    // meets in the locks' order. Looked for until it says so or ends, however
    // long a slow build takes to start it.
    bool waiting = false, ended = false;
    int s2 = 0;
    while (!waiting && !ended) {
        waiting = read_file(root + "/second.txt").find(" waiting for another run using ")
                  != std::string::npos;
        ended = !waiting && waitpid(second, &s2, WNOHANG) == second;
        if (!waiting && !ended)
            usleep(20000);
    }
    EXPECT_TRUE(waiting) << read_file(root + "/second.txt");
    kill(first, SIGCONT);
    const int s1 = wait_end(first);
    if (!ended)
        s2 = wait_end(second);
    EXPECT_TRUE(WIFEXITED(s1) && WEXITSTATUS(s1) == 1) << s1;
    EXPECT_TRUE(WIFEXITED(s2) && WEXITSTATUS(s2) == 1) << s2;

    std::map<std::string, std::string> both = outputs();
    const std::string fit = ev.event_dir() + "/Res_R_linear_fit.txt";
    EXPECT_EQ(both[fit], solo.at(fit) + solo.at(fit));
    both[fit] = solo.at(fit);
    for (const auto &f : solo)
        EXPECT_EQ(both[f.first], f.second) << f.first;
    EXPECT_EQ(both.size(), solo.size());

    // Another event (another region) while the first is held: with a
    // LOG_DIR of its own it runs at once; sharing LOG_DIR, it waits.
    const std::string other_cfg = root + "/cfg2";
    ASSERT_EQ(mkdir(other_cfg.c_str(), 0700), 0);
    std::vector<std::string> other = ev.args();
    other[8] = "other";
    for (const bool shared_logs : {false, true}) {
        SCOPED_TRACE(shared_logs ? "LOG_DIR shared" : "directories of its own");
        std::string text = read_file(ev.cfg_dir + "/KORMA_1_17.ini");
        for (const char *d : {"/rl\n", "/spe\n", "/mod\n", "/logs\n"}) {
            if (shared_logs && std::string(d) == "/logs\n")
                continue;
            const size_t at = text.find(d);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, strlen(d), std::string(d).insert(1, "other_"));
        }
        ASSERT_TRUE(write_file(other_cfg + "/KORMA_1_17.ini", text));
        const pid_t held = start(ev.args(), work, root + "/first.txt", held_before_statistics());
        ASSERT_TRUE(wait_stopped(held));
        const pid_t pid = start(other, work, root + "/other.txt", {{"TOLVACFGDIR", other_cfg}});
        bool ended = false, waits = false;
        while (!ended && !waits) {
            int status = 0;
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (ended) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1)
                    << read_file(root + "/other.txt");
            }
            waits = read_file(root + "/other.txt").find(" waiting for another run using ")
                    != std::string::npos;
            if (!ended && !waits)
                usleep(20000);
        }
        EXPECT_EQ(waits, shared_logs);
        EXPECT_EQ(ended, !shared_logs);
        if (shared_logs) {
            EXPECT_NE(read_file(root + "/other.txt")
                          .find(" waiting for another run using " + root + "/logs\n"),
                      std::string::npos);
        }
        kill(held, SIGCONT);
        wait_end(held);
        if (!ended) {
            EXPECT_EQ(WEXITSTATUS(wait_end(pid)), 1);
        }
    }
}

// A full disk under each output directory in turn (a tmpfs seen by the run
// alone, filled after a first run): the rerun ends with 255 and
// " pb to write ...", and every earlier file there, table, log, window,
// spectrum or modulus file, is whole and as it was, none cut.
TEST_F(Stops, FullDiskLeavesTheEarlierFiles)
{
    for (const char *dir : {"res", "logs", "rl", "spe", "mod"}) {
        SCOPED_TRACE(dir);
        const std::string full = root + "/" + dir;
        std::filesystem::remove_all(full);
        ASSERT_EQ(mkdir(full.c_str(), 0700), 0);
        const TmpfsRun r = with_private_tmpfs(full, "2m", [&](bool mounted) {
            if (!mounted)
                return 77;
            const RunResult first = run();
            if (first.status != 1) {
                printf("first run: %d\n%s", first.status, first.out.c_str());
                return 1;
            }
            const std::map<std::string, std::string> before = files_in(full);
            // Fill the disk.
            const int fd = open((full + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
            static char block[4096];
            while (fd >= 0 && write(fd, block, sizeof block) > 0) {
            }
            while (fd >= 0 && write(fd, block, 1) > 0) {
            }
            close(fd);
            const RunResult again = run();
            printf("%s", again.out.c_str());
            std::map<std::string, std::string> after = files_in(full);
            after.erase(full + "/filler");
            if (after != before) {
                printf("\nearlier files changed\n");
                return 2;
            }
            if (!private_names(full).empty()) {
                printf("\nprivate file left: %s\n", private_names(full)[0].c_str());
                return 3;
            }
            return again.status;
        });
        if (r.status == 77)
            GTEST_SKIP() << "no private tmpfs can be mounted here";
        EXPECT_EQ(r.status, 255) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
        EXPECT_NE(r.out.find(" pb to write " + full + "/"), std::string::npos);
        EXPECT_EQ(r.out.find("End of program"), std::string::npos);
    }
}

// A file-size limit with SIGXFSZ at its default action, as a user's shell
// has it, that the travel-time log meets while the last station is
// measured (every other file the run writes is smaller): the run ends with
// 255 and " pb to write ...", and leaves the earlier results as they were.
TEST_F(Stops, FileSizeLimitLeavesTheEarlierResults)
{
    ev.put(station("BFO", 45.0));
    ASSERT_EQ(run().status, 1);
    const std::map<std::string, std::string> before = outputs();
    const size_t log = before.at(root + "/logs/tps_surface.log").size();
    size_t others = 3 * 8 * 4848; // the channel file of the farthest station
    for (const auto &f : before)
        if (f.first != root + "/logs/tps_surface.log")
            others = std::max(others, f.second.size());
    const size_t limit = log - 2000;
    ASSERT_GT(limit, others);
    std::vector<std::string> a = ev.args();
    a.insert(a.begin(), {"--fsize=" + std::to_string(limit), KORMA_EXE});
    signal(SIGXFSZ, SIG_DFL);
    const RunResult r = run_program("/usr/bin/prlimit", a, work);
    EXPECT_EQ(r.status, 255) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    // The message names the log, never its staged copy.
    EXPECT_NE(r.out.find(" pb to write " + root + "/logs/tps_surface.log"), std::string::npos)
        << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    EXPECT_EQ(r.out.find(".KORMA_stage"), std::string::npos);
    EXPECT_EQ(differences(outputs(), before), "");
    EXPECT_EQ(private_names(root + "/res"), std::vector<std::string>{});
    EXPECT_EQ(private_names(root + "/logs"), std::vector<std::string>{});
}

// A run killed (SIGKILL) between two renames of its commit: the next run
// of the event, before it reads a trace, completes that commit (the
// tables and logs are then all the killed run's), or undoes it when one of
// its staged files was taken away (all the earlier run's), and says so;
// also when it is itself killed while completing it. The runs' settings
// differ (LSZA lies beyond DELTA_MAX_DEG 70), so that a mix would show.
TEST_F(Stops, KilledInsideTheCommit)
{
    ASSERT_EQ(run().status, 1);
    const std::map<std::string, std::string> earlier = committed();
    ev.write_ini("DELTA_MAX_DEG 70\n");
    ASSERT_EQ(run().status, 1);
    const std::map<std::string, std::string> killed_run = committed();
    const std::string event = ev.event_dir(), log = root + "/logs/run.log";
    ASSERT_NE(killed_run.at(event + "/Mm_R_all_res.txt"), earlier.at(event + "/Mm_R_all_res.txt"));
    ASSERT_NE(killed_run.at(log), earlier.at(log));
    const std::string anmo = ev.resp + "/RESP.G.ANMO.00.LHZ";
    const struct {
        const char *what;
        bool killed_again, taken_away;
        const char *said;
    } cases[] = {
        {"completed", false, false, " commit of a killed run completed: its tables and logs are "
                                    "all in place in "},
        {"killed while completing it", true, false, " commit of a killed run completed: "},
        {"a staged file taken away", false, true, " commit of a killed run undone: the earlier "
                                                  "tables and logs are back in "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        put_back(earlier);
        // Held at the rename onto the all-results table: the logs and the
        // result tables are the new run's, the others the earlier run's.
        pid_t pid = start(ev.args(), work, root + "/out.txt",
                          stopped_at(event + "/Mm_R_all_res.txt"));
        ASSERT_TRUE(wait_stopped(pid)) << read_file(root + "/out.txt");
        std::map<std::string, std::string> mixed = committed();
        EXPECT_EQ(mixed[log], killed_run.at(log));
        EXPECT_EQ(mixed[event + "/Mm_R_all_res.txt"], earlier.at(event + "/Mm_R_all_res.txt"));
        kill(pid, SIGKILL);
        wait_end(pid);
        const std::string stage = event_stage();
        ASSERT_NE(stage, "");
        if (c.taken_away) {
            ASSERT_EQ(unlink((stage + "/Mm_L_vs_period.txt").c_str()), 0);
        }
        if (c.killed_again) {
            pid = start(ev.args(), work, root + "/out.txt",
                        stopped_at(event + "/Mm_L_vs_period.txt"));
            ASSERT_TRUE(wait_stopped(pid)) << read_file(root + "/out.txt");
            kill(pid, SIGKILL);
            wait_end(pid);
        }
        // The next run settles the commit, then fails at its first station.
        ASSERT_EQ(rename(anmo.c_str(), (anmo + ".away").c_str()), 0);
        const RunResult r = run();
        ASSERT_EQ(rename((anmo + ".away").c_str(), anmo.c_str()), 0);
        EXPECT_EQ(r.status, 255);
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out.substr(0, 3000);
        EXPECT_LT(r.out.find(c.said), r.out.find("file: "));
        EXPECT_EQ(differences(committed(true), c.taken_away ? earlier : killed_run), "");
    }
}

// A rename of the commit that the system refuses: the event directory is
// shared and sticky, and its tables are another user's (root's, the rerun
// runs as uid 65534 through setpriv). The run ends with 255, naming the
// table and the reason, and every earlier table and log is as it was,
// those already replaced put back; nothing private is left.
TEST_F(Stops, ACommitThatCannotReplaceATableLeavesEveryEarlierFile)
{
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs root and setpriv to run KORMA as another user";
    ASSERT_EQ(run().status, 1);
    ev.write_ini("DELTA_MAX_DEG 70\n");
    const std::map<std::string, std::string> before = outputs();
    // Everything readable; the event directory sticky and open to all; the
    // other directories the rerun writes in are its own.
    for (const auto &e : std::filesystem::recursive_directory_iterator(root))
        chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
    for (const std::string &d : {root, ev.model.dir.path()})
        ASSERT_EQ(chmod(d.c_str(), 0755), 0);
    ASSERT_EQ(chmod(ev.event_dir().c_str(), 01777), 0);
    for (const char *d : {"logs", "spe", "rl", "mod", "tmp", "work"})
        ASSERT_EQ(chown((root + "/" + d).c_str(), 65534, 65534), 0);

    std::vector<std::string> a = ev.args();
    a.insert(a.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", KORMA_EXE});
    const RunResult r = run_program("/usr/bin/setpriv", a, work);
    EXPECT_EQ(r.status, 255) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    EXPECT_NE(r.out.find(" pb to write " + ev.event_dir() + "/Mm_R_result.txt: Operation not "
                         "permitted\n"),
              std::string::npos)
        << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    EXPECT_EQ(differences(committed(true), committed()), "");
    std::map<std::string, std::string> after = outputs();
    EXPECT_EQ(differences(after, before), "");
}

// A staged file that is gone when the run commits (another run's sweep
// took it) fails the commit: status 255, the table named, and the earlier
// table is never removed as one this run did not write.
TEST_F(Stops, AStagedFileGoneAtTheCommitFailsIt)
{
    ASSERT_EQ(run().status, 1);
    const std::map<std::string, std::string> before = outputs();
    ev.write_ini("DELTA_MAX_DEG 70\n");
    const pid_t pid = start(ev.args(), work, root + "/out.txt", held_before_statistics());
    ASSERT_TRUE(wait_stopped(pid)) << read_file(root + "/out.txt");
    ASSERT_NE(event_stage(), "");
    ASSERT_EQ(unlink((event_stage() + "/Mm_R_all_res.txt").c_str()), 0);
    kill(pid, SIGCONT);
    const int status = wait_end(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
    EXPECT_NE(read_file(root + "/out.txt")
                  .find(" pb to write " + ev.event_dir()
                        + "/Mm_R_all_res.txt: its staged copy is gone\n"),
              std::string::npos);
    EXPECT_EQ(differences(outputs(), before), "");
}

// The output of a run started with `start`, once it has ended.
struct Ended {
    int status;
    std::string out;
};

// A run of the event with env, to its end.
Ended run_with(const std::vector<std::string> &args, const std::string &work,
               const std::string &root,
               const std::vector<std::pair<std::string, std::string>> &env)
{
    const pid_t pid = start(args, work, root + "/out.txt", env);
    const int status = wait_end(pid);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            read_file(root + "/out.txt")};
}

// The staging directory of the event is renamed aside and a link to a
// directory outside put at its name (what another user who owns the event
// directory can do) while the run writes in it: the run goes on through
// its descriptor, its tables land in the event directory whole, and
// nothing outside changes.
TEST_F(Stops, AStagingDirectorySwappedForALinkIsNeverFollowed)
{
    ASSERT_EQ(run().status, 1);
    const std::map<std::string, std::string> solo = committed();
    const std::string outside = root + "/outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
    ASSERT_TRUE(write_file(outside + "/kept", "outside\n"));
    // Held at its second write in the event's staging: made, and its first
    // staged file about to be.
    const std::string event = ev.event_dir();
    const pid_t pid = start(ev.args(), work, root + "/out.txt",
                            stopped_at(event + "/.KORMA_stage.", 2));
    ASSERT_TRUE(wait_stopped(pid)) << read_file(root + "/out.txt");
    const std::string stage = event_stage();
    ASSERT_NE(stage, "");
    ASSERT_EQ(rename(stage.c_str(), (event + "/aside").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), stage.c_str()), 0);
    kill(pid, SIGCONT);
    const int status = wait_end(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << read_file(root + "/out.txt");
    EXPECT_EQ(directory_entries(outside), std::vector<std::string>{"kept"});
    EXPECT_EQ(read_file(outside + "/kept"), "outside\n");
    std::map<std::string, std::string> now = committed();
    const std::string fit = event + "/Res_R_linear_fit.txt";
    EXPECT_EQ(now[fit], solo.at(fit) + solo.at(fit));
    now[fit] = solo.at(fit);
    EXPECT_EQ(differences(now, solo), "");
}

// What a failed commit announces is what the next run does. The undoing
// cannot be recorded (the rename to commit.undo fails after a table's
// rename failed): the run says that the next run completes the commit, and
// it does. The sync after the decision fails and the undoing is recorded:
// the earlier tables stand, nothing is left, and the next run has nothing
// to settle. Both fail: the next run completes it.
TEST_F(Stops, WhatAFailedCommitAnnouncesIsWhatTheNextRunDoes)
{
    ASSERT_EQ(run().status, 1);
    const std::map<std::string, std::string> earlier = committed();
    ev.write_ini("DELTA_MAX_DEG 70\n");
    ASSERT_EQ(run().status, 1);
    const std::map<std::string, std::string> failed_run = committed();
    const std::string event = ev.event_dir();
    const std::string point = "*/res/RES_*/.KORMA_stage.??????";
    const struct {
        const char *what;
        std::string at, counts, said;
        bool completed;
    } cases[] = {
        {"a table and the undo", "*/res/RES_*_spike/Mm_R_all_res.txt\n*/commit.undo", "1,1",
         " the commit cannot be undone (Input/output error): the next run of the event "
         "completes it\n",
         true},
        {"the sync after the decision", point, "3", " pb to write " + event + ": Input/output error\n",
         false},
        {"the sync after the decision and the undo", point + "\n*/commit.undo", "3,1",
         " the commit cannot be undone (Input/output error): the next run of the event "
         "completes it\n",
         true},
    };
    const std::string anmo = ev.resp + "/RESP.G.ANMO.00.LHZ";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        put_back(earlier);
        const Ended r = run_with(ev.args(), work, root, failing_at(c.at, c.counts, true));
        EXPECT_EQ(r.status, 255) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
        EXPECT_NE(r.out.find(c.said), std::string::npos)
            << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
        if (!c.completed) {
            EXPECT_EQ(differences(committed(true), earlier), "");
        }
        // The next run settles what was announced, then fails at its first
        // station, changing nothing more.
        ASSERT_EQ(rename(anmo.c_str(), (anmo + ".away").c_str()), 0);
        const RunResult next = run();
        ASSERT_EQ(rename((anmo + ".away").c_str(), anmo.c_str()), 0);
        EXPECT_EQ(next.status, 255);
        EXPECT_EQ(next.out.find(" commit of a killed run completed") != std::string::npos,
                  c.completed)
            << next.out.substr(0, 3000);
        EXPECT_EQ(next.out.find("undone"), std::string::npos) << next.out.substr(0, 3000);
        EXPECT_EQ(differences(committed(true), c.completed ? failed_run : earlier), "");
    }
}

// A run killed once its commit is decided, before its first rename. The
// next run cannot lock the directories (ENOLCK): it says so, settles
// nothing and puts its own tables in place. A later run rolls the killed
// commit forward only where the earlier file it recorded still stands:
// every table and log is the completed run's, each newer file named.
TEST_F(Stops, ACommitRolledForwardNeverReplacesANewerFile)
{
    ASSERT_EQ(run().status, 1);
    ev.write_ini("DELTA_MAX_DEG 70\n");
    const pid_t pid = start(ev.args(), work, root + "/out.txt", stopped_at(root + "/logs/run.log"));
    ASSERT_TRUE(wait_stopped(pid)) << read_file(root + "/out.txt");
    kill(pid, SIGKILL);
    wait_end(pid);
    ASSERT_NE(event_stage(), "");
    ev.write_ini("");
    std::vector<std::pair<std::string, std::string>> no_lock = stopped_at("\x01none\x01");
    no_lock.push_back({"WRITE_WATCH_NO_LOCK", "1"});
    const Ended unlocked = run_with(ev.args(), work, root, no_lock);
    ASSERT_EQ(unlocked.status, 1) << unlocked.out.substr(0, 2000);
    EXPECT_NE(unlocked.out.find(" no lock on "), std::string::npos);
    const std::map<std::string, std::string> completed = committed();

    const std::string anmo = ev.resp + "/RESP.G.ANMO.00.LHZ";
    ASSERT_EQ(rename(anmo.c_str(), (anmo + ".away").c_str()), 0);
    const RunResult later = run();
    ASSERT_EQ(rename((anmo + ".away").c_str(), anmo.c_str()), 0);
    EXPECT_EQ(later.status, 255);
    EXPECT_NE(later.out.find(" " + ev.event_dir()
                             + "/Mm_R_all_res.txt: a newer file stands there: kept\n"),
              std::string::npos)
        << later.out.substr(0, 3000);
    EXPECT_NE(later.out.find(" commit of a killed run completed but where a newer file stands"),
              std::string::npos);
    EXPECT_EQ(differences(committed(true), completed), "");
}

// The private files a run killed outright left (a window half written)
// go with the next run, whatever it writes: here its station set is
// another, and the window is not written again.
TEST_F(Stops, AKilledRunsPrivateFilesGoWhateverTheNextRunWrites)
{
    // Held at the rename of its first window into place: the window is
    // whole and closed under its private name.
    const pid_t pid = start(ev.args(), work, root + "/out.txt", stopped_at(root + "/rl/.", 2));
    ASSERT_TRUE(wait_stopped(pid)) << read_file(root + "/out.txt");
    kill(pid, SIGKILL);
    wait_end(pid);
    ASSERT_EQ(private_names(root + "/rl").size(), 1u);
    const std::string left = private_names(root + "/rl")[0];
    ev.write_ini("DELTA_MAX_DEG 30\n");
    const RunResult r = run();
    EXPECT_EQ(r.status, 1) << r.out.substr(0, 2000);
    EXPECT_FALSE(file_exists(left)) << left;
    for (const char *d : {"res", "rl", "spe", "logs", "mod"})
        EXPECT_EQ(private_names(root + "/" + d), std::vector<std::string>{}) << d;
}

// An earlier table its owner made read-only (0444), or write-only (0222),
// is replaced by a rerun of a user who is not root, and keeps its mode.
TEST_F(Stops, AReadOnlyEarlierTableIsReplaced)
{
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs root and setpriv to run KORMA as a user who is not root";
    for (const std::string &d : {root, ev.model.dir.path()})
        ASSERT_EQ(chmod(d.c_str(), 0755), 0);
    ASSERT_EQ(system(("chown -R 65534:65534 " + root).c_str()), 0);
    std::vector<std::string> a = ev.args();
    a.insert(a.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", KORMA_EXE});
    ASSERT_EQ(run_program("/usr/bin/setpriv", a, work).status, 1);
    const std::string event = ev.event_dir();
    const std::string r_all = event + "/Mm_R_all_res.txt", r_res = event + "/Mm_R_result.txt";
    const std::string before = read_file(r_all);
    ASSERT_EQ(chmod(r_all.c_str(), 0444), 0);
    ASSERT_EQ(chmod(r_res.c_str(), 0222), 0);
    ev.write_ini("DELTA_MAX_DEG 70\n");
    const RunResult r = run_program("/usr/bin/setpriv", a, work);
    EXPECT_EQ(r.status, 1) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    EXPECT_NE(read_file(r_all), before);
    struct stat st;
    ASSERT_EQ(stat(r_all.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    ASSERT_EQ(stat(r_res.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0222u);
    EXPECT_EQ(st.st_uid, 65534u);
}

// A stop that comes while the commit renames (held until it ends), or a
// standard output that cannot be written, once the results are in place:
// the run says that they are and ends with status 1, the completed run's;
// every table and log is the new run's.
TEST_F(Stops, AStopAfterTheCommitSaysTheResultsAreInPlace)
{
    ASSERT_EQ(run().status, 1);
    ev.write_ini("DELTA_MAX_DEG 70\n");
    const std::string event = ev.event_dir();
    const std::string in_place = "the run had completed: its tables and logs are in place in "
                                 + root + "/logs and " + event + "\n";
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) {
        SCOPED_TRACE(strsignal(sig));
        const pid_t pid = start(ev.args(), work, root + "/out.txt",
                                stopped_at(event + "/Mm_R_all_res.txt"));
        ASSERT_TRUE(wait_stopped(pid)) << read_file(root + "/out.txt");
        kill(pid, sig);
        kill(pid, SIGCONT);
        const int status = wait_end(pid);
        const std::string out = read_file(root + "/out.txt");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_NE(out.find(" stopped by signal " + std::to_string(sig) + ": " + in_place),
                  std::string::npos)
            << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
        EXPECT_EQ(private_names(root + "/res"), std::vector<std::string>{});
        EXPECT_EQ(private_names(root + "/logs"), std::vector<std::string>{});
    }
    const std::map<std::string, std::string> stopped = committed();
    RunOptions full;
    full.stdout_to = "/dev/full";
    const RunResult r = run_program_with(KORMA_EXE, ev.args(), work, full);
    EXPECT_EQ(r.status, 1);
    // (cat, which shows the result table, says its own failure first.)
    const std::string said = " pb to write standard output: No space left on device\n " + in_place;
    EXPECT_EQ(r.err.substr(r.err.size() > said.size() ? r.err.size() - said.size() : 0), said)
        << r.err;
    std::map<std::string, std::string> now = committed();
    const std::string fit = event + "/Res_R_linear_fit.txt";
    const std::string line = now[fit].substr(stopped.at(fit).size());
    EXPECT_EQ(now[fit], stopped.at(fit) + line);
    now[fit] = stopped.at(fit);
    EXPECT_EQ(differences(now, stopped), "");
}

} // namespace
