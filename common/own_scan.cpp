#include "own_scan.h"

namespace {

constexpr int scanned = 1;
constexpr int no_match = 0;
constexpr int nothing_left = -1;  // sscanf's EOF

bool is_blank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

int scan_whole_number(const char* text, std::int64_t& value)
{
    const char* p = text;
    while (is_blank(*p))
        ++p;
    if (*p == '\0')
        return nothing_left;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (!is_digit(*p))
        return no_match;

    // The magnitude, held at the limit of its sign once it passes it:
    // 2^63 for a negative number, 2^63 - 1 otherwise.
    const std::uint64_t limit =
        negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t magnitude = 0;
    for (; is_digit(*p); ++p) {
        unsigned digit = static_cast<unsigned>(*p - '0');
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    // -magnitude in unsigned arithmetic is the two's complement, which
    // also holds -2^63.
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return scanned;
}
