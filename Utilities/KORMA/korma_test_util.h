// Tests only: what KORMA's tests share beyond test_support/.
#ifndef KORMA_TEST_UTIL_H
#define KORMA_TEST_UTIL_H

#include <gtest/gtest.h>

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

// Replaces the first `from` of the file with `to`.
inline void edit(const std::string &path, const std::string &from, const std::string &to)
{
    std::string text = read_file(path);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << path;
    text.replace(at, from.size(), to);
    ASSERT_TRUE(write_file(path, text));
}

#endif
