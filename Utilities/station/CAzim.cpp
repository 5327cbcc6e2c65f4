#include "CAzim.h"

#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "fatal.h"
#include "safe_files.h"
#include "station_geodesy.h"
#include "text_fields.h"

namespace {

const char config_file[] = "zandor.ini";

// The field of cfg that key fills; null for a key zandor does not read.
char *config_field(configiinit *cfg, const char *key)
{
    if (strcmp(key, "STATION_COORD") == 0)
        return cfg->station_coord;
    if (strcmp(key, "STATION_LIST") == 0)
        return cfg->station_list;
    if (strcmp(key, "LOG_FILE") == 0)
        return cfg->log_file;
    return nullptr;
}

} // namespace

CAzim::CAzim() : pi(station::pi), km_per_deg(station::pi * 6371.5 / 180.0)
{
}

double CAzim::yelt(double *dist, double lat1, double lon1, double lat2, double lon2)
{
    return station::yelt(dist, lat1, lon1, lat2, lon2);
}

bool CAzim::ident_sta(const char *path, const char *name, double *lat, double *lon)
{
    if (!coords_.load(path)) {
        const int error = errno;
        printf("pb to open %s (%s)\n", printable_text(path).c_str(), open_failure(error));
        return false;
    }
    if (!coords_.find(name, lat, lon)) {
        printf("Erreur station %s non existante\n", printable_text(name).c_str());
        return false;
    }
    return true;
}

int CAzim::get_config(configiinit *cfg)
{
    printf(" %d ", 200);
    FILE *f = open_input(config_file, "r");
    if (f == nullptr) {
        const int error = errno;
        qln_fatal("xpb to open %s: %s\n", printable_text(config_file).c_str(), open_failure(error));
    }
    skip_byte_order_mark(f);
    std::string line;
    while (read_text_line(f, line)) {
        if (line[0] == ';' || line[0] == '#')
            continue;
        printf("%s\n", printable_text(line.c_str(), line.size()).c_str());
        // Key and value with a byte to spare, so that a longer value is
        // seen as such and never stored cut.
        char key[64 + 1], value[QLN_PATH + 1];
        const char *p = line.c_str();
        if (!scan_word(&p, key, sizeof key))
            continue;
        char *field = config_field(cfg, key);
        if (field == nullptr)
            continue;
        // The three values are paths, one word each: a missing value, or
        // text after it (a path with a blank, read cut at the blank), would
        // send the run to another file than the one meant.
        if (!scan_word(&p, value, sizeof value))
            qln_fatal(" pb in %s: %s has no value\n", config_file, key);
        if (!copy_text(field, QLN_PATH, value))
            qln_fatal(" value of %s longer than %d characters in %s\n", key, QLN_PATH - 1,
                      config_file);
        while (isspace(static_cast<unsigned char>(*p)))
            p++;
        if (*p != '\0')
            qln_fatal(" pb in %s: %s has text after its value %s: %s\n", config_file, key,
                      printable_text(value).c_str(), printable_text(p).c_str());
    }
    fclose(f);
    printf("%s \n", printable_text(cfg->station_coord).c_str());
    printf("%s \n", printable_text(cfg->station_list).c_str());
    printf("%s \n", printable_text(cfg->log_file).c_str());
    return 1;
}
