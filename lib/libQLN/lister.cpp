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

int read_listing_names(const char *listing_path, int max, char names[][LISTER_ROW])
{
    FILE *f = fopen(listing_path, "r");
    if (f == nullptr)
        return -1;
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
    const std::string listing =
        (tmp != nullptr) ? join_path(std::string(tmp), listing_file_name) : listing_file_name;

    const char *values[] = {dir, select, listing.c_str()};
    for (const char *value : values) {
        if (!interpreter_inert(value)) {
            printf(" listing refused: \"%s\" holds a character a command interpreter would act on\n",
                   value);
            return 0;
        }
    }

    printf("**cmd:  ls -1 -d %s > %s \n",
           join_path(std::string(dir[0] != '\0' ? dir : "."), listing_pattern(select)).c_str(),
           listing.c_str());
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

int list_dir_unix3(int max, const char *dir, const char *select, char names[][LISTER_ROW])
{
    return list_dir_unix3_ed(max, dir, select, names, LISTER_LIBRARY);
}
