// Tests only: what KORMA's tests share beyond test_support/.
#ifndef KORMA_TEST_UTIL_H
#define KORMA_TEST_UTIL_H

#include <string>

#include "test_temp_dir.h"

// QLN_TMP (the channel file) and TMP (the listing file) both naming dir for
// the life of the object.
struct KormaTmp {
    ScopedEnv qln_tmp, list_tmp;
    explicit KormaTmp(const std::string &dir)
        : qln_tmp("QLN_TMP", dir.c_str()), list_tmp("TMP", dir.c_str())
    {
    }
};

#endif
