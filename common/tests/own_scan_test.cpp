// scan_whole_number against a table worked out by hand from the rules of
// "%ld", and against this machine's glibc sscanf(text, "%ld") itself (long
// has 64 bits here) on hostile and seeded random lines: the same count
// returned and the same value, or the value untouched alike.
#include "own_scan.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

static_assert(sizeof(long) == 8, "glibc's %ld is the reference only where long has 64 bits");

constexpr std::int64_t untouched = -1;  // as read_pixel starts its field
constexpr int random_lines = 2000000;

struct scan_case {
    const char* text;
    int count;
    std::int64_t value;
};

TEST(ScanWholeNumber, ReadsAsPercentLd)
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
        EXPECT_EQ(c.count, scan_whole_number(c.text, value)) << "'" << c.text << "'";
        EXPECT_EQ(c.value, value) << "'" << c.text << "'";
    }
}

void expect_as_glibc(const std::string& text)
{
    long theirs = untouched;
    std::int64_t ours = untouched;
    int their_count = std::sscanf(text.c_str(), "%ld", &theirs);
    int our_count = scan_whole_number(text.c_str(), ours);
    ASSERT_EQ(their_count, our_count) << "'" << text << "'";
    ASSERT_EQ(theirs, ours) << "'" << text << "'";
}

// Lines made of what numbers are made of, and of some bytes they are not:
// signs, blanks, digits, long runs of digits near the 64-bit ends.
std::string random_line(std::mt19937& random)
{
    static const char alphabet[] = "0123456789+- \t\v\f\rxe.,E\xa0\x80\xff";
    std::string line;
    std::size_t length = random() % 24;
    while (line.size() < length)
        line += alphabet[random() % (sizeof alphabet - 1)];
    if (random() % 4 == 0) {
        static const char* const ends[] = {"922337203685477580", "214748364", "999999999999999999"};
        line += ends[random() % 3];
        line += static_cast<char>('0' + random() % 10);
        if (random() % 2 == 0)
            line += static_cast<char>('0' + random() % 10);
    }
    return line;
}

TEST(ScanWholeNumber, ReadsAsThisMachinesGlibc)
{
    const char* const hostile[] = {
        "", "   ", "abc\r", "1e999", "-1e999", "nan", "inf", "-", "+", "-1", "2147483648",
        "-2147483649", "99999999999999999999999999", "E", "0x1p3", "47 30 0 junk", "-0 30",
        "90 0 1", ",", "\t\v\f", "+-0", "--1", "+ 1", "0000000000000000000000000000001",
    };
    for (const char* text : hostile)
        expect_as_glibc(text);
    std::mt19937 random(20261214);
    for (int i = 0; i < random_lines; ++i)
        expect_as_glibc(random_line(random));
}

}  // namespace
