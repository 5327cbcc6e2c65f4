// The readers of the model tables and period lists. Each file is read
// whole against its layout: every number scans whole, the file holds the
// layout's count of numbers and nothing after them, and periods are above 0
// and increase. The set-up reads every file of a run this way before
// anything is made (earth_model_files_usable).
#include "CTpropag.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

#include "CUtil.h"
#include "fatal.h"
#include "korma_format.h"
#include "korma_records.h"
#include "korma_words.h"
#include "path_names.h"
#include "safe_files.h"
#include "text_fields.h"

namespace {

FILE *open_model_file(const char *path)
{
    FILE *f = open_input(path);
    if (f == nullptr)
        qln_fatal("pb to open %s: %s\n", printable_text(path).c_str(), open_failure(errno));
    // An editor's byte-order mark would be read as a first word.
    skip_byte_order_mark(f);
    return f;
}

// The words of one model file, and the end of the run, naming the file
// and the line, at the first that breaks its layout.
class model_reader {
public:
    explicit model_reader(const char *path) : path_(path), f_(open_model_file(path)), in_(f_) {}
    ~model_reader() { fclose(f_); }
    model_reader(const model_reader &) = delete;
    model_reader &operator=(const model_reader &) = delete;

    // The next number: the file ends before it (" pb to read %s \n"), or
    // it is no number, or not finite (nan, inf, out of range).
    double number()
    {
        double v = 0.0;
        switch (in_.next_number(&v)) {
        case WORD_NUMBER:
            return v;
        case WORD_END:
            fail(" pb to read %s \n", path_);
        case WORD_NOT_FINITE:
            fail(" pb to read %s line %d: not a finite number\n", path_, in_.line());
        case WORD_TEXT:
            break;
        }
        fail(" pb to read %s line %d: \"%s\" is not a number\n", path_, in_.line(),
             printable_text(in_.word().c_str()).c_str());
    }

    // A group velocity or a quality factor: above 0, as the travel time
    // and the attenuation divide by it.
    double positive()
    {
        const double v = number();
        if (!(v > 0.0))
            fail(" pb to read %s line %d: %g is not above 0\n", path_, in_.line(), v);
        return v;
    }

    // Period k of the file's list: above 0 and above the one before it
    // (previous), as the brackets of the attenuation and the fastest
    // period of the travel time take them in increasing order.
    double period(int k, double previous)
    {
        const double v = number();
        if (!(v > 0.0))
            fail(" pb to read %s line %d: period %g is not above 0\n", path_, in_.line(), v);
        if (k > 0 && !(v > previous))
            fail(" pb to read %s line %d: period %g after %g: the periods must increase\n",
                 path_, in_.line(), v, previous);
        return v;
    }

    // The next word, a region's name.
    std::string name()
    {
        std::string w;
        if (!in_.next(w))
            fail(" pb to read %s \n", path_);
        return w;
    }

    // The file's end: nothing but white space after its layout, which
    // `layout` describes. Closes the file.
    void end(const std::string &layout)
    {
        if (!in_.at_end()) {
            std::string w;
            in_.next(w);
            fail(" pb to read %s line %d: \"%s\" after the end of its layout (%s)\n", path_,
                 in_.line(), printable_text(w.c_str()).c_str(), layout.c_str());
        }
    }

private:
    template <typename... Args>
    [[noreturn]] void fail(const char *format, Args... args)
    {
        fclose(f_);
        qln_fatal(format, args...);
    }

    const char *path_;
    FILE *f_;
    file_words in_;
};

// "n things" for a layout's description.
std::string count_of(int n, const char *things)
{
    return std::to_string(n) + " " + things;
}

// Reads a table of `regions` blocks of a region name and `periods` pairs
// (period, value) into table[r][k]; the text echoed goes into *echo.
void read_table_file(const char *path, int regions, int periods,
                     double (*table)[KORMA_MODEL_PERIODS], std::string *echo)
{
    model_reader in(path);
    for (int r = 0; r < regions; r++) {
        // A longer name is echoed cut.
        format_append(echo, "%s\n", in.name().substr(0, QLN_PATH - 1).c_str());
        for (int k = 0; k < periods; k++) {
            const double per = in.number();
            table[r][k] = in.positive();
            format_append(echo, "per:%f vitesse[%d][%d] = %lf\n", per, r, k, table[r][k]);
        }
    }
    in.end(count_of(regions, "blocks of a region name and ")
           + count_of(periods, "pairs of a period and a value"));
}

// Key of a table read from path with its dimensions, by reader `kind`.
std::string table_key(char kind, const char *path, int rows, int cols)
{
    return std::string(1, kind) + std::to_string(rows) + "x" + std::to_string(cols) + ":" + path;
}

// Copies a kept rows x cols table back, row by row.
void copy_rows(const double *v, int rows, int cols, double (*table)[KORMA_MODEL_PERIODS])
{
    for (int r = 0; r < rows; r++)
        for (int k = 0; k < cols; k++)
            table[r][k] = *v++;
}

} // namespace

void CTpropag::read_model_table(const char *path, int regions, int periods,
                                double (*table)[KORMA_MODEL_PERIODS], FILE *echo)
{
    printf("%s:\n", path);
    const std::string key = table_key('T', path, regions, periods);
    if (const kept_table *t = find_kept_table(key)) {
        copy_rows(t->values.data(), regions, periods, table);
        if (echo != nullptr)
            fwrite(t->echo.data(), 1, t->echo.size(), echo);
        return;
    }
    kept_table read;
    read_table_file(path, regions, periods, table, &read.echo);
    if (echo != nullptr)
        fwrite(read.echo.data(), 1, read.echo.size(), echo);
    for (int r = 0; r < regions; r++)
        for (int k = 0; k < periods; k++)
            read.values.push_back(table[r][k]);
    keep_table(key, std::move(read));
}

void CTpropag::read_model_matrix(const char *path, int rows, int cols,
                                 double (*table)[KORMA_MODEL_PERIODS])
{
    const std::string key = table_key('M', path, rows, cols);
    if (const kept_table *t = find_kept_table(key)) {
        copy_rows(t->values.data(), rows, cols, table);
        return;
    }
    kept_table read;
    model_reader in(path);
    for (int r = 0; r < rows; r++)
        for (int k = 0; k < cols; k++) {
            table[r][k] = in.positive();
            read.values.push_back(table[r][k]);
        }
    in.end(count_of(rows, "rows of ") + count_of(cols, "values"));
    keep_table(key, std::move(read));
}

void CTpropag::read_rayl_u_q_t(const char *path, int regions, int periods,
                               double (*U)[KORMA_MODEL_PERIODS],
                               double (*Q)[KORMA_MODEL_PERIODS], double *period_list)
{
    const std::string key = table_key('R', path, regions, periods);
    if (const kept_table *t = find_kept_table(key)) {
        // Kept in reading order: per period, the period, then U and Q of
        // each region.
        const double *v = t->values.data();
        for (int k = 0; k < periods; k++) {
            period_list[k] = *v++;
            for (int r = 0; r < regions; r++) {
                U[r][k] = *v++;
                Q[r][k] = *v++;
            }
        }
        return;
    }
    kept_table read;
    model_reader in(path);
    for (int k = 0; k < periods; k++) {
        period_list[k] = in.period(k, k > 0 ? period_list[k - 1] : 0.0);
        read.values.push_back(period_list[k]);
        for (int r = 0; r < regions; r++) {
            U[r][k] = in.positive();
            Q[r][k] = in.positive();
            read.values.push_back(U[r][k]);
            read.values.push_back(Q[r][k]);
        }
    }
    in.end(count_of(periods, "records of a period and ") + count_of(regions, "pairs of U and Q"));
    keep_table(key, std::move(read));
}

void CTpropag::read_model_periods(const char *path, int count, double *list)
{
    const std::string key = table_key('P', path, 1, count);
    if (const kept_table *t = find_kept_table(key)) {
        for (int k = 0; k < count; k++)
            list[k] = t->values[static_cast<size_t>(k)];
        return;
    }
    kept_table read;
    model_reader in(path);
    for (int k = 0; k < count; k++) {
        list[k] = in.period(k, k > 0 ? list[k - 1] : 0.0);
        read.values.push_back(list[k]);
    }
    in.end(count_of(count, "periods"));
    keep_table(key, std::move(read));
}

namespace {

// The periods of one wave of a model: their file and the list read.
struct period_list {
    std::string path;
    int n = 0;
    double p[KORMA_MODEL_PERIODS] = {};
};

// Reads every file of one wave of model m as the station loop reads it
// (velocities; Q too when with_q; the periods into *periods).
void read_wave_files(const mm_config *cfg, const earth_model &m, bool love, bool with_q,
                     period_list *periods)
{
    static double U[KORMA_MODEL_REGIONS][KORMA_MODEL_PERIODS];
    static double Q[KORMA_MODEL_REGIONS][KORMA_MODEL_PERIODS];
    const char *dir = cfg->earth_model_dir;
    CTpropag tp;
    std::string echo;
    periods->n = love ? m.love_periods : m.rayl_periods;
    if (!m.named_regions && !love) {
        periods->path = model_file(dir, "RAYL_U_Q_T_550", m.name);
        tp.read_rayl_u_q_t(periods->path.c_str(), m.regions, periods->n, U, Q, periods->p);
        return;
    }
    const char *u = love ? "lov_vit" : "rvit";
    const char *q = love ? "lov_q" : "rq";
    for (const char *stem : {u, q}) {
        if (stem == q && !with_q)
            continue;
        const std::string path = model_file(dir, stem, m.name);
        double(*table)[KORMA_MODEL_PERIODS] = stem == q ? Q : U;
        if (m.named_regions)
            read_table_file(path.c_str(), m.regions, periods->n, table, &echo);
        else
            tp.read_model_matrix(path.c_str(), m.regions, periods->n, table);
    }
    periods->path = model_file(dir, love ? "lov_per" : "rper", m.name);
    tp.read_model_periods(periods->path.c_str(), periods->n, periods->p);
}

} // namespace

bool earth_model_files_usable(const mm_config *cfg)
{
    const earth_model *zel = find_earth_model("zel");
    const earth_model *named = find_earth_model(cfg->model_name);
    if (zel == nullptr || named == nullptr)
        return true;
    CTpropag tp;
    for (const bool love : {false, true}) {
        // The travel time places the window at the fastest "zel" period up
        // to PER_MAX_SEC: there must be one.
        period_list travel;
        read_wave_files(cfg, *zel, love, named == zel, &travel);
        if (!(travel.p[0] <= cfg->per_max_sec)) {
            printf(" pb: no period of %s is at or below PER_MAX_SEC (%g s): no signal window "
                   "can be placed\n",
                   travel.path.c_str(), cfg->per_max_sec);
            return false;
        }
        period_list att = travel;
        if (named != zel)
            read_wave_files(cfg, *named, love, true, &att);
        // The attenuation brackets a band period by its whole seconds;
        // below the first period it would correct nothing, above the last
        // it would hold the last period's values.
        const double first = att.p[0], last = att.p[att.n - 1];
        if (!(std::trunc(cfg->per_min_sec) >= first && cfg->per_max_sec <= last)) {
            printf(" pb: the band PER_MIN_SEC..PER_MAX_SEC (%g to %g s) is not within the "
                   "periods of %s (%g to %g s), whose values correct the attenuation (model "
                   "%s)\n",
                   cfg->per_min_sec, cfg->per_max_sec, att.path.c_str(), first, last,
                   named->name);
            return false;
        }
    }
    for (const earth_model *m : {zel, named}) {
        const std::string grid = model_file(cfg->earth_model_dir, "mod_cro", m->name);
        tp.read_grid(grid.c_str(), m->nrow, m->ncol);
    }
    return true;
}
