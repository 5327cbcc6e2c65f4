// Loading of one station's channels and their alignment on the common
// time window.
#include "CSacFile.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "CDirList.h"
#include "CUtil.h"
#include "sample_scan.h"
#include "text_fields.h"

namespace {

const char kTempName[] = "KORMA_tmpx.tmpx";

// A header line holds at most 129 characters with its line end.
const int kHeaderLine = 130;

// Text of an undefined SAC field.
const char kUndefined[] = "-12345";

// A fresh channel file "$QLN_TMP/KORMA_tmpx.tmpx.XXXXXX" (mode 0600, never
// an existing name, never through a link), removed from the directory at
// once: the open stream is the run's alone, and nothing is left behind,
// whatever ends the run. Ends the run when QLN_TMP is unset or empty or
// the file cannot be created there.
FILE *open_channel_file()
{
    const char *dir = env_value("QLN_TMP");
    if (dir == nullptr)
        qln_fatal("pb to open %s (QLN_TMP unset or empty)\n", kTempName);
    FILE *t = create_unnamed_temp_file(dir, kTempName);
    if (t == nullptr)
        qln_fatal("pb to open %s/%s.XXXXXX: %s\n", printable_text(dir).c_str(), kTempName,
                  strerror(errno));
    return t;
}

// Reads the next header line into line. False for a missing line, a line
// shorter than 5 characters with its line end, or one longer than the
// buffer (*too_long is then set).
bool read_header_line(FILE *f, char *line, bool *too_long)
{
    *too_long = false;
    if (fgets(line, kHeaderLine, f) == nullptr)
        return false;
    const size_t len = strlen(line);
    if (len == kHeaderLine - 1 && line[len - 1] != '\n') {
        const int c = fgetc(f);
        if (c != EOF && c != '\n') {
            *too_long = true;
            return false;
        }
    }
    return len >= 5;
}

// The values of one header, held until the whole header is accepted.
struct header_values {
    double delta, scale, b, stla, stlo, stel;
    int32_t year, jday, hour, minute, second, msec, npts;
    char station[kHeaderLine];
    char location[kHeaderLine];
    char kcmpnm[kHeaderLine];
    char network[kHeaderLine];
};

// The fields of one interpreted header line and the message that ends the
// program when fewer of them scan (%d: the count scanned).
struct header_line {
    int count = 0; // 0: a line not interpreted
    const char *message = nullptr;
    text_field f[5];
};

// Header names of the fields of each interpreted line, blank-separated.
const char *header_field_names(int n)
{
    switch (n) {
    case 1:
        return "DELTA DEPMIN DEPMAX SCALE ODELTA";
    case 2:
        return "B E O A INTERNAL";
    case 7:
        return "RESP9 STLA STLO STEL STDP";
    case 15:
        return "NZYEAR NZJDAY NZHOUR NZMIN NZSEC";
    case 16:
        return "NZMSEC NVHDR NORID NEVID NPTS";
    case 23:
        return "KSTNM KEVNM";
    case 24:
        return "KHOLE KO";
    case 29:
        return "KUSER1 KUSER2 KCMPNM";
    default:
        return "KNETWK KDATRD KINST";
    }
}

// Word `index` (from 0) of text, by rule; empty when it has fewer.
std::string word_at(const char *text, int index, word_rule rule = word_rule::blanks)
{
    const std::vector<std::string> words = text_words(text, rule);
    return static_cast<size_t>(index) < words.size() ? words[static_cast<size_t>(index)]
                                                     : std::string();
}

// The fields of line n, into *v (unused values into *unused_d, *unused_i).
header_line header_line_fields(int n, header_values *v, double *unused_d, int32_t *unused_i)
{
    const size_t w = kHeaderLine;
    const text_field skip_d = {FIELD_DOUBLE, unused_d, 0};
    const text_field skip_i = {FIELD_LEADING_INT32, unused_i, 0};
    const text_field any_i = {FIELD_INT32, unused_i, 0};
    switch (n) {
    case 1:
        return {5, " pb to read sens\n",
                {{FIELD_DOUBLE, &v->delta, 0}, skip_d, skip_d, {FIELD_DOUBLE, &v->scale, 0},
                 skip_d}};
    case 2:
        return {5, " pb to read begin time\n",
                {{FIELD_DOUBLE, &v->b, 0}, skip_d, skip_d, skip_d, skip_d}};
    case 7:
        return {5, " pb to read sta coord.\n",
                {skip_d, {FIELD_DOUBLE, &v->stla, 0}, {FIELD_DOUBLE, &v->stlo, 0},
                 {FIELD_DOUBLE, &v->stel, 0}, skip_d}};
    case 15:
        return {5, " pb to read date ( %d read\n",
                {{FIELD_INT32, &v->year, 0}, {FIELD_INT32, &v->jday, 0}, {FIELD_INT32, &v->hour, 0},
                 {FIELD_INT32, &v->minute, 0}, {FIELD_INT32, &v->second, 0}}};
    case 16:
        return {5, " pb to read nber of points\n",
                {{FIELD_INT32, &v->msec, 0}, any_i, any_i, any_i, {FIELD_INT32, &v->npts, 0}}};
    case 23:
        return {2, " pb to read date\n", {{FIELD_WORD, v->station, w}, skip_i}};
    case 24:
        return {2, " pb to read location\n", {{FIELD_WORD, v->location, w}, skip_i}};
    case 29:
        return {3, " pb to read axe\n", {skip_i, skip_i, {FIELD_WORD, v->kcmpnm, w}}};
    case 30:
        return {3, " pb to read Network\n", {{FIELD_WORD, v->network, w}, skip_i, skip_i}};
    default:
        return {};
    }
}

// Scans interpreted line n into *v; other lines are ignored. Lines 1, 7,
// 15 and 16 hold their five numbers, each whole, and nothing after them
// (scan_sac_number_line: in full columns a number ends where the next
// begins with its sign, an integer line reads by its 10-column fields).
// Ends the program when a field does not scan: the line's message, then
// the field that failed, what it holds and the file (path), or the word
// after the five values.
void scan_header_line(int n, const char *line, header_values *v, const char *path)
{
    double unused_d = 0.0;
    int32_t unused_i = 0;
    const header_line h = header_line_fields(n, v, &unused_d, &unused_i);
    if (h.count == 0)
        return;
    const bool numeric = n <= 22;
    std::string bad;
    const int got = numeric ? scan_sac_number_line(line, strlen(line), h.f, &bad)
                            : scan_fields(line, h.f, h.count);
    if (got >= h.count && bad.empty())
        return;
    printf(h.message, got);
    if (got >= h.count)
        qln_fatal(" header line %d (%s) of %s holds \"%s\" after its %d values\n", n,
                  header_field_names(n), path,
                  printable_text(bad.data(), bad.size() < 40 ? bad.size() : 40).c_str(), h.count);
    const text_field_kind kind = h.f[got].kind;
    const char *wanted = kind == FIELD_WORD     ? "a word"
                         : kind == FIELD_DOUBLE ? "a number"
                                                : "an integer";
    const std::string name = word_at(header_field_names(n), got);
    const std::string value = numeric ? bad : word_at(line, got);
    if (value.empty())
        qln_fatal(" %s (header line %d, field %d) of %s is missing: %s expected\n",
                  name.c_str(), n, got + 1, path, wanted);
    qln_fatal(" %s (header line %d, field %d) of %s is \"%s\", not %s\n", name.c_str(), n,
              got + 1, path, printable_text(value.substr(0, 40).c_str()).c_str(), wanted);
}

// Why a fully read header is not accepted for channel k; null when it is.
// `room` is what the file holds after its header, in bytes (-1: unknown).
const char *header_rejection(int k, const header_values *v, const station_record *sta,
                             long long room)
{
    if (!(v->delta > 0.0) || !std::isfinite(v->delta))
        return "DELTA is not a positive number";
    // The window selection divides by SCALE: 0 would make every value
    // infinite.
    if (v->scale == 0.0 || !std::isfinite(v->scale))
        return "SCALE is 0 or not a number";
    // The path through the Earth model needs a latitude on the globe (an
    // undefined STLA, -12345, is none) and a longitude of at most two turns
    // either way.
    if (!(std::fabs(v->stla) <= 90.0) || !(std::fabs(v->stlo) <= 720.0))
        return "STLA or STLO is not a station position";
    if (k > 0 && v->delta != sta->delta)
        return "DELTA differs from the vertical channel's";
    if (v->npts <= 0)
        return "NPTS is not positive";
    // Every sample takes at least one character: a larger count is no
    // trace, and would stage gigabytes for a few bytes of file.
    if (!sac_npts_usable(v->npts, room))
        return "NPTS is more than the file holds";
    if (strcmp(v->station, kUndefined) == 0)
        return "KSTNM is undefined";
    if (strlen(v->station) >= sizeof sta->station)
        return "KSTNM is too long";
    if (strlen(v->location) >= sizeof sta->location)
        return "KHOLE is too long";
    if (strcmp(v->kcmpnm, kUndefined) == 0 || strlen(v->kcmpnm) < 3)
        return "KCMPNM is undefined or shorter than 3 characters";
    if (strlen(v->network) >= sizeof sta->network)
        return "KNETWK is undefined or too long";
    // The codes stand in console lines, tables and file names: UTF-8 text
    // without a control character.
    size_t at = 0, n = 0;
    for (const char *code : {v->station, v->location, v->kcmpnm, v->network})
        if (find_control_character(code, strlen(code), &at, &n)
            || !is_utf8_text(code, strlen(code)))
            return "KSTNM, KHOLE, KCMPNM or KNETWK holds a control character or is not UTF-8 "
                   "text";
    if (!std::isfinite(v->stel))
        return "STEL is not a number";
    return sac_begin_problem(v->b);
}

// What the search found of one horizontal component: `found` matching
// files, the one path (empty when none could be formed).
std::string component_note(int found, const char *path)
{
    if (found == 0)
        return "not found";
    if (found > 1)
        return "found " + std::to_string(found) + " times";
    return path[0] != '\0' ? "loaded" : "path too long";
}

// Number of samples from `from` to `to` at interval delta, truncated
// toward zero; 0 when the interval is empty.
int32_t samples_between(double from, double to, double delta)
{
    const double q = (to - from) / delta;
    if (!(q > 0.0))
        return 0;
    return q >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(q);
}

} // namespace

mat CSacFile::load_station_channels(int search, const char *path, station_record *sta,
                                    mm_config *cfg)
{
    CUtil util;
    FILE *tmp = open_channel_file();
    rejection.clear();
    horizontals.clear();
    sta->nvo = read_channels_to_temp(search, sta, cfg, path, tmp);
    if (sta->nvo == 0) {
        fclose(tmp);
        return nullptr;
    }
    int idx = 0;
    dStart = util.max_with_index(0, sta->nvo, &idx, start);
    dEnd = util.min_with_index(0, sta->nvo, &idx, end);
    npt_new = samples_between(dStart, dEnd, sta->delta);
    if (npt_new <= 0 && sta->nvo > 1) {
        util.log_line(cfg->debug_log, "channels do not overlap: vertical alone\n");
        horizontals = "the horizontal records do not overlap the vertical one";
        sta->nvo = 1;
        dStart = start[0];
        dEnd = end[0];
        npt_new = samples_between(dStart, dEnd, sta->delta);
    }
    if (npt_new <= 0) {
        util.log_line(cfg->debug_log, "no common window: %s left out\n", path);
        rejection = "the record holds no whole sample";
        fclose(tmp);
        return nullptr;
    }
    sta->npts = npt_new;
    util.log_line(cfg->debug_log, " npt_new:%d\n", npt_new);
    mat big_mat = alloc_mat(sta->nvo, npt_new);
    if (big_mat == nullptr)
        qln_fatal(" pb to alloc big_mat (%ld npt %d voies)\n", static_cast<long>(npt_new),
                  sta->nvo);
    read_aligned_channels(tmp, sta->nvo, npt_new, sta->delta, big_mat, start, cfg);
    fclose(tmp);
    sta->dStart = dStart;
    util.log_line(cfg->debug_log, " dStart: %1.3E\n", dStart);
    return big_mat;
}

std::string CSacFile::rejection_note(const char *path) const
{
    if (rejected_samples)
        return std::string(path + get_name(path)) + " rejected (" + rejection + ")";
    return "header rejected (" + rejection + ")";
}

int CSacFile::read_channels_to_temp(int search, station_record *sta, mm_config *cfg,
                                    const char *path, FILE *t)
{
    CUtil util;
    if (!read_channel_to_temp(0, path, t, sta, cfg))
        return 0;
    if (!search)
        return 1;
    printf(" searching horizontal comp.\n");
    char north[QLN_PATH] = "";
    char east[QLN_PATH] = "";
    const int north_found = find_component_file(north, "N", sta, cfg);
    const int east_found = find_component_file(east, "E", sta, cfg);
    util.log_line(cfg->debug_log, "ax1:%s %d\n", north, static_cast<int>(strlen(north)));
    util.log_line(cfg->debug_log, "ax2:%s %d\n", east, static_cast<int>(strlen(east)));
    int count = 1;
    std::string east_note = component_note(east_found, east);
    std::string north_note = component_note(north_found, north);
    if (strlen(east) > 3) {
        util.log_line(cfg->debug_log, "*-*-*-*-*-*-*-*comp E -> %s\n", east);
        const int read = read_channel_to_temp(1, east, t, sta, cfg);
        count += read;
        if (!read)
            east_note = rejection_note(east);
    }
    if (strlen(north) > 3) {
        util.log_line(cfg->debug_log, "*-*-*-*-*-*-*-*comp N -> %s\n", north);
        const int read = read_channel_to_temp(2, north, t, sta, cfg);
        count += read;
        if (!read)
            north_note = rejection_note(north);
    }
    if (count < 3) {
        count = 1;
        horizontals = "north " + north_note + ", east " + east_note;
    }
    util.log_line(cfg->debug_log, "Number of channels %d\n", count);
    return count;
}

int CSacFile::find_component_file(char *out, const char *letter, station_record *sta,
                                  mm_config *cfg)
{
    char pattern[QLN_PATH];
    snprintf(pattern, sizeof pattern, "%d.%03d.*.%s.%s.%s.%s%s.*", sta->year, sta->jday,
             sta->network, sta->station, sta->location, sta->band, letter);
    CDirList list;
    const int found_count = data_entries != nullptr
                                ? list.list_entries(*data_entries, cfg->sac_ascii_dir, pattern)
                                : list.list_dir_unix3(cfg->sac_ascii_dir, pattern);
    if (found_count == 1) {
        char found[QLN_PATH];
        if (join_path(found, sizeof found, cfg->sac_ascii_dir, list.names[0]))
            strcpy(out, found);
    }
    return found_count;
}

int CSacFile::read_channel_to_temp(int k, const char *path, FILE *tmp, station_record *sta,
                                   mm_config *cfg)
{
    CUtil util;
    rejected_samples = false;
    // A FIFO or device put in place of a listed trace is never waited on.
    FILE *f = open_input(path);
    if (f == nullptr && (errno == EINVAL || errno == ENXIO)) {
        rejection = "not a regular file";
        util.log_line(cfg->debug_log, "channel %d rejected: %s is not a regular file\n", k, path);
        return 0;
    }
    if (f == nullptr)
        qln_fatal("pb to open %s: %s\n", printable_text(path).c_str(), strerror(errno));
    if (!read_sac_ascii_header(k, f, sta, cfg->debug_log, path)) {
        const bool unreadable = ferror(f) != 0;
        fclose(f);
        if (unreadable)
            qln_fatal(" pb to read %s\n", path);
        return 0;
    }
    const int32_t n = sta->npts;
    start[k] = first_sample;
    end[k] = start[k] + n * sta->delta;
    npts[k] = n;
    vecteur samples = alloc_vect(n);
    if (samples == nullptr)
        qln_fatal("pb to alloc :%ld pts\n", static_cast<long>(n));
    // Samples missing at the end of the file stay 0; one that does not
    // scan leaves the channel out.
    sample_stop stop;
    const int32_t got = read_samples(f, n, samples, &stop);
    if (ferror(f))
        qln_fatal(" pb to read %s\n", path);
    if (!stop.word.empty()) {
        int line = 0;
        if (stop.offset >= 0 && fseek(f, static_cast<long>(stop.offset), SEEK_SET) == 0)
            line = util.line_of_position(f);
        const std::string shown = printable_text(stop.word.data(), stop.word.size());
        rejection = "sample " + std::to_string(got + 1) + " at line " + std::to_string(line)
                    + (stop.too_long ? " is a word of " + std::to_string(SAMPLE_WORD_CAP)
                                           + " bytes or more, no number: \"" + shown + "...\""
                                     : " does not scan: \"" + shown + "\"");
        rejected_samples = true;
        util.log_line(cfg->debug_log, "channel %d rejected: %s: %s\n", k, path, rejection.c_str());
        free_vect(samples);
        fclose(f);
        return 0;
    }
    const size_t written = fwrite(samples, sizeof(double), static_cast<size_t>(n), tmp);
    if (written != static_cast<size_t>(n)) {
        printf(" pb to write %s/%s.XXXXXX: %s\n", printable_text(env_value("QLN_TMP")).c_str(),
               kTempName, strerror(errno));
        qln_fatal("%d points written / %ld\n", static_cast<int>(written), static_cast<long>(n));
    }
    free_vect(samples);
    fclose(f);
    return 1;
}

int CSacFile::read_sac_ascii_header(int k, FILE *f, station_record *sta, const char *debug_log,
                                    const char *path)
{
    CUtil util;
    header_values v{};
    char line[kHeaderLine];
    bool too_long = false;
    // A byte-order mark before the first line is no part of it.
    skip_byte_order_mark(f);
    for (int n = 1; n <= 30; n++) {
        if (!read_header_line(f, line, &too_long)) {
            rejection = "header line " + std::to_string(n)
                        + (too_long ? " is too long" : " is missing or shorter than 5 characters");
            if (too_long)
                util.log_line(debug_log, "channel %d rejected: header line %d is too long\n", k,
                              n);
            return 0;
        }
        scan_header_line(n, line, &v, path);
        if (n == 1 && v.scale == -12345.0) {
            rejection = "SCALE is undefined (-12345)";
            return 0;
        }
    }
    if (strcmp(v.location, kUndefined) == 0)
        v.location[0] = '\0';
    const char *why = header_rejection(k, &v, sta, bytes_left(f));
    // The first sample is at the reference time plus B: its date stands in
    // the horizontals' names and ALLPARAM.LOG, its epoch time aligns the
    // channels.
    const int16_t year = static_cast<int16_t>(v.year), jday = static_cast<int16_t>(v.jday),
                  hour = static_cast<int16_t>(v.hour), minute = static_cast<int16_t>(v.minute),
                  second = static_cast<int16_t>(v.second), msec = static_cast<int16_t>(v.msec);
    date70 first{};
    if (why == nullptr && !sac_start_date(year, jday, hour, minute, second, msec, v.b, &first))
        why = "the reference time plus B is not in the years 1 to 9999";
    if (why != nullptr) {
        util.log_line(debug_log, "channel %d rejected: %s\n", k, why);
        rejection = why;
        return 0;
    }
    sta->delta = v.delta;
    sta->scale[k] = v.scale;
    sta->stla = v.stla;
    sta->stlo = util.normal_longitude(v.stlo);
    sta->stel = v.stel;
    sta->year = first.year;
    sta->jday = first.yday;
    sta->month = first.month;
    sta->day = first.mday;
    sta->hour = first.hour;
    sta->minute = first.minute;
    sta->second = first.second;
    sta->msec = first.msec;
    first_sample = sac_start_time(year, jday, hour, minute, second, msec, v.b);
    sta->npts = v.npts;
    copy_text(sta->station, sizeof sta->station, v.station);
    copy_text(sta->location, sizeof sta->location, v.location);
    copy_text(sta->network, sizeof sta->network, v.network);
    sta->comp[k][0] = v.kcmpnm[2];
    sta->comp[k][1] = '\0';
    copy_text(sta->band, 3, v.kcmpnm);
    copy_text(sta->unit[k], sizeof sta->unit[k], "V");
    return 1;
}

void CSacFile::read_aligned_channels(FILE *f, int nvo, int n_common, double delta,
                                     mat big_mat, const double *starts, mm_config *cfg)
{
    CUtil util;
    // A write refused earlier left its mark on the stream, not its reason.
    errno = EIO;
    if (fflush(f) != 0 || ferror(f) != 0 || fseek(f, 0L, SEEK_SET) != 0)
        qln_fatal(" pb to write %s/%s.XXXXXX: %s\n", printable_text(env_value("QLN_TMP")).c_str(),
                  kTempName, strerror(errno));
    for (int k = 0; k < nvo; k++) {
        vecteur samples = alloc_vect(npts[k]);
        util.log_line(cfg->debug_log, " t_npt:%d \n", npts[k]);
        if (samples == nullptr)
            qln_fatal("pb to alloc :%ld pts\n", static_cast<long>(npts[k]));
        const size_t got = fread(samples, sizeof(double), static_cast<size_t>(npts[k]), f);
        util.log_line(cfg->debug_log, "%ld points read \n", static_cast<long>(got));
        if (got != static_cast<size_t>(npts[k]))
            qln_fatal("Only %ld points read / %ld\n", static_cast<long>(got),
                      static_cast<long>(npts[k]));
        decalage = samples_between(starts[k], dStart, delta);
        util.log_line(cfg->debug_log, "channel : %d decalage %d \n", k, decalage);
        // The copy stops at the channel's last sample; the rest stays 0.
        const int32_t room = decalage < npts[k] ? npts[k] - decalage : 0;
        const int32_t count = n_common < room ? n_common : room;
        if (count > 0)
            memcpy(big_mat[k], samples + decalage, sizeof(double) * static_cast<size_t>(count));
        free_vect(samples);
    }
}
