// exit, fopen and fclose are wrapped at link time (-Wl,--wrap=...): while a
// parser runs under fuzz_call, exit() jumps back to fuzz_call instead of
// ending the process, and the streams the parser opened are closed there.
// Outside fuzz_call every call goes straight to the C library.
#include "fuzz_support.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
[[noreturn]] void __real_exit(int status);
FILE *__real_fopen(const char *path, const char *mode);
int __real_fclose(FILE *f);
}

namespace {

jmp_buf g_return;
bool g_active = false;
int g_status = 0;
std::set<FILE *> *g_open = nullptr;

} // namespace

extern "C" [[noreturn]] void __wrap_exit(int status)
{
    if (g_active) {
        g_active = false;
        g_status = status;
        longjmp(g_return, 1);
    }
    __real_exit(status);
}

extern "C" FILE *__wrap_fopen(const char *path, const char *mode)
{
    FILE *f = __real_fopen(path, mode);
    if (g_active && f != nullptr)
        g_open->insert(f);
    return f;
}

extern "C" int __wrap_fclose(FILE *f)
{
    if (g_open != nullptr)
        g_open->erase(f);
    return __real_fclose(f);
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

std::string fuzz_subdir(const std::string &rel)
{
    const std::string path = fuzz_dir() + "/" + rel;
    mkdir(path.c_str(), 0700);
    return path;
}

int fuzz_call(void (*fn)(void *), void *arg, int allowed_status)
{
    static std::set<FILE *> open_files;
    g_open = &open_files;
    fflush(stdout);
    if (setjmp(g_return) == 0) {
        g_active = true;
        fn(arg);
        g_active = false;
        open_files.clear();
        return kFuzzNoExit;
    }
    for (FILE *f : open_files)
        __real_fclose(f);
    open_files.clear();
    if (g_status != allowed_status) {
        fprintf(stderr, "exit with status %d, not a documented one\n", g_status);
        abort();
    }
    return g_status;
}

void fuzz_require(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "fuzz check failed: %s\n", what);
        abort();
    }
}
