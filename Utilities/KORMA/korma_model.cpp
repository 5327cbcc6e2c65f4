#include "korma_model.h"

#include <cstring>
#include <map>
#include <utility>

#include "path_names.h"

namespace {

const earth_model MODELS[] = {
    {"ubo", 7, 10.0, 18, 36, 31, 13, false},
    {"zel", 10, 5.0, 36, 72, 32, 32, true},
};

bool keeping = false;
std::map<std::string, kept_table> kept;

} // namespace

korma_tables_kept::korma_tables_kept() { keeping = true; }

korma_tables_kept::~korma_tables_kept()
{
    keeping = false;
    kept.clear();
}

const kept_table *find_kept_table(const std::string &key)
{
    if (!keeping)
        return nullptr;
    const auto it = kept.find(key);
    return it == kept.end() ? nullptr : &it->second;
}

void keep_table(const std::string &key, kept_table t)
{
    if (keeping)
        kept[key] = std::move(t);
}

const earth_model *find_earth_model(const char *name)
{
    for (const earth_model &m : MODELS)
        if (strcmp(name, m.name) == 0)
            return &m;
    return nullptr;
}

std::string model_file(const char *dir, const char *stem, const char *model)
{
    return join_path(std::string(dir), std::string(stem) + "." + model);
}
