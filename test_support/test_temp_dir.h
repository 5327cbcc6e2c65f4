// Tests only: a fresh temporary directory, removed with its contents, and
// small file helpers.
#ifndef QLN_TEST_TEMP_DIR_H
#define QLN_TEST_TEMP_DIR_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/qln_test_XXXXXX";
        if (mkdtemp(tmpl) != nullptr)
            path_ = tmpl;
    }
    ~TempDir()
    {
        if (!path_.empty())
            nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    static int remove_entry(const char *p, const struct stat *, int, struct FTW *)
    {
        return remove(p);
    }
    std::string path_;
};

inline bool write_file(const std::string &path, const std::string &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

inline std::string read_file(const std::string &path)
{
    std::string bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    int c;
    while ((c = fgetc(f)) != EOF)
        bytes.push_back(static_cast<char>(c));
    fclose(f);
    return bytes;
}

// The names in dir, sorted, "." and ".." left out.
inline std::vector<std::string> directory_entries(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every entry of dir with its size and a 64-bit FNV-1a hash of what it
// holds: what a run must leave as it was.
inline std::map<std::string, std::string> files_in(const std::string &dir)
{
    std::map<std::string, std::string> m;
    for (const std::string &n : directory_entries(dir)) {
        const std::string bytes = read_file(dir + "/" + n);
        uint64_t h = 14695981039346656037ull;
        for (unsigned char c : bytes)
            h = (h ^ c) * 1099511628211ull;
        m[n] = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(h);
    }
    return m;
}

// Names of the entries of dir starting with prefix, sorted.
inline std::vector<std::string> entries_starting(const std::string &dir, const std::string &prefix)
{
    std::vector<std::string> found;
    for (const std::string &n : directory_entries(dir))
        if (n.compare(0, prefix.size(), prefix) == 0)
            found.push_back(n);
    return found;
}

inline bool file_exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Sets or (value null) unsets an environment variable for the life of the
// object, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        const char *old = getenv(name);
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

// A name in /tmp a program writes by design (the SAC header dump
// /tmp/flog.txt): a file of this user's that the test's runs made or
// rewrote there is removed at the end; one left untouched stays.
class FixedTmpName {
public:
    explicit FixedTmpName(std::string path) : path_(std::move(path)) { before_ = now(); }
    ~FixedTmpName()
    {
        const stamp after = now();
        if (after.regular && (!before_.regular || after.ino != before_.ino
                              || after.sec != before_.sec || after.nsec != before_.nsec))
            unlink(path_.c_str());
    }
    FixedTmpName(const FixedTmpName &) = delete;
    FixedTmpName &operator=(const FixedTmpName &) = delete;

private:
    struct stamp {
        bool regular = false;
        ino_t ino = 0;
        time_t sec = 0;
        long nsec = 0;
    };
    stamp now() const
    {
        struct stat st;
        stamp s;
        if (lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            s = {true, st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
        return s;
    }
    std::string path_;
    stamp before_;
};

#endif
