/*
 * Carries out the journalled commit. The plan is serialised as NUL-ended words and written
 * atomically into each staging directory; reading it back rejects anything but a whole, bounded,
 * well-formed plan. The commit's state is the name of the plan file at the commit point (the last
 * staging directory): commit.go means forward, commit.undo means undo. roll_forward and roll_back
 * compare device and inode identities with those recorded in the plan, so they find which steps
 * are made and can be rerun from any interruption. Every step goes through directory descriptors
 * with the *at calls. A run writes the plans, calls decide_forward, then either roll_forward or
 * decide_undo with roll_back, and finally remove_staging.
 */
#include "korma_commit.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "safe_files.h"
#include "stop_cleanup.h"

const char kPlanName[] = "commit.plan";
const char kGoName[] = "commit.go";
const char kUndoName[] = "commit.undo";
const char kKeptPrefix[] = "earlier.";

namespace {

// The first word of every plan; read_plan rejects a text that does not start with it.
const char kPlanMagic[] = "KORMA commit 2";
const char kNewName[] = "commit.new";
// A plan names a few staging directories and a few dozen files.
const unsigned long long kMaxStages = 16, kMaxEntries = 256;

char action_letter(commit_action a)
{
    // Any action other than replace is written as 'D'.
    return a == commit_action::replace ? 'R' : 'D';
}

// The plan as a sequence of words, each ended by a NUL byte: no name,
// however odd its bytes, can be misread.
std::string plan_text(const commit_plan &plan)
{
    // Word order: magic, stage count, then per stage its role, name, id and home; entry count,
    // then per entry its stage, action, name, the staged, earlier and kept ids, and the earlier
    // flag; last "end". Each id is two numbers, dev then ino. read_plan reads back in exactly this
    // order.
    std::string t;
    const auto word = [&t](const std::string &w) {
        t += w;
        t.push_back('\0');
    };
    const auto number = [&word](unsigned long long n) { word(std::to_string(n)); };
    const auto id = [&number](const file_id &i) {
        number(i.dev);
        number(i.ino);
    };
    word(kPlanMagic);
    number(plan.stages.size());
    for (const commit_stage &s : plan.stages) {
        number(static_cast<unsigned long long>(s.role));
        word(s.name);
        id(s.id);
        id(s.home);
    }
    number(plan.entries.size());
    for (const commit_entry &e : plan.entries) {
        number(static_cast<unsigned long long>(e.stage));
        word(std::string(1, action_letter(e.action)));
        word(e.name);
        for (const file_id &i : {e.staged, e.earlier_id, e.kept})
            id(i);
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
        // Once a read has failed, every later word comes back empty. A text cut before a word's
        // NUL also fails here.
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
        // The first-character test rejects a sign or leading blank, which strtoull would otherwise
        // accept ("-1" would wrap). Trailing bytes and ERANGE overflow fail as well.
        if (w.empty() || w[0] < '0' || w[0] > '9' || *end != '\0' || errno != 0)
            ok = false;
        return n;
    }
    file_id id()
    {
        file_id i;
        i.dev = number();
        i.ino = number();
        return i;
    }
};

// A name the plan may hold: one entry of a directory, nothing more.
bool plain_name(const std::string &name)
{
    // Names with '/' or equal to "." or ".." are refused, so no entry can reach outside its
    // directory.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool sync_fd(int fd)
{
    return fsync(fd) == 0;
}

// Renames from (in the directory from_dir) to to (in to_dir), never over a
// file when replace is false.
bool rename_at(int from_dir, const std::string &from, int to_dir, const std::string &to,
               bool replace)
{
    // RENAME_NOREPLACE makes the rename fail with EEXIST when the target exists.
    return renameat2(from_dir, from.c_str(), to_dir, to.c_str(), replace ? 0 : RENAME_NOREPLACE)
           == 0;
}

// Keeps the first failure.
void note_failure(commit_failure *failed, int stage, const std::string &name)
{
    // A later failure never overwrites the first. A zero errno becomes EIO, so error != 0 always
    // marks a failure, and callers test exactly that.
    if (failed->error == 0) {
        failed->stage = stage;
        failed->name = name;
        failed->error = errno != 0 ? errno : EIO;
    }
}

bool renamed_point(const commit_dirs &dirs, const char *from, const char *to)
{
    // The rename and the sync of the point together make the decision durable.
    const int point = dirs.stage.back();
    return renameat(point, from, point, to) == 0 && sync_fd(point);
}

// Syncs the final directories; false at the first that fails.
bool sync_homes(const commit_plan &plan, const commit_dirs &dirs, commit_failure *failed)
{
    for (size_t s = 0; s < plan.stages.size(); s++)
        if (!sync_fd(dirs.home[s])) {
            note_failure(failed, static_cast<int>(s), std::string());
            return false;
        }
    return true;
}

} // namespace

file_id id_of(const struct stat &st)
{
    file_id id;
    id.dev = static_cast<unsigned long long>(st.st_dev);
    id.ino = static_cast<unsigned long long>(st.st_ino);
    return id;
}

bool identify_at(int dirfd, const std::string &name, file_id *id)
{
    struct stat st;
    // AT_SYMLINK_NOFOLLOW identifies a link itself, not its target. A negative descriptor, meaning
    // a staging directory that is gone, reads as "nothing there".
    if (dirfd < 0 || fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    *id = id_of(st);
    return true;
}

bool write_plan(const commit_plan &plan, int stage)
{
    const std::string text = plan_text(plan);
    // O_EXCL makes the write fail if a commit.new is already present.
    const int fd = openat(stage, kNewName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return false;
    bool ok = write_full(fd, text.data(), text.size()) == text.size() && sync_fd(fd);
    // errno is saved here because close could change it before it is reported.
    int e = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && renameat(stage, kNewName, stage, kPlanName) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        // The partial commit.new is removed, and errno is restored to the first failure's.
        unlinkat(stage, kNewName, 0);
        errno = e;
        return false;
    }
    // Syncing the directory makes the rename to commit.plan durable.
    return sync_fd(stage);
}

bool read_plan(int fd, commit_plan *plan)
{
    struct stat st;
    // A plan must be a regular file larger than 0 and smaller than 1 MiB.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size >= (1 << 20))
        return false;
    std::string text(static_cast<size_t>(st.st_size), '\0');
    if (read_full(fd, &text[0], text.size()) != text.size())
        return false;
    plan_reader r{text};
    commit_plan p;
    if (r.word() != kPlanMagic)
        return false;
    const unsigned long long stages = r.number();
    // At most kMaxStages stages are read. A larger count then fails the size comparison below.
    for (unsigned long long i = 0; r.ok && i < stages && i < kMaxStages; i++) {
        commit_stage s;
        // Only the low three bits are kept; the role must then be 1, 2 or 3.
        s.role = static_cast<int>(r.number() & 7);
        s.name = r.word();
        s.id = r.id();
        s.home = r.id();
        if (s.role == 0 || s.role > (kEventDir | kLogDir) || !plain_name(s.name))
            r.ok = false;
        p.stages.push_back(s);
    }
    const unsigned long long entries = r.number();
    for (unsigned long long i = 0; r.ok && i < entries && i < kMaxEntries; i++) {
        commit_entry e;
        const unsigned long long s = r.number();
        // The index is clamped so it fits an int, but it is still rejected unless it names a stage
        // already read.
        e.stage = static_cast<int>(s < kMaxStages ? s : kMaxStages);
        const std::string action = r.word();
        e.action = action == "D" ? commit_action::remove : commit_action::replace;
        e.name = r.word();
        e.staged = r.id();
        e.earlier_id = r.id();
        e.kept = r.id();
        e.earlier = r.number() == 1;
        // A remove entry without an earlier file is rejected.
        if (s >= p.stages.size() || (action != "R" && action != "D") || !plain_name(e.name)
            || (e.action == commit_action::remove && !e.earlier))
            r.ok = false;
        p.entries.push_back(e);
    }
    // Counts must match what was read, at least one stage must exist, and "end" must be the last
    // byte. One appended "x" therefore leaves at short of the size and fails.
    if (!r.ok || p.stages.size() != stages || p.stages.empty() || p.entries.size() != entries
        || r.word() != "end" || r.at != text.size())
        return false;
    *plan = p;
    return true;
}

commit_state commit_decision(const commit_dirs &dirs)
{
    file_id id;
    // commit.go is checked before commit.undo.
    if (identify_at(dirs.stage.back(), kGoName, &id))
        return commit_state::forward;
    if (identify_at(dirs.stage.back(), kUndoName, &id))
        return commit_state::undo;
    return commit_state::undecided;
}

bool decide_forward(const commit_dirs &dirs)
{
    return renamed_point(dirs, kPlanName, kGoName);
}

bool decide_undo(const commit_dirs &dirs)
{
    // Undo is recorded only from commit.go, so it needs a forward decision already taken.
    return renamed_point(dirs, kGoName, kUndoName);
}

bool roll_forward(const commit_plan &plan, const commit_dirs &dirs, commit_failure *failed,
                  std::vector<commit_failure> *newer)
{
    *failed = commit_failure();
    for (const commit_entry &e : plan.entries) {
        const int home = dirs.home[e.stage], stage = dirs.stage[e.stage];
        if (stage < 0)
            continue; // a staging directory goes only once all its steps are made
        file_id now, staged;
        const bool final_there = identify_at(home, e.name, &now);
        const bool staged_there = identify_at(stage, e.name, &staged) && staged == e.staged;
        // A step may act only on what the plan recorded: the earlier file's identity, or no file
        // at all where none stood.
        const bool is_earlier = e.earlier ? final_there && now == e.earlier_id : !final_there;
        if (e.action == commit_action::replace && final_there && now == e.staged)
            continue; // made
        if (e.action == commit_action::remove && !final_there)
            continue; // made
        if (!is_earlier) {
            // Another run put its file there since: it stands.
            if (newer != nullptr)
                newer->push_back({e.stage, e.name, 0});
            continue;
        }
        errno = 0;
        if (e.action == commit_action::remove) {
            // A name that is already gone counts as removed.
            if (unlinkat(home, e.name.c_str(), 0) != 0 && errno != ENOENT) {
                note_failure(failed, e.stage, e.name);
                return false;
            }
            continue;
        }
        if (!staged_there) {
            // Neither staged nor in place: the staged file was taken away.
            errno = ENOENT;
            note_failure(failed, e.stage, e.name);
            return false;
        }
        // With an earlier file the rename replaces it. With none, NOREPLACE keeps a file that
        // appeared since from being overwritten.
        if (!rename_at(stage, e.name, home, e.name, e.earlier)) {
            note_failure(failed, e.stage, e.name);
            return false;
        }
    }
    // The homes are synced only after every step has succeeded.
    return sync_homes(plan, dirs, failed);
}

bool roll_back(const commit_plan &plan, const commit_dirs &dirs, commit_failure *failed)
{
    *failed = commit_failure();
    for (const commit_entry &e : plan.entries) {
        const int home = dirs.home[e.stage], stage = dirs.stage[e.stage];
        const std::string kept_name = kKeptPrefix + e.name;
        file_id now, k;
        const bool final_there = identify_at(home, e.name, &now);
        // A kept copy counts only if it is still the file the plan recorded.
        const bool kept_there = e.earlier && identify_at(stage, kept_name, &k) && k == e.kept;
        errno = 0;
        // Only a made step is undone. A final name holding any other file, newer or earlier, is
        // left alone.
        if (e.action == commit_action::replace && final_there && now == e.staged) {
            // The staged file is in place: the earlier one goes back, or
            // none stood there.
            bool back;
            if (kept_there)
                back = rename_at(stage, kept_name, home, e.name, true);
            else if (!e.earlier)
                back = unlinkat(home, e.name.c_str(), 0) == 0;
            else {
                errno = ENOENT;
                back = false;
            }
            if (!back)
                note_failure(failed, e.stage, e.name);
        } else if (e.action == commit_action::remove && !final_there && kept_there
                   && !rename_at(stage, kept_name, home, e.name, false)) {
            note_failure(failed, e.stage, e.name);
        }
    }
    commit_failure sync;
    // A sync failure is reported only when no step failed before it.
    if (!sync_homes(plan, dirs, &sync) && failed->error == 0)
        *failed = sync;
    return failed->error == 0;
}

void remove_staging(const commit_plan &plan, const commit_dirs &dirs)
{
    // In their order: the commit point, the last, goes last.
    for (size_t i = 0; i < plan.stages.size(); i++)
        if (dirs.stage[i] >= 0)
            remove_tree_at(dirs.home[i], plan.stages[i].name.c_str(), dirs.stage[i]);
}
