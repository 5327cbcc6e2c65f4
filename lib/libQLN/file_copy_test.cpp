#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_copy.h"
#include "test_temp_dir.h"

namespace {

// Bytes of every value, longer than one buffer of the copy.
std::string pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i++)
        s[i] = static_cast<char>((i * 7919u) >> 3);
    return s;
}

// A copy holds the source's bytes and the mode asked for, whatever the
// umask; a link to a file is followed at the source.
TEST(CopyFile, CopiesTheBytesWithTheModeAskedFor)
{
    TempDir dir;
    const std::string from = dir.file("from"), link = dir.file("link");
    for (const size_t n : {size_t(0), size_t(1), size_t(65536), size_t(200001)}) {
        SCOPED_TRACE(n);
        const std::string bytes = pattern(n);
        ASSERT_TRUE(write_file(from, bytes));
        const std::string to = dir.file("to" + std::to_string(n));
        const mode_t mask = umask(0077);
        const bool ok = copy_file(from.c_str(), to.c_str(), 0100644);
        umask(mask);
        ASSERT_TRUE(ok);
        EXPECT_EQ(read_file(to), bytes);
        struct stat st;
        ASSERT_EQ(stat(to.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    }
    ASSERT_EQ(symlink(from.c_str(), link.c_str()), 0);
    ASSERT_TRUE(copy_file(link.c_str(), dir.file("via_link").c_str(), 0600));
    EXPECT_EQ(read_file(dir.file("via_link")), read_file(from));
}

// What it refuses, with its reason in errno: a source that is no regular
// file or is missing, a target name already taken (a file is left as it
// was; a link is never followed).
TEST(CopyFile, RefusesWithTheReason)
{
    TempDir dir;
    const std::string from = dir.file("from"), taken = dir.file("taken"),
                      link = dir.file("link"), aim = dir.file("aim"), sub = dir.file("sub");
    ASSERT_TRUE(write_file(from, "new\n"));
    ASSERT_TRUE(write_file(taken, "kept\n"));
    ASSERT_EQ(symlink(aim.c_str(), link.c_str()), 0);
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    const struct {
        std::string from, to;
        int error;
    } cases[] = {
        {sub, dir.file("a"), EINVAL},
        {dir.file("none"), dir.file("b"), ENOENT},
        {from, taken, EEXIST},
        {from, link, EEXIST},
        {from, dir.file("none/c"), ENOENT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        errno = 0;
        EXPECT_FALSE(copy_file(c.from.c_str(), c.to.c_str(), 0644));
        EXPECT_EQ(errno, c.error);
    }
    EXPECT_EQ(read_file(taken), "kept\n");
    EXPECT_FALSE(file_exists(aim));
    EXPECT_EQ(directory_entries(dir.path()),
              (std::vector<std::string>{"from", "link", "sub", "taken"}));
}

// A copy that cannot be written whole (a file-size limit) fails with the
// system's reason and leaves no part of the copy behind.
TEST(CopyFile, AFailedCopyIsRemoved)
{
    TempDir dir;
    const std::string from = dir.file("from"), to = dir.file("to");
    ASSERT_TRUE(write_file(from, pattern(100000)));
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit rl = {30000, 30000};
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
            _exit(2);
        errno = 0;
        const bool ok = copy_file(from.c_str(), to.c_str(), 0644);
        _exit(!ok && errno == EFBIG && !file_exists(to) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
