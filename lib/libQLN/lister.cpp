/*
 * Collects the directory entries that match a pattern into a caller's fixed-width table. It works
 * either from a listing file written by listing_through_file or from names read earlier, which are
 * filtered here and fed through an in-memory stream. Both paths end in read_listing_words, so they
 * share its stopping rules and console lines. Each listing entry point first checks dir, select
 * and the listing path with listing_values_inert, and returns -1 on refusal before printing the
 * command line.
 */
#include "lister.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "dir_listing.h"
#include "fatal.h"
#include "path_names.h"
#include "safe_files.h"
#include "text_fields.h"

namespace {

const char listing_file_name[] = "wkx_lst_dir.txt";

// Next white-space-delimited word of f into word, whatever its length.
// Returns false at the end of the file.
bool read_word(FILE *f, std::string &word)
{
    // Leading white space, line ends included, is skipped, and a word ends at the next white space
    // or end of file, so the CR of a CRLF line is never part of it.
    word.clear();
    int c;
    while ((c = fgetc(f)) != EOF && isspace(c))
        ;
    while (c != EOF && !isspace(c)) {
        word.push_back(static_cast<char>(c));
        c = fgetc(f);
    }
    return !word.empty();
}

} // namespace

namespace {

// The words of a listing, from f, into names (see read_listing_names).
int read_listing_words(FILE *f, int max, char names[][QLN_PATH])
{
    int count = 0;
    std::string word;
    // Reading stops at max rows, at end of input, or at the first word shorter than 2 characters;
    // max 0 writes no row.
    while (count < max && read_word(f, word) && word.size() >= 2) {
        // get_name gives the offset of the name inside the word, so any path prefix is dropped
        // before the length test.
        const char *name = word.c_str() + get_name(word.c_str());
        // A name needing QLN_PATH or more bytes with its terminator is skipped and not counted, so
        // strcpy below always fits its row.
        if (strlen(name) >= QLN_PATH) {
            printf(" name longer than %d characters, skipped: %s\n", QLN_PATH - 1,
                   printable_text(name).c_str());
            continue;
        }
        strcpy(names[count], name);
        if (++count >= max)
            break;
        printf("%s \n", printable_text(word.data(), word.size()).c_str());
    }
    return count;
}

void print_command(const char *dir, const char *select, const std::string &listing)
{
    // An empty dir is shown as "."; this line is only printed.
    const std::string listed =
        join_path(std::string(dir[0] != '\0' ? dir : "."), listing_pattern(select));
    printf("**cmd:  ls -1 -d %s > %s \n", printable_text(listed.c_str()).c_str(),
           printable_text(listing.c_str()).c_str());
}

// The longest run of plain characters in a name pattern, up to its first
// bracket expression or escape: every name the pattern matches holds it.
std::string longest_literal(const char *pattern)
{
    // Example: "*e.sa*" gives the runs "" and "e.sa" and returns "e.sa". "[ab].sac" stops at the
    // bracket and returns "", which std::string::find matches in every name.
    std::string best, run;
    for (const char *p = pattern;; p++) {
        const bool plain = *p != '\0' && *p != '*' && *p != '?' && *p != '[' && *p != '\\';
        if (plain) {
            run.push_back(*p);
            continue;
        }
        if (run.size() > best.size())
            best = run;
        run.clear();
        // Stopping at a bracket or escape keeps their contents from being read as plain text,
        // which could give a run that matching names lack.
        if (*p == '\0' || *p == '[' || *p == '\\')
            return best;
    }
}

} // namespace

std::string lister_listing_path()
{
    const char *tmp = env_value("TMP");
    // With no value from env_value, the bare name puts the file in the working directory.
    return tmp != nullptr ? join_path(std::string(tmp), listing_file_name)
                          : std::string(listing_file_name);
}

int list_dir_left_out(int listed, int max, const char *dir, const char *select)
{
    return listing_left_out(listed, max, dir, select, lister_listing_path().c_str());
}

int read_listing_names(const char *listing_path, int max, char names[][QLN_PATH])
{
    FILE *f = open_input(listing_path);
    if (f == nullptr)
        return -1;
    const int count = read_listing_words(f, max, names);
    fclose(f);
    return count;
}

int listing_allowed(const char *dir, const char *select)
{
    return listing_values_inert(dir, select, lister_listing_path().c_str()) ? 1 : 0;
}

int list_dir_unix3(int max, const char *dir, const char *select, char names[][QLN_PATH])
{
    const std::string listing = lister_listing_path();
    if (!listing_values_inert(dir, select, listing.c_str()))
        return -1;
    print_command(dir, select, listing);
    const int count = listing_through_file(listing.c_str(), dir, select, LISTING_NAMES,
                                           [&](FILE *f) { return read_listing_words(f, max, names); });
    // The failure was already reported, so the give-up adds no text of its own.
    if (count == kListingReported)
        qln_fatal("%s", "");
    if (count < 0) {
        // errno is saved first because printable_text and the message formatting can change it.
        const int error = errno;
        qln_fatal(" pb to open temporary_file: %s: %s\n", printable_text(listing.c_str()).c_str(),
                  strerror(error));
    }
    printf(" number of files: %d for %s\n", count, printable_text(select).c_str());
    return count;
}

int list_dir_entries(int max, const char *dir, const std::vector<std::string> &entries,
                     const char *select, char names[][QLN_PATH])
{
    const std::string listing = lister_listing_path();
    if (!listing_values_inert(dir, select, listing.c_str()))
        return -1;
    print_command(dir, select, listing);
    // The literal test first: a search among thousands of entries then
    // costs little more than a scan of their names.
    const std::string literal = longest_literal(listing_pattern(select));
    std::string text;
    // The conditions short-circuit, so listable_entry, which can print a message per entry, runs
    // only on names that pass the pattern.
    for (const std::string &e : entries)
        if (e.find(literal) != std::string::npos && listing_match(select, e.c_str())
            && !own_listing_entry(dir, e.c_str(), listing.c_str()) && listable_entry(dir, e.c_str()))
            text += e + "\n";
    int count = 0;
    // With no match, no stream is opened and the count stays 0.
    if (!text.empty()) {
        FILE *f = fmemopen(&text[0], text.size(), "r");
        if (f == nullptr)
            qln_fatal(" pb to read the listing of %s in memory\n", dir);
        // Using the same reader as for the listing file keeps the stop rules, the skipping of long
        // names and the echoed lines identical.
        count = read_listing_words(f, max, names);
        fclose(f);
    }
    printf(" number of files: %d for %s\n", count, printable_text(select).c_str());
    return count;
}
