// Tests only: whether a number printed as text (%f, %e or %g) stands for a
// reference value to its last printed digit, and the printed lines and
// words that hold such numbers.
#ifndef QLN_PRINTED_DIGITS_H
#define QLN_PRINTED_DIGITS_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// Half a unit of the last digit of token: how far a correctly rounded print
// lies from the value printed, at most.
inline double half_unit_of_last_digit(const std::string &token)
{
    const size_t e = token.find_first_of("eE");
    const std::string mantissa = token.substr(0, e);
    const size_t dot = mantissa.find('.');
    const int decimals = dot == std::string::npos ? 0 : int(mantissa.size() - dot - 1);
    const int exponent = e == std::string::npos ? 0 : std::atoi(token.c_str() + e + 1);
    return 0.5 * std::pow(10.0, exponent - decimals);
}

// Success when token, read back, lies within half a unit of its last digit
// of want, with `slack` (relative to want) for the computation's own
// rounding, which is far below the printed digits wherever this is used.
inline ::testing::AssertionResult printed_as(const std::string &token, double want,
                                             double slack = 1e-12)
{
    char *end = nullptr;
    const double got = std::strtod(token.c_str(), &end);
    if (token.empty() || *end != '\0')
        return ::testing::AssertionFailure() << "'" << token << "' is not a number";
    const double room = half_unit_of_last_digit(token) + slack * std::fabs(want);
    if (std::fabs(got - want) <= room)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << token << " is not " << want << " to its last digit ("
                                         << std::fabs(got - want) << " away, " << room
                                         << " allowed)";
}

// The line `skip` lines after the first one that holds label (0: that line
// itself), without its line end; empty when there is none.
inline std::string line_after(const std::string &text, const std::string &label, int skip)
{
    size_t at = text.find(label);
    if (at == std::string::npos)
        return "";
    const size_t begin = text.rfind('\n', at);
    at = begin == std::string::npos ? 0 : begin + 1;
    for (int i = 0; i < skip; i++) {
        at = text.find('\n', at);
        if (at == std::string::npos)
            return "";
        at++;
    }
    return text.substr(at, text.find('\n', at) - at);
}

// The blank-separated words of text.
inline std::vector<std::string> words_of(const std::string &text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

#endif
