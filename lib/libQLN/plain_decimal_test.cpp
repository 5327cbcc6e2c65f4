// The plain-number fast path: which texts it takes, and values equal to
// strtod's wherever it gives one.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plain_decimal.h"

namespace {

TEST(PlainDecimal, FormsAndExactValues)
{
    const struct {
        const char *text;
        bool final;
        number_form form;
        size_t used;
        bool exact; // exact_decimal_value gives strtod's value
    } cases[] = {
        {"12.5 x", false, number_form::plain, 4, true},
        {"-0\t", false, number_form::plain, 2, true},
        {"7.", true, number_form::plain, 2, true},
        {"3E+2\n", false, number_form::plain, 4, true},
        {"1e-22 ", false, number_form::plain, 5, true},
        {"1e23 ", false, number_form::plain, 4, false},            // 10^23 is not exact
        {"9007199254740993 ", false, number_form::plain, 16, false}, // past 2^53
        {"12345678901234567890 ", false, number_form::plain, 20, false},
        {"12.5", false, number_form::cut, 0, false}, // more digits may follow
        {"12e", false, number_form::cut, 0, false},
        {"12e ", false, number_form::other, 0, false}, // strtod reads 12, then "e"
        {"+1 ", false, number_form::other, 0, false},
        {".5 ", false, number_form::other, 0, false},
        {"0x10 ", false, number_form::other, 0, false},
        {"1,5 ", false, number_form::other, 0, false},
        {"nan ", false, number_form::other, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        plain_decimal d{};
        const number_form form = scan_plain_decimal(c.text, strlen(c.text), c.final, &d);
        EXPECT_EQ(form, c.form);
        if (form != number_form::plain)
            continue;
        EXPECT_EQ(d.used, c.used);
        double v = 0;
        // Never where double arithmetic is carried wider (x87).
        const bool exact = c.exact && FLT_EVAL_METHOD == 0;
        EXPECT_EQ(exact_decimal_value(d, &v), exact);
        const double want = strtod(c.text, nullptr);
        if (exact) {
            EXPECT_EQ(memcmp(&v, &want, sizeof v), 0) << v << " " << want;
        }
    }
}

} // namespace
