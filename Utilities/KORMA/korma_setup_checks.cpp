#include "korma_setup_checks.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "dir_listing.h"
#include "korma_model.h"
#include "lister.h"
#include "path_names.h"
#include "safe_files.h"
#include "text_fields.h"
#include "CUtil.h"

namespace {

// Data directory of the format word of *cfg; null for an unknown word.
const char *format_dir(const mm_config *cfg)
{
    if (strcmp(cfg->format, "SAC_ASCII") == 0)
        return cfg->sac_ascii_dir;
    if (strcmp(cfg->format, "SAC_BIN") == 0)
        return cfg->sac_bin_dir;
    if (strcmp(cfg->format, "DURAX") == 0)
        return cfg->durax_dir;
    return nullptr;
}

// True when QLN_TMP names a directory the run can create its temporary
// channel file in; false after a message.
bool temp_dir_usable()
{
    const char *tmp = env_value("QLN_TMP");
    if (tmp == nullptr) {
        printf(" pb: QLN_TMP is unset or empty: it must name a directory for the temporary "
               "channel file\n");
        return false;
    }
    std::string why;
    if (!can_create_files_in(tmp, &why)) {
        printf(" pb: QLN_TMP=%s is not a directory this run can write in: %s\n",
               printable_text(tmp).c_str(), why.c_str());
        return false;
    }
    return true;
}

// True when the listing file can be made where TMP puts it (the working
// directory when TMP is unset or empty); false after a message.
bool listing_dir_usable()
{
    const char *tmp = env_value("TMP");
    std::string why;
    if (can_create_files_in(tmp != nullptr ? tmp : ".", &why))
        return true;
    if (tmp != nullptr)
        printf(" pb: TMP=%s is not a directory this run can write in: %s (the listing file goes "
               "there)\n",
               printable_text(tmp).c_str(), why.c_str());
    else
        printf(" pb: the working directory is not one this run can write in: %s (the listing "
               "file goes there when TMP is unset)\n",
               why.c_str());
    return false;
}

// True when the files a SAC_ASCII run reads for every station are there:
// the response directory, the Earth-model directory and its files (each
// read against its layout), the bad-station file; false after a message.
bool station_inputs_usable(const mm_config *cfg)
{
    if (!input_directory_usable("response directory", cfg->response_dir)
        || !input_directory_usable("Earth-model directory", cfg->earth_model_dir)
        || !earth_model_files_usable(cfg))
        return false;
    FILE *bad = open_input(cfg->station_bad);
    if (bad == nullptr) {
        printf("pb to open :%s: %s\n", printable_text(cfg->station_bad).c_str(),
               open_failure(errno));
        return false;
    }
    fclose(bad);
    return true;
}

} // namespace

bool can_create_files_in(const char *dir, std::string *why)
{
    FILE *f = create_unnamed_temp_file(dir, ".KORMA_try");
    if (f == nullptr) {
        *why = strerror(errno);
        return false;
    }
    fclose(f);
    return true;
}

int check_run_inputs(const mm_config *cfg)
{
    const char *dir = format_dir(cfg);
    if (dir == nullptr) {
        printf(" pb: unknown format %s: the format is SAC_ASCII, SAC_BIN or DURAX\n",
               cfg->format);
        return -1;
    }
    if (!input_directory_usable("data directory", dir))
        return -1;
    // A conversion asks for its selection later, at the console.
    const bool conversion = strcmp(cfg->format, "SAC_BIN") == 0;
    if (!listing_allowed(dir, conversion ? "*.*" : cfg->sSelect)) {
        printf(" listing of %s refused\n", dir);
        return -1;
    }
    if (!listing_dir_usable())
        return -1;
    if (conversion)
        return 1;
    if (strcmp(cfg->format, "SAC_ASCII") == 0
        && (!temp_dir_usable() || !station_inputs_usable(cfg)))
        return -1;
    if (count_listable(dir, cfg->sSelect, lister_listing_path().c_str()) == 0) {
        printf(" no files %s in %s \n", printable_text(cfg->sSelect).c_str(),
               printable_text(dir).c_str());
        return 0;
    }
    return 1;
}
