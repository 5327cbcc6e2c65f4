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

// A two-column file of n points at X = 0, 0.01, 0.02, ...: big enough that
// writing a result from it takes a while.
inline std::string many_points(int n)
{
    std::string text;
    char line[64];
    for (int i = 0; i < n; i++) {
        snprintf(line, sizeof line, "%d.%02d %d\n", i / 100, i % 100, i % 7);
        text += line;
    }
    return text;
}

// The entries of dir whose names start with a dot: private files left.
inline std::vector<std::string> hidden_entries(const std::string &dir)
{
    std::vector<std::string> hidden;
    for (const std::string &name : directory_entries(dir))
        if (name[0] == '.')
            hidden.push_back(name);
    return hidden;
}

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
