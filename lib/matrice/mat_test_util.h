// Helpers shared by the matrix library's tests.
#ifndef QLN_MAT_TEST_UTIL_H
#define QLN_MAT_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "captured_output.h"
#include "mat_scratch.h"

// n x m matrix filled row after row from v (zeros past its end).
inline scratch_mat make_mat(int n, int m, std::initializer_list<double> v)
{
    scratch_mat A(alloc_mat(n, m));
    auto it = v.begin();
    for (int i = 0; i < n; i++)
        for (int j = 0; j < m && it != v.end(); j++)
            A.get()[i][j] = *it++;
    return A;
}

// Vector of the values of v.
inline scratch_vect make_vect(std::initializer_list<double> v)
{
    scratch_vect x(alloc_vect(static_cast<int>(v.size())));
    int i = 0;
    for (double e : v)
        x.get()[i++] = e;
    return x;
}

#endif
