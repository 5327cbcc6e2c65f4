// Tests only: a temporary working directory for whole-program runs, and
// readers of what the programs print and write.
#ifndef NUMERICAL_TEST_UTIL_H
#define NUMERICAL_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "test_temp_dir.h"

// A fresh directory where the program runs and its data files lie.
struct ToolRun : ::testing::Test {
    TempDir dir;

    std::string at(const std::string &name) const { return dir.file(name); }

    void put(const std::string &name, const std::string &text)
    {
        ASSERT_TRUE(write_file(at(name), text));
    }

    // Every message of the programs goes to standard output.
    RunResult run(const char *exe, const std::vector<std::string> &args)
    {
        RunResult r = run_program(exe, args, dir.path());
        EXPECT_EQ(r.err, "");
        return r;
    }
};

// True when text ends with tail (a run's last message).
inline bool ends_with(const std::string &text, const std::string &tail)
{
    return text.size() >= tail.size()
           && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The numbers of a two-column text, one pair a line.
inline std::vector<std::pair<double, double>> xy_rows(const std::string &text)
{
    std::vector<std::pair<double, double>> rows;
    std::istringstream in(text);
    double x, y;
    while (in >> x >> y)
        rows.emplace_back(x, y);
    return rows;
}

// The numbers of the line that follows the first line equal to label; empty
// when there is no such line.
inline std::vector<double> numbers_after(const std::string &out, const std::string &label)
{
    std::vector<double> v;
    const size_t at = out.find("\n" + label + "\n");
    if (at == std::string::npos)
        return v;
    const size_t start = at + label.size() + 2;
    std::istringstream line(out.substr(start, out.find('\n', start) - start));
    double d;
    while (line >> d)
        v.push_back(d);
    return v;
}

#endif
