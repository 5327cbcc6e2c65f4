#include "lister.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dir_listing.h"
#include "path_names.h"

namespace {

const char listing_file_name[] = "wkx_lst_dir.txt";

// Next white-space-delimited word of f into word, whatever its length.
// Returns false at the end of the file.
bool read_word(FILE *f, std::string &word)
{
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
int read_listing_words(FILE *f, int max, char names[][LISTER_ROW])
{
    int count = 0;
    std::string word;
    while (count < max && read_word(f, word) && word.size() >= 2) {
        const char *name = word.c_str() + get_name(word.c_str());
        if (strlen(name) >= LISTER_ROW) {
            printf(" name longer than %d characters, skipped: %s\n", LISTER_ROW - 1, name);
            continue;
        }
        strcpy(names[count], name);
        if (++count >= max)
            break;
        printf("%s \n", word.c_str());
    }
    return count;
}

// The listing file's path: "$TMP/wkx_lst_dir.txt", or the name alone
// without TMP.
std::string listing_path()
{
    const char *tmp = getenv("TMP");
    return (tmp != nullptr) ? join_path(std::string(tmp), listing_file_name) : listing_file_name;
}

// False, after a message, when dir, select or the listing path holds a
// character a command interpreter would act on.
bool inert_values(const char *dir, const char *select, const std::string &listing)
{
    const char *values[] = {dir, select, listing.c_str()};
    for (const char *value : values) {
        if (!interpreter_inert(value)) {
            printf(" listing refused: \"%s\" holds a character a command interpreter would act on\n",
                   value);
            return false;
        }
    }
    return true;
}

void print_command(const char *dir, const char *select, const std::string &listing)
{
    printf("**cmd:  ls -1 -d %s > %s \n",
           join_path(std::string(dir[0] != '\0' ? dir : "."), listing_pattern(select)).c_str(),
           listing.c_str());
}

// The longest run of plain characters in a name pattern, up to its first
// bracket expression or escape: every name the pattern matches holds it.
std::string longest_literal(const char *pattern)
{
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
        if (*p == '\0' || *p == '[' || *p == '\\')
            return best;
    }
}

} // namespace

int read_listing_names(const char *listing_path, int max, char names[][LISTER_ROW])
{
    FILE *f = fopen(listing_path, "r");
    if (f == nullptr)
        return -1;
    const int count = read_listing_words(f, max, names);
    fclose(f);
    return count;
}

int list_dir_unix3_ed(int max, const char *dir, const char *select, char names[][LISTER_ROW],
                      lister_edition edition)
{
    const char *tmp = getenv("TMP");
    if (edition == LISTER_TYVOLD)
        printf("in list_dir_unix3: MAX_PATH:%d select: %s  %s getenv: %s \n", LISTER_ROW, dir,
               select, tmp != nullptr ? tmp : "(unset)");
    const std::string listing = listing_path();
    if (!inert_values(dir, select, listing))
        return 0;
    print_command(dir, select, listing);
    int count = -1;
    if (write_dir_listing(dir, select, listing.c_str(), LISTING_NAMES) >= 0)
        count = read_listing_names(listing.c_str(), max, names);
    if (count < 0) {
        printf(" pb to open temporary_file: %s\n", listing.c_str());
        exit(-1);
    }
    printf(" number of files: %d for %s\n", count, select);
    return count;
}

int list_dir_entries(int max, const char *dir, const std::vector<std::string> &entries,
                     const char *select, char names[][LISTER_ROW])
{
    const std::string listing = listing_path();
    if (!inert_values(dir, select, listing))
        return 0;
    print_command(dir, select, listing);
    // The literal test first: a search among thousands of entries then
    // costs little more than a scan of their names.
    const std::string literal = longest_literal(listing_pattern(select));
    std::string text;
    for (const std::string &e : entries)
        if (e.find(literal) != std::string::npos && listing_match(select, e.c_str()))
            text += e + "\n";
    int count = 0;
    if (!text.empty()) {
        FILE *f = fmemopen(&text[0], text.size(), "r");
        if (f == nullptr) {
            printf(" pb to read the listing of %s in memory\n", dir);
            exit(-1);
        }
        count = read_listing_words(f, max, names);
        fclose(f);
    }
    printf(" number of files: %d for %s\n", count, select);
    return count;
}

int list_dir_unix3(int max, const char *dir, const char *select, char names[][LISTER_ROW])
{
    return list_dir_unix3_ed(max, dir, select, names, LISTER_LIBRARY);
}
