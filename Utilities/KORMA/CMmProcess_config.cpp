#include "CMmProcess.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "fatal.h"
#include "safe_files.h"
#include "text_fields.h"

namespace {

// Longest window: one day, the span of the records a run reads.
const double kMaxWindowMinutes = 1440.0;

// Every key of the configuration file, in the order the checks name them,
// with the field of *c that receives its value: a text field of `size`
// bytes, or a number. `required`: the run needs it (a text must not be
// empty, a number must be finite). Config is mm_config or const mm_config.
template <typename Config>
auto config_keys(Config *c)
{
    using text = decltype(&c->result_dir[0]);
    using number = decltype(&c->per_max_sec);
    struct key {
        const char *name;
        text field;
        size_t size;
        number value;
        bool required;
    };
    return std::array<key, 17>{{
        {"RESULT_DIR", c->result_dir, sizeof c->result_dir, nullptr, true},
        {"R_L_DIR", c->r_l_dir, sizeof c->r_l_dir, nullptr, true},
        {"SPE_DIR", c->spe_dir, sizeof c->spe_dir, nullptr, true},
        {"LOG_DIR", c->log_dir, sizeof c->log_dir, nullptr, true},
        {"RESPONSE_DIR", c->response_dir, sizeof c->response_dir, nullptr, true},
        {"LOG_FOR_RESP", c->log_for_resp, sizeof c->log_for_resp, nullptr, true},
        {"EARTH_MODEL_DIR", c->earth_model_dir, sizeof c->earth_model_dir, nullptr, true},
        // Checked against the model names, in check_config.
        {"MODEL_NAME", c->model_name, sizeof c->model_name, nullptr, false},
        {"STATION_LOC", c->station_loc, sizeof c->station_loc, nullptr, false},
        {"STATION_BAD", c->station_bad, sizeof c->station_bad, nullptr, true},
        {"WINDOW_LEN_MINUTE", nullptr, 0, &c->window_len_minute, true},
        {"DELTA_MIN_DEG", nullptr, 0, &c->delta_min_deg, true},
        {"DELTA_MAX_DEG", nullptr, 0, &c->delta_max_deg, true},
        {"SECURE_MARGIN_SEC", nullptr, 0, &c->secure_margin_sec, true},
        {"SIG_NOISE_MIN", nullptr, 0, &c->sig_noise_min, true},
        {"PER_MIN_SEC", nullptr, 0, &c->per_min_sec, true},
        {"PER_MAX_SEC", nullptr, 0, &c->per_max_sec, true},
    }};
}

bool is_comment(const char *line)
{
    return line[0] == ';' || line[0] == '#' || line[0] == '%';
}

// Reads one line of at most 259 characters into line. Sets *too_long and
// drops the rest when the line is longer. False at end of file.
bool read_config_line(FILE *f, char *line, int size, bool *too_long)
{
    if (fgets(line, size, f) == nullptr)
        return false;
    const size_t len = strlen(line);
    *too_long = false;
    if (len > 0 && line[len - 1] != '\n' && len == static_cast<size_t>(size) - 1) {
        int c = fgetc(f);
        if (c != EOF && c != '\n') {
            *too_long = true;
            while (c != EOF && c != '\n')
                c = fgetc(f);
        }
    }
    return true;
}

} // namespace

void CMmProcess::read_config_ini(const char *path, mm_config *cfg)
{
    FILE *f = open_input(path);
    if (f == nullptr)
        qln_fatal(" pn to open %s\n", path);
    printf(" file %s opened \n", path);
    // An editor's byte-order mark would otherwise glue itself to the first
    // key, which then matches nothing.
    skip_byte_order_mark(f);

    const auto keys = config_keys(cfg);
    // The text of the last value of each number key (the last one wins),
    // converted once the whole file is read; "set" when the key appears.
    struct number_text {
        bool set = false;
        bool empty = false;
        std::string text;
    };
    std::array<number_text, keys.size()> numbers;
    // What follows the value on the key's last line: a value is one word.
    std::array<std::string, keys.size()> after;
    char line[QLN_PATH];
    char key[QLN_PATH];
    char value[QLN_PATH];
    bool too_long = false;
    while (read_config_line(f, line, sizeof line, &too_long)) {
        if (is_comment(line))
            continue;
        if (too_long) {
            fclose(f);
            qln_fatal(" line too long (more than %d characters) in %s: %s...\n", QLN_PATH - 1,
                      path, printable_text(line, strnlen(line, 40)).c_str());
        }
        const char *p = line;
        if (!scan_word(&p, key, sizeof key))
            continue;
        // A key written alone has an empty value.
        const bool has_value = scan_word(&p, value, sizeof value);
        if (!has_value)
            value[0] = '\0';
        while (isspace(static_cast<unsigned char>(*p)))
            p++;
        for (size_t i = 0; i < keys.size(); i++) {
            const auto &k = keys[i];
            if (strcmp(key, k.name) != 0)
                continue;
            after[i] = p;
            while (!after[i].empty() && isspace(static_cast<unsigned char>(after[i].back())))
                after[i].pop_back();
            if (k.field != nullptr) {
                copy_text(k.field, k.size, value);
                continue;
            }
            numbers[i].set = true;
            numbers[i].empty = !has_value;
            numbers[i].text = value;
        }
    }
    fclose(f);
    // A second word (SIG_NOISE_MIN 3 4, a path with a blank) would be
    // dropped without a word, and the run go on with the first.
    for (size_t i = 0; i < keys.size(); i++) {
        if (after[i].empty())
            continue;
        const std::string v = keys[i].field != nullptr ? keys[i].field : numbers[i].text;
        qln_fatal(" pb in configuration: %s has text after its value %s: %s\n", keys[i].name,
                  printable_text(v.c_str()).c_str(), printable_text(after[i].c_str()).c_str());
    }
    // A number scans whole: nothing but blanks around it, finite.
    for (size_t i = 0; i < keys.size(); i++) {
        if (!numbers[i].set)
            continue;
        if (numbers[i].empty)
            qln_fatal(" pb in configuration: %s has no value\n", keys[i].name);
        if (!whole_double(numbers[i].text.c_str(), keys[i].value))
            qln_fatal(" pb in configuration: %s %s is not a number\n", keys[i].name,
                      printable_text(numbers[i].text.c_str()).c_str());
    }
}

bool check_config(const mm_config *cfg)
{
    const auto keys = config_keys(cfg);
    for (const auto &k : keys) {
        if (k.required && k.field != nullptr && k.field[0] == '\0') {
            printf(" pb in configuration: %s is missing or empty\n", k.name);
            return false;
        }
    }
    // A path or name holding a control character would drive the terminal
    // each time a message names it; any other byte (Latin-1 text) is a
    // name like any other, escaped where it is echoed.
    for (const auto &k : keys) {
        if (k.field == nullptr)
            continue;
        const std::string fault = control_character_fault(k.field);
        if (!fault.empty()) {
            printf(" pb in configuration: %s %s: %s\n", k.name, fault.c_str(),
                   printable_text(k.field).c_str());
            return false;
        }
    }
    for (const auto &k : keys) {
        if (k.required && k.value != nullptr && !std::isfinite(*k.value)) {
            printf(" pb in configuration: %s is not a finite number\n", k.name);
            return false;
        }
    }
    if (!(cfg->per_min_sec > 0.0)) {
        printf(" pb in configuration: PER_MIN_SEC must be > 0 (%g)\n", cfg->per_min_sec);
        return false;
    }
    if (!(cfg->per_max_sec > cfg->per_min_sec)) {
        printf(" pb in configuration: PER_MAX_SEC (%g) must be > PER_MIN_SEC (%g)\n",
               cfg->per_max_sec, cfg->per_min_sec);
        return false;
    }
    if (!(cfg->window_len_minute > 0.0)) {
        printf(" pb in configuration: WINDOW_LEN_MINUTE must be > 0 (%g)\n",
               cfg->window_len_minute);
        return false;
    }
    // A window holds one cycle of the band's longest period, and fits in
    // the day of a record.
    if (cfg->window_len_minute * 60.0 < cfg->per_max_sec) {
        printf(" pb in configuration: WINDOW_LEN_MINUTE (%g) must hold PER_MAX_SEC (%g s)\n",
               cfg->window_len_minute, cfg->per_max_sec);
        return false;
    }
    if (cfg->window_len_minute > kMaxWindowMinutes) {
        printf(" pb in configuration: WINDOW_LEN_MINUTE must be at most %g (one day) (%g)\n",
               kMaxWindowMinutes, cfg->window_len_minute);
        return false;
    }
    // The window opens before the predicted arrival, and still holds it.
    const double window_sec = cfg->window_len_minute * 60.0;
    if (!(cfg->secure_margin_sec >= 0.0 && cfg->secure_margin_sec < window_sec)) {
        printf(" pb in configuration: SECURE_MARGIN_SEC must be >= 0 and below the window's "
               "%g s (%g)\n",
               window_sec, cfg->secure_margin_sec);
        return false;
    }
    for (const auto &d : {std::make_pair("DELTA_MIN_DEG", cfg->delta_min_deg),
                          std::make_pair("DELTA_MAX_DEG", cfg->delta_max_deg)}) {
        if (!(d.second >= 0.0 && d.second <= 180.0)) {
            printf(" pb in configuration: %s must be within 0 and 180 (%g)\n", d.first, d.second);
            return false;
        }
    }
    if (!(cfg->delta_max_deg > cfg->delta_min_deg)) {
        printf(" pb in configuration: DELTA_MAX_DEG (%g) must be > DELTA_MIN_DEG (%g)\n",
               cfg->delta_max_deg, cfg->delta_min_deg);
        return false;
    }
    if (!(cfg->sig_noise_min >= 0.0)) {
        printf(" pb in configuration: SIG_NOISE_MIN must be >= 0 (%g)\n", cfg->sig_noise_min);
        return false;
    }
    if (strcmp(cfg->model_name, "ubo") != 0 && strcmp(cfg->model_name, "zel") != 0) {
        printf(" pb in configuration: MODEL_NAME must be ubo or zel (%s)\n", cfg->model_name);
        return false;
    }
    return true;
}
