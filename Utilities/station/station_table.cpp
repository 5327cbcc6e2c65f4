#include "station_table.h"

#include <cstdio>
#include <cstring>

#include "coordinates.h"
#include "safe_files.h"
#include "text_fields.h"
#include "zandor_records.h"

namespace {

// The part of a name that the look-up compares: its first 5 characters.
std::string name_key(const char *name)
{
    return std::string(name, strnlen(name, 5));
}

} // namespace

bool station_table::load(const char *path)
{
    if (loaded_ && path_ == path)
        return true;
    loaded_ = false;
    records_.clear();
    first_.clear();
    long_names_.clear();
    FILE *f = open_input(path, "r");
    if (f == nullptr)
        return false;
    skip_byte_order_mark(f);
    std::string line;
    for (int number = 1; read_text_line(f, line); number++) {
        const char *p = line.c_str();
        // One byte more than a name may hold: a longer name shows as such.
        char name[ZANDOR_COORD_NAME + 2];
        if (!scan_word(&p, name, sizeof name))
            continue;
        if (strlen(name) > ZANDOR_COORD_NAME) {
            long_names_.emplace_back(records_.size(), name);
            continue;
        }
        record r{0.0, 0.0};
        // A record without a valid latitude and longitude is said once, and
        // the stations after it are still found.
        if (scan_lat_lon(&p, &r.lat, &r.lon) < 2) {
            printf(" pb to read %s line %d: \"%s\" is no record \"name latitude longitude\" "
                   "(latitude -90 to 90, longitude -720 to 720): skipped\n",
                   printable_text(path).c_str(), number,
                   printable_text(line.data(), line.size()).c_str());
            continue;
        }
        first_.emplace(name_key(name), records_.size());
        records_.push_back(r);
    }
    fclose(f);
    path_ = path;
    loaded_ = true;
    return true;
}

bool station_table::find(const char *name, double *lat, double *lon) const
{
    const auto it = first_.find(name_key(name));
    const size_t end = (it == first_.end()) ? records_.size() : it->second;
    for (const auto &skipped : long_names_) {
        if (skipped.first > end)
            break;
        printf(" station name of more than %d characters in %s: %s... skipped\n",
               ZANDOR_COORD_NAME, printable_text(path_.c_str()).c_str(),
               printable_text(skipped.second.c_str()).c_str());
    }
    if (it == first_.end())
        return false;
    *lat = records_[it->second].lat;
    *lon = records_[it->second].lon;
    return true;
}
