#include "CAzim.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "fatal.h"
#include "safe_files.h"
#include "station_geodesy.h"
#include "text_fields.h"

namespace {

const char config_file[] = "zandor.ini";

// Stores value into field when key is name; exits when it does not fit.
void store_key(const char *key, const char *name, const char *value, char *field)
{
    if (strcmp(key, name) != 0)
        return;
    if (!copy_text(field, QLN_PATH, value))
        qln_fatal(" value of %s longer than %d characters in %s\n", key, QLN_PATH - 1,
                  config_file);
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
        printf("pb to open %s \n", path);
        return false;
    }
    if (!coords_.find(name, lat, lon)) {
        printf("Erreur station %s non existante\n", name);
        return false;
    }
    return true;
}

int CAzim::get_config(configiinit *cfg)
{
    printf(" %d ", 200);
    FILE *f = open_input(config_file, "r");
    if (f == nullptr)
        qln_fatal("xpb to open %s\n", config_file);
    std::string line;
    while (read_text_line(f, line)) {
        if (line[0] == ';' || line[0] == '#')
            continue;
        printf("%s\n", line.c_str());
        // Key and value with a byte to spare, so that a longer value is
        // seen as such and never stored cut.
        char key[64 + 1], value[QLN_PATH + 1];
        const char *p = line.c_str();
        if (!scan_word(&p, key, sizeof key) || !scan_word(&p, value, sizeof value))
            continue;
        store_key(key, "STATION_COORD", value, cfg->station_coord);
        store_key(key, "STATION_LIST", value, cfg->station_list);
        store_key(key, "LOG_FILE", value, cfg->log_file);
    }
    fclose(f);
    printf("%s \n", cfg->station_coord);
    printf("%s \n", cfg->station_list);
    printf("%s \n", cfg->log_file);
    return 1;
}
