// scan_whole_field against a table worked out by hand from the rules of
// glibc's "%ld" with its 64-bit long (the comparison with sscanf itself on
// millions of lines is in differential_test.cpp).
#include <cstdint>

#include <gtest/gtest.h>

#include "entry.h"

namespace velorin {

namespace {

constexpr std::int64_t untouched = -1;  // as read_pixel starts its field

struct scan_case {
    const char* text;
    int count;  // what sscanf returns: 1 read, 0 no number, -1 only blanks
    std::int64_t value;
};

TEST(ScanWholeField, ReadsAsPercentLdIn64Bits)
{
    const scan_case cases[] = {
        {"47", 1, 47},
        {"  -12abc", 1, -12},
        {"+7", 1, 7},
        {"\t\v\f\r\n 5", 1, 5},
        {"12.9", 1, 12},
        {"12,5", 1, 12},
        {"0x1f", 1, 0},
        {"-0", 1, 0},
        {"007", 1, 7},
        {"- 7", 0, untouched},
        {"+-1", 0, untouched},
        {"abc", 0, untouched},
        {"\xa0" "5", 0, untouched},  // not a blank in the C locale
        {"", -1, untouched},
        {"   ", -1, untouched},
        {"-", 0, untouched},
        {"+", 0, untouched},
        // 2^31 and -2^31 - 1: outside a pixel, inside 64 bits.
        {"2147483648", 1, 2147483648LL},
        {"-2147483649", 1, -2147483649LL},
        // 2^63 - 1 and -2^63 are the ends; beyond them the value stays there.
        {"9223372036854775807", 1, INT64_MAX},
        {"9223372036854775808", 1, INT64_MAX},
        {"-9223372036854775808", 1, INT64_MIN},
        {"-9223372036854775809", 1, INT64_MIN},
        {"99999999999999999999999999", 1, INT64_MAX},
    };
    for (const auto& c : cases) {
        std::int64_t value = untouched;
        EXPECT_EQ(c.count == 1, scan_whole_field(c.text, value)) << "'" << c.text << "'";
        EXPECT_EQ(c.value, value) << "'" << c.text << "'";
    }
}

}  // namespace

}  // namespace velorin
