// zandor's coordinate file held in memory: read once, then every station
// is looked up in it with the rule and the messages of a scan of the file
// from its top.
#ifndef STATION_TABLE_H
#define STATION_TABLE_H

#include <string>
#include <unordered_map>
#include <vector>

class station_table {
public:
    // Reads the coordinate file at path (records "name lat lon [elevation]",
    // one a line) unless it is the file already held. A record without a
    // valid latitude and longitude is skipped after " pb to read <path>
    // line <n>: "<record>" is no record ...". Returns false, with nothing
    // held, when it cannot be opened.
    bool load(const char *path);

    // Looks name up as a scan of the file from its top would: the station
    // is the first record whose name agrees with name in its first 5
    // characters; a record without a valid latitude and longitude and a
    // line without a word are passed over. Prints, as that scan
    // would, " station name of more than %d characters in %s: %s...
    // skipped\n" for each over-long record name met before the end of the
    // search. Returns true and stores the coordinates when found; false,
    // with *lat and *lon untouched, otherwise (nothing printed for that).
    bool find(const char *name, double *lat, double *lon) const;

private:
    struct record {
        double lat, lon;
    };

    bool loaded_ = false;
    std::string path_;
    std::vector<record> records_; // the valid records, in file order
    // First 5 characters of a name (fewer when it is shorter) -> index of
    // the first record in records_ with that key.
    std::unordered_map<std::string, size_t> first_;
    // Over-long names, each with the number of valid records before it.
    std::vector<std::pair<size_t, std::string>> long_names_;
};

#endif
