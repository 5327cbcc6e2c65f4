// Tests only: expected texts built from repeated pieces, a text searched,
// and a text cut into its lines.
#ifndef QLN_TEXT_LINES_H
#define QLN_TEXT_LINES_H

#include <sstream>
#include <string>
#include <vector>

// s written n times.
inline std::string repeat(const std::string &s, int n)
{
    std::string r;
    for (int i = 0; i < n; i++)
        r += s;
    return r;
}

// True when part stands somewhere in text.
inline bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// The lines of text, without their line ends.
inline std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

#endif
