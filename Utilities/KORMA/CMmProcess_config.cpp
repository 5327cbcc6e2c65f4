#include "CMmProcess.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fatal.h"
#include "text_fields.h"

namespace {

static_assert(QLN_PATH == 260, "the %259s conversions below read into QLN_PATH buffers");

struct text_key {
    const char *key;
    char *field;
    size_t size;
};

struct number_key {
    const char *key;
    double *field;
};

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
    FILE *f = fopen(path, "r");
    if (f == nullptr)
        qln_fatal(" pn to open %s\n", path);
    printf(" file %s opened \n", path);

    const text_key texts[] = {
        {"RESULT_DIR", cfg->result_dir, sizeof cfg->result_dir},
        {"R_L_DIR", cfg->r_l_dir, sizeof cfg->r_l_dir},
        {"SPE_DIR", cfg->spe_dir, sizeof cfg->spe_dir},
        {"LOG_DIR", cfg->log_dir, sizeof cfg->log_dir},
        {"RESPONSE_DIR", cfg->response_dir, sizeof cfg->response_dir},
        {"LOG_FOR_RESP", cfg->log_for_resp, sizeof cfg->log_for_resp},
        {"EARTH_MODEL_DIR", cfg->earth_model_dir, sizeof cfg->earth_model_dir},
        {"MODEL_NAME", cfg->model_name, sizeof cfg->model_name},
        {"STATION_LOC", cfg->station_loc, sizeof cfg->station_loc},
        {"STATION_BAD", cfg->station_bad, sizeof cfg->station_bad},
    };
    const number_key numbers[] = {
        {"WINDOW_LEN_MINUTE", &cfg->window_len_minute},
        {"DELTA_MIN_DEG", &cfg->delta_min_deg},
        {"DELTA_MAX_DEG", &cfg->delta_max_deg},
        {"SECURE_MARGIN_SEC", &cfg->secure_margin_sec},
        {"SIG_NOISE_MIN", &cfg->sig_noise_min},
        {"PER_MIN_SEC", &cfg->per_min_sec},
        {"PER_MAX_SEC", &cfg->per_max_sec},
    };

    char line[QLN_PATH];
    char key[QLN_PATH];
    char value[QLN_PATH];
    bool too_long = false;
    while (read_config_line(f, line, sizeof line, &too_long)) {
        if (is_comment(line))
            continue;
        if (too_long) {
            fclose(f);
            qln_fatal(" line too long (more than %d characters) in %s: %.40s...\n",
                      QLN_PATH - 1, path, line);
        }
        if (sscanf(line, "%259s %259s", key, value) != 2)
            continue;
        for (const text_key &t : texts)
            if (strcmp(key, t.key) == 0)
                copy_text(t.field, t.size, value);
        for (const number_key &n : numbers)
            if (strcmp(key, n.key) == 0)
                *n.field = strtod(value, nullptr);
    }
    fclose(f);
}

bool check_config(const mm_config *cfg)
{
    const struct {
        const char *key;
        const char *value;
    } dirs[] = {
        {"RESULT_DIR", cfg->result_dir},
        {"R_L_DIR", cfg->r_l_dir},
        {"SPE_DIR", cfg->spe_dir},
        {"LOG_DIR", cfg->log_dir},
        {"RESPONSE_DIR", cfg->response_dir},
        {"LOG_FOR_RESP", cfg->log_for_resp},
        {"EARTH_MODEL_DIR", cfg->earth_model_dir},
        {"STATION_BAD", cfg->station_bad},
    };
    for (const auto &d : dirs) {
        if (d.value[0] == '\0') {
            printf(" pb in configuration: %s is missing or empty\n", d.key);
            return false;
        }
    }
    const struct {
        const char *key;
        double value;
    } numbers[] = {
        {"WINDOW_LEN_MINUTE", cfg->window_len_minute},
        {"DELTA_MIN_DEG", cfg->delta_min_deg},
        {"DELTA_MAX_DEG", cfg->delta_max_deg},
        {"SECURE_MARGIN_SEC", cfg->secure_margin_sec},
        {"SIG_NOISE_MIN", cfg->sig_noise_min},
        {"PER_MIN_SEC", cfg->per_min_sec},
        {"PER_MAX_SEC", cfg->per_max_sec},
    };
    for (const auto &n : numbers) {
        if (!std::isfinite(n.value)) {
            printf(" pb in configuration: %s is not a finite number\n", n.key);
            return false;
        }
    }
    if (!(cfg->window_len_minute > 0.0)) {
        printf(" pb in configuration: WINDOW_LEN_MINUTE must be > 0 (%g)\n",
               cfg->window_len_minute);
        return false;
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
    if (strcmp(cfg->model_name, "ubo") != 0 && strcmp(cfg->model_name, "zel") != 0) {
        printf(" pb in configuration: MODEL_NAME must be ubo or zel (%s)\n", cfg->model_name);
        return false;
    }
    return true;
}
