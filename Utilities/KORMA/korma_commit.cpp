#include "korma_commit.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "path_names.h"
#include "safe_files.h"
#include "stop_cleanup.h"

const char kPlanName[] = "commit.plan";
const char kGoName[] = "commit.go";
const char kUndoName[] = "commit.undo";
const char kKeptPrefix[] = "earlier.";
const bool kSyncCommit = true;

namespace {

const char kPlanMagic[] = "KORMA commit 1";
const char kNewName[] = "commit.new";

// The directory a staging directory lies in.
std::string parent_of(const std::string &stage)
{
    const size_t slash = stage.rfind('/');
    return slash == 0 ? std::string("/") : stage.substr(0, slash);
}

// The plan as a sequence of words, each ended by a NUL byte: no path, however
// odd its bytes, can be misread.
std::string plan_text(const commit_plan &plan)
{
    std::string t;
    const auto word = [&t](const std::string &w) {
        t += w;
        t.push_back('\0');
    };
    const auto number = [&word](unsigned long long n) { word(std::to_string(n)); };
    word(kPlanMagic);
    number(plan.stages.size());
    for (const std::string &s : plan.stages)
        word(s);
    number(plan.entries.size());
    for (const commit_entry &e : plan.entries) {
        number(static_cast<unsigned long long>(e.stage));
        word(std::string(1, e.action));
        word(e.name);
        for (const file_id &id : {e.staged, e.earlier_id, e.kept}) {
            number(id.dev);
            number(id.ino);
        }
        number(e.earlier ? 1 : 0);
    }
    word("end");
    return t;
}

// Reads the words of a plan text in turn.
struct plan_reader {
    const std::string &text;
    size_t at = 0;
    bool ok = true;

    std::string word()
    {
        const size_t end = text.find('\0', at);
        if (!ok || end == std::string::npos) {
            ok = false;
            return std::string();
        }
        std::string w = text.substr(at, end - at);
        at = end + 1;
        return w;
    }
    unsigned long long number()
    {
        const std::string w = word();
        char *end = nullptr;
        errno = 0;
        const unsigned long long n = strtoull(w.c_str(), &end, 10);
        if (w.empty() || w[0] < '0' || w[0] > '9' || *end != '\0' || errno != 0)
            ok = false;
        return n;
    }
};

// The staging directory of e is gone: every step of the plan in it was made
// before it was removed.
bool stage_gone(const commit_plan &plan, const commit_entry &e)
{
    struct stat st;
    return lstat(plan.stages[e.stage].c_str(), &st) != 0 && errno == ENOENT;
}

// Keeps the first failure: its path and reason.
void note_failure(std::string *failed, int *first_errno, const std::string &path)
{
    if (failed->empty()) {
        *failed = path;
        *first_errno = errno;
    }
}

} // namespace

std::string commit_plan::final_path(const commit_entry &e) const
{
    return join_path(parent_of(stages[e.stage]), e.name);
}

std::string commit_plan::staged_path(const commit_entry &e) const
{
    return join_path(stages[e.stage], e.name);
}

std::string commit_plan::kept_path(const commit_entry &e) const
{
    return join_path(stages[e.stage], kKeptPrefix + e.name);
}

std::vector<std::string> commit_plan::final_dirs() const
{
    std::vector<std::string> dirs;
    for (const std::string &s : stages)
        dirs.push_back(parent_of(s));
    return dirs;
}

bool identify(const std::string &path, file_id *id)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return false;
    id->dev = static_cast<unsigned long long>(st.st_dev);
    id->ino = static_cast<unsigned long long>(st.st_ino);
    return true;
}

bool sync_path(const std::string &path)
{
    if (!kSyncCommit)
        return true;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    const int e = errno;
    close(fd);
    errno = e;
    return ok;
}

bool write_plan(const commit_plan &plan, const std::string &stage)
{
    const std::string text = plan_text(plan);
    const std::string tmp = join_path(stage, kNewName), done = join_path(stage, kPlanName);
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = write_full(fd, text.data(), text.size()) == text.size();
    ok = ok && (!kSyncCommit || fsync(fd) == 0);
    int e = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && rename(tmp.c_str(), done.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        unlink(tmp.c_str());
        errno = e;
        return false;
    }
    return sync_path(stage);
}

bool read_plan(const std::string &path, commit_plan *plan)
{
    struct stat st;
    const int fd = open_input_fd(path.c_str(), &st);
    if (fd < 0)
        return false;
    // A plan names a few dozen files: anything much larger is no plan.
    std::string text(st.st_size > 0 && st.st_size < (1 << 20) ? st.st_size : 0, '\0');
    const bool whole = !text.empty() && read_full(fd, &text[0], text.size()) == text.size();
    close(fd);
    if (!whole)
        return false;
    plan_reader r{text};
    commit_plan p;
    if (r.word() != kPlanMagic)
        return false;
    const unsigned long long stages = r.number();
    for (unsigned long long i = 0; r.ok && i < stages && i < 16; i++) {
        p.stages.push_back(r.word());
        if (p.stages.back().empty() || p.stages.back()[0] != '/')
            r.ok = false;
    }
    const unsigned long long entries = r.number();
    for (unsigned long long i = 0; r.ok && i < entries && i < 256; i++) {
        commit_entry e;
        const unsigned long long s = r.number();
        e.stage = static_cast<int>(s);
        const std::string action = r.word();
        e.action = action.size() == 1 ? action[0] : '?';
        e.name = r.word();
        for (file_id *id : {&e.staged, &e.earlier_id, &e.kept}) {
            id->dev = r.number();
            id->ino = r.number();
        }
        e.earlier = r.number() == 1;
        if (s >= p.stages.size() || (e.action != 'R' && e.action != 'D') || e.name.empty()
            || e.name.find('/') != std::string::npos || (e.action == 'D' && !e.earlier))
            r.ok = false;
        p.entries.push_back(e);
    }
    if (!r.ok || p.stages.size() != stages || p.stages.empty() || p.entries.size() != entries
        || r.word() != "end" || r.at != text.size())
        return false;
    *plan = p;
    return true;
}

commit_state commit_decision(const commit_plan &plan)
{
    struct stat st;
    const std::string &point = plan.stages.back();
    if (lstat(join_path(point, kGoName).c_str(), &st) == 0)
        return commit_state::forward;
    if (lstat(join_path(point, kUndoName).c_str(), &st) == 0)
        return commit_state::undo;
    return commit_state::undecided;
}

bool decide_undo(const commit_plan &plan)
{
    const std::string &point = plan.stages.back();
    return rename(join_path(point, kGoName).c_str(), join_path(point, kUndoName).c_str()) == 0
           && sync_path(point);
}

bool roll_forward(const commit_plan &plan, std::string *failed)
{
    for (const commit_entry &e : plan.entries) {
        const std::string final = plan.final_path(e);
        file_id now;
        const bool final_there = identify(final, &now);
        if (e.action == 'D') {
            // Only the earlier file is removed, once.
            if (final_there && now == e.earlier_id && unlink(final.c_str()) != 0) {
                *failed = final;
                return false;
            }
            continue;
        }
        file_id staged;
        if (identify(plan.staged_path(e), &staged) && staged == e.staged) {
            if (rename(plan.staged_path(e).c_str(), final.c_str()) != 0) {
                *failed = final;
                return false;
            }
        } else if (!(final_there && now == e.staged) && !stage_gone(plan, e)) {
            // Neither staged nor in place: the staged file was taken away.
            *failed = final;
            errno = ENOENT;
            return false;
        }
    }
    for (const std::string &dir : plan.final_dirs())
        if (!sync_path(dir)) {
            *failed = dir;
            return false;
        }
    return true;
}

bool roll_back(const commit_plan &plan, std::string *failed)
{
    failed->clear();
    int first_errno = 0;
    for (const commit_entry &e : plan.entries) {
        const std::string final = plan.final_path(e), kept = plan.kept_path(e);
        file_id now, k;
        const bool final_there = identify(final, &now);
        const bool kept_there = e.earlier && identify(kept, &k) && k == e.kept;
        if (e.action == 'R' && final_there && now == e.staged) {
            // The staged file is in place: the earlier one goes back, or
            // none stood there.
            bool back;
            if (kept_there)
                back = rename(kept.c_str(), final.c_str()) == 0;
            else if (!e.earlier)
                back = unlink(final.c_str()) == 0;
            else {
                errno = ENOENT;
                back = false;
            }
            if (!back)
                note_failure(failed, &first_errno, final);
        } else if (e.action == 'D' && !final_there && kept_there
                   && rename(kept.c_str(), final.c_str()) != 0) {
            note_failure(failed, &first_errno, final);
        }
    }
    for (const std::string &dir : plan.final_dirs())
        if (!sync_path(dir))
            note_failure(failed, &first_errno, dir);
    errno = first_errno;
    return failed->empty();
}

void remove_staging(const commit_plan &plan)
{
    for (const std::string &s : plan.stages)
        if (&s != &plan.stages.back())
            remove_tree(s.c_str());
    remove_tree(plan.stages.back().c_str());
}
