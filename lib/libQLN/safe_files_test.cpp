#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "exit_output.h"
#include "safe_files.h"
#include "stop_cleanup.h"
#include "test_temp_dir.h"

namespace {

// A regular file, a link to it, a FIFO and a directory.
struct SafeFileEntries : ::testing::Test {
    TempDir dir;
    std::string file = dir.file("file.txt"), link = dir.file("link"), fifo = dir.file("fifo"),
                sub = dir.file("sub");
    void SetUp() override
    {
        ASSERT_TRUE(write_file(file, "old text\n"));
        ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    }
};

// Inputs: a regular file or a link to one; a FIFO (never waited on) or a
// directory is refused with EINVAL.
TEST_F(SafeFileEntries, InputsAreRegularFilesOnly)
{
    for (const std::string &p : {file, link}) {
        FILE *f = open_input(p.c_str());
        ASSERT_NE(f, nullptr) << p;
        char buf[16] = "";
        EXPECT_NE(fgets(buf, sizeof buf, f), nullptr);
        EXPECT_STREQ(buf, "old text\n");
        fclose(f);
    }
    for (const std::string &p : {fifo, sub}) {
        errno = 0;
        EXPECT_EQ(open_input(p.c_str()), nullptr) << p;
        EXPECT_EQ(errno, EINVAL) << p;
    }
    EXPECT_EQ(open_input(dir.file("none").c_str()), nullptr);

    // The descriptor form admits the same entries.
    struct stat st;
    for (const std::string &p : {file, link}) {
        const int fd = open_input_fd(p.c_str(), &st);
        ASSERT_GE(fd, 0) << p;
        EXPECT_EQ(st.st_size, 9);
        char buf[16] = "";
        EXPECT_EQ(read_full(fd, buf, sizeof buf), 9u);
        EXPECT_STREQ(buf, "old text\n");
        close(fd);
    }
    for (const std::string &p : {fifo, sub}) {
        errno = 0;
        EXPECT_EQ(open_input_fd(p.c_str(), &st), -1) << p;
        EXPECT_EQ(errno, EINVAL) << p;
    }
}

// Outputs: "w" truncates a regular file, "a" appends; a link is refused
// and its target left alone, a FIFO refused without blocking or cutting.
TEST_F(SafeFileEntries, OutputsNeverThroughALink)
{
    FILE *a = open_output(file.c_str(), "a");
    ASSERT_NE(a, nullptr);
    fputs("more\n", a);
    EXPECT_EQ(close_output(a, file.c_str()), 1);
    EXPECT_EQ(read_file(file), "old text\nmore\n");
    FILE *w = open_output(file.c_str(), "w");
    ASSERT_NE(w, nullptr);
    fputs("new\n", w);
    EXPECT_EQ(close_output(w, file.c_str()), 1);
    EXPECT_EQ(read_file(file), "new\n");

    for (const char *mode : {"w", "a"}) {
        errno = 0;
        EXPECT_EQ(open_output(link.c_str(), mode), nullptr) << mode;
        EXPECT_EQ(errno, ELOOP) << mode;
        EXPECT_EQ(open_output(fifo.c_str(), mode), nullptr) << mode;
        EXPECT_EQ(open_output(sub.c_str(), mode), nullptr) << mode;
    }
    EXPECT_EQ(read_file(file), "new\n");
    FILE *fresh = open_output(dir.file("fresh.txt").c_str());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(close_output(fresh, "fresh.txt"), 1);
    EXPECT_TRUE(file_exists(dir.file("fresh.txt")));
}

TEST_F(SafeFileEntries, TemporaryFilesAreFreshAndPrivate)
{
    std::string p1, p2;
    int h1 = -1, h2 = -1;
    FILE *f1 = create_temp_file(dir.path().c_str(), "wkx_lst_dir.txt", &p1, &h1);
    FILE *f2 = create_temp_file(dir.path().c_str(), "wkx_lst_dir.txt", &p2, &h2);
    ASSERT_NE(f1, nullptr);
    ASSERT_NE(f2, nullptr);
    EXPECT_NE(p1, p2);
    EXPECT_EQ(p1.rfind(dir.file("wkx_lst_dir.txt."), 0), 0u) << p1;
    struct stat st;
    ASSERT_EQ(stat(p1.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    fclose(f1);
    fclose(f2);
    unlink(p1.c_str());
    unlink(p2.c_str());
    stop_cleanup_release(h1);
    stop_cleanup_release(h2);
    EXPECT_EQ(create_temp_file(dir.file("none").c_str(), "x", &p1, &h1), nullptr);
}

// A failed write is seen at the close, with the system's reason when the
// close meets it: /dev/full takes nothing. (Run apart: the capture of
// standard output flushes every stream first.)
TEST(SafeFiles, CloseOutputReportsALostWrite)
{
    TempDir dir;
    for (const size_t size : {4, 100000}) {
        const std::string said = output_of_exit(dir.file("out.txt"), [&] {
            FILE *f = fopen("/dev/full", "w");
            if (f == nullptr)
                _exit(3);
            fputs(std::string(size, 'x').c_str(), f);
            exit(close_output(f, "/dev/full") == 0 ? -1 : 0);
        });
        // A write that failed before the close (the stream's buffer was
        // full) has left no reason behind.
        EXPECT_EQ(said, size == 4 ? " pb to write /dev/full: No space left on device\n"
                                  : " pb to write /dev/full: part of it was not written\n");
    }
    // A descriptor's write says how much went: none.
    const int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write_full(fd, "lost", 4), 0u);
    close(fd);
}

TEST(SafeFiles, EnvironmentAndDirectories)
{
    {
        ScopedEnv empty("QLN_SAFE_TEST", "");
        EXPECT_EQ(env_value("QLN_SAFE_TEST"), nullptr);
    }
    {
        ScopedEnv set("QLN_SAFE_TEST", "/data");
        EXPECT_STREQ(env_value("QLN_SAFE_TEST"), "/data");
    }
    TempDir dir;
    const std::string sub = dir.file("sub");
    EXPECT_EQ(make_dir(sub.c_str()), 1);
    ASSERT_EQ(chmod(sub.c_str(), 0700), 0);
    EXPECT_EQ(make_dir(sub.c_str()), 1); // existing: kept as it is
    struct stat st;
    ASSERT_EQ(stat(sub.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(write_file(dir.file("plain"), "x"));
    EXPECT_EQ(make_dir(dir.file("plain").c_str()), 0);
    EXPECT_EQ(make_dir(""), 0);
}

} // namespace
