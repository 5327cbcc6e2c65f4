#include "korma_model.h"

#include <cstring>

#include "path_names.h"

namespace {

const earth_model MODELS[] = {
    {"ubo", 7, 10.0, 18, 36, 31, 13, false},
    {"zel", 10, 5.0, 36, 72, 32, 32, true},
};

} // namespace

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
