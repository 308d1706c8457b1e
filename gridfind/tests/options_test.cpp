// The graticule interval as typed, and the degrees as the point lines
// write them.
#include <gtest/gtest.h>

#include <string>

#include "gridfind_options.h"
#include "output.h"

namespace velorin {

namespace {

// Each text must parse under a limit of 90 degrees and give exactly the listed degrees. Minutes
// carry ', seconds " or '', and colons split degrees, minutes and seconds, so 7'30" is 7/60 +
// 30/3600 = 0.125, and 90 sits right on the limit.
TEST(Step, AcceptedForms)
{
    struct case_ {
        const char* text;
        double degrees;
    };
    const case_ cases[] = {
        {"0.25", 0.25},      {"1", 1},           {"30'", 0.5},          {"15'", 0.25},
        {"7'30\"", 0.125},   {"7'30''", 0.125},  {"45\"", 0.0125},      {"0:15", 0.25},
        {"0:05", 5.0 / 60},  {"0:00:30", 30.0 / 3600}, {"2.5'", 2.5 / 60}, {"90", 90},
    };
    for (const case_& c : cases) {
        // Starting at -1 makes a parse that reports success without writing the value fail the
        // comparison below.
        double degrees = -1;
        std::string error;
        EXPECT_TRUE(gridfind::parse_step(c.text, 90, degrees, error)) << c.text << ": " << error;
        EXPECT_DOUBLE_EQ(c.degrees, degrees) << c.text;
    }
}

// Signs, exponents, letters, empty text, 70 seconds and a lone mark are all refused, with the text
// quoted as typed; zero gets its own message, and 91 is well formed but over the limit.
TEST(Step, RefusedForms)
{
    struct case_ {
        const char* text;
        const char* error;
    };
    const case_ cases[] = {
        {"0", "'0' is no interval: the step must be above 0"},
        {"0'", "'0'' is no interval: the step must be above 0"},
        {"-0.5", "'-0.5' is not an interval"},
        {"+1", "'+1' is not an interval"},
        {"abc", "'abc' is not an interval"},
        {"", "'' is not an interval"},
        {"1e-2", "'1e-2' is not an interval"},
        {"0.5N", "'0.5N' is not an interval"},
        {"5'70\"", "'5'70\"' is not an interval"},
        {"5'x", "'5'x' is not an interval"},
        {"'", "''' is not an interval"},
        {"91", "'91' is larger than 90 degrees"},
    };
    for (const case_& c : cases) {
        // The 7 is checked after each refusal, so a failed parse must leave the output untouched.
        double degrees = 7;
        std::string error;
        EXPECT_FALSE(gridfind::parse_step(c.text, 90, degrees, error)) << c.text;
        EXPECT_EQ(c.error, error) << c.text;
        EXPECT_EQ(7, degrees);
    }
}

// The expectations fit at most nine decimals with trailing zeros dropped: 0.1 + 0.2 prints as 0.3,
// 601 steps of 5 minutes as 50.083333333, and negative zero as 0.
TEST(Output, DegreesText)
{
    EXPECT_EQ("47.5", gridfind::degrees_text(47.5));
    EXPECT_EQ("48", gridfind::degrees_text(48));
    EXPECT_EQ("0.3", gridfind::degrees_text(0.1 + 0.2));
    EXPECT_EQ("0", gridfind::degrees_text(-0.0));
    EXPECT_EQ("-9.25", gridfind::degrees_text(-9.25));
    EXPECT_EQ("50.083333333", gridfind::degrees_text(601 * (5.0 / 60)));
}

}  // namespace

}  // namespace velorin
