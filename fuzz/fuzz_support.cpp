// While a parser runs under fuzz_call, a give-up (qln_fatal, through its
// hook) jumps back to fuzz_call instead of ending the process, and the
// streams and descriptors the parser opened are closed there: fopen,
// fdopen, fclose, open and close are wrapped at link time (-Wl,--wrap=...)
// to keep their lists. Outside fuzz_call they go straight to the C library.
// The jump skips the destructors of the parser's frames: what they would
// have released is still allocated. The allocator's hooks keep the blocks
// allocated during the call and not yet freed; after a give-up fuzz_call
// frees them (the exit would have released them), after a normal return a
// block still held is reported as a leak. They are freed with free()
// whatever allocated them, so the check of matching allocation and release
// calls is off in the fuzz targets (the sanitized unit tests keep it), and
// standard output gets a static buffer, so that no block the C library
// keeps is allocated under fuzz_call.
#include "fuzz_support.h"

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <sanitizer/allocator_interface.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "fatal.h"

extern "C" {
FILE *__real_fopen(const char *path, const char *mode);
FILE *__real_fdopen(int fd, const char *mode);
int __real_fclose(FILE *f);
int __real_open(const char *path, int flags, ...);
int __real_close(int fd);
}

namespace {

jmp_buf g_return;
bool g_active = false;
std::set<FILE *> *g_open = nullptr;
std::set<int> *g_open_fds = nullptr;

// Blocks allocated under fuzz_call and not freed since, in no order.
const int kTracked = 1 << 14;
const void *g_live[kTracked];
int g_nlive = 0;

void on_malloc(const volatile void *p, size_t)
{
    if (g_active && g_nlive < kTracked)
        g_live[g_nlive++] = const_cast<const void *>(p);
}

void on_free(const volatile void *p)
{
    if (!g_active)
        return;
    for (int i = g_nlive - 1; i >= 0; i--) {
        if (g_live[i] == const_cast<const void *>(p)) {
            g_live[i] = g_live[--g_nlive];
            return;
        }
    }
}

int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

// The working directory goes with the process (not after a crash, when
// what it holds may help).
void remove_fuzz_dir()
{
    nftw(fuzz_dir().c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// The give-up hook: back to fuzz_call while a parser runs under it.
void take_back()
{
    if (g_active) {
        g_active = false;
        longjmp(g_return, 1);
    }
}

FILE *tracked(FILE *f)
{
    if (g_active && f != nullptr)
        g_open->insert(f);
    return f;
}

int tracked_fd(int fd)
{
    if (g_active && fd >= 0)
        g_open_fds->insert(fd);
    return fd;
}

} // namespace

extern "C" const char *__asan_default_options()
{
    return "alloc_dealloc_mismatch=0";
}

extern "C" FILE *__wrap_fopen(const char *path, const char *mode)
{
    return tracked(__real_fopen(path, mode));
}

extern "C" FILE *__wrap_fdopen(int fd, const char *mode)
{
    return tracked(__real_fdopen(fd, mode));
}

extern "C" int __wrap_fclose(FILE *f)
{
    if (g_open != nullptr)
        g_open->erase(f);
    return __real_fclose(f);
}

extern "C" int __wrap_open(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    return tracked_fd(__real_open(path, flags, mode));
}

extern "C" int __wrap_close(int fd)
{
    if (g_open_fds != nullptr)
        g_open_fds->erase(fd);
    return __real_close(fd);
}

const std::string &fuzz_dir()
{
    static std::string dir;
    if (dir.empty()) {
        const char *base = getenv("TMPDIR");
        std::string tmpl = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp")
                           + "/qln_fuzz_XXXXXX";
        if (mkdtemp(&tmpl[0]) == nullptr) {
            perror("mkdtemp");
            abort();
        }
        dir = tmpl;
        atexit(remove_fuzz_dir);
        setenv("TMP", dir.c_str(), 1);
        setenv("QLN_TMP", dir.c_str(), 1);
    }
    return dir;
}

std::string fuzz_write(const std::string &rel, const uint8_t *data, size_t size)
{
    const std::string path = fuzz_dir() + "/" + rel;
    FILE *f = __real_fopen(path.c_str(), "wb");
    fuzz_require(f != nullptr, "cannot write the input file");
    fuzz_require(fwrite(data, 1, size, f) == size, "cannot write the input file");
    __real_fclose(f);
    return path;
}

std::vector<std::string> fuzz_clear_dir(const std::string &dir)
{
    const std::vector<std::string> names = directory_entries(dir);
    for (const std::string &name : names)
        remove((dir + "/" + name).c_str());
    return names;
}

std::string fuzz_subdir(const std::string &rel)
{
    const std::string path = fuzz_dir() + "/" + rel;
    mkdir(path.c_str(), 0700);
    return path;
}

int fuzz_call(void (*fn)(void *), void *arg)
{
    static std::set<FILE *> open_files;
    static std::set<int> open_fds;
    static bool hooked = false;
    if (!hooked) {
        static char out_buffer[BUFSIZ];
        setvbuf(stdout, out_buffer, _IOLBF, sizeof out_buffer);
        // A give-up after a key must not wait for one at a terminal.
        fuzz_require(freopen("/dev/null", "r", stdin) != nullptr, "cannot read /dev/null");
        hooked = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
        qln_set_fatal_hook(take_back);
    }
    g_open = &open_files;
    g_open_fds = &open_fds;
    g_nlive = 0;
    fflush(stdout);
    if (setjmp(g_return) == 0) {
        g_active = true;
        fn(arg);
        g_active = false;
        open_files.clear();
        open_fds.clear();
        return kFuzzNoExit;
    }
    // Streams first (their blocks leave the list as they are freed; their
    // descriptors leave the other list), then the descriptors opened
    // without a stream, then what the skipped destructors would have freed.
    g_active = true;
    for (FILE *f : open_files) {
        open_fds.erase(fileno(f));
        __real_fclose(f);
    }
    open_files.clear();
    for (int fd : open_fds)
        __real_close(fd);
    open_fds.clear();
    g_active = false;
    for (int i = 0; i < g_nlive; i++)
        free(const_cast<void *>(g_live[i]));
    g_nlive = 0;
    return kFuzzGaveUp;
}

void fuzz_require(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "fuzz check failed: %s\n", what);
        abort();
    }
}
