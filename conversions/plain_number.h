// Plain decimal numbers ("47", "-0.5", "12.", ".5") read to the double
// that strtod gives for them, without strtod's cost: the answer lines of a
// long piped list, and the fields of a record, are mostly such numbers.
// Anything else (exponents, hexadecimal, inf and nan, very long numbers) is
// left to the caller, which reads it the slow way.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "characters.h"

namespace velorin {

// Reads a plain decimal number at p: an optional sign, digits with an
// optional decimal mark, at least one digit ("47", "-0.5", "12.", ".5").
// The decimal mark is the point, and also the comma when comma_is_point.
// Returns the end of the number and sets value to what strtod gives for it
// (with the comma taken as a point), or returns nullptr when the text at p
// is no such number or too long for this road.
//
// Up to 19 digits are gathered in a 64-bit integer. While that integer is
// at most 2^53 and there are at most 22 decimals, integer and power of ten
// are both exact doubles and one division rounds their quotient correctly:
// the same double that strtod finds.
//   "48.016389" -> 48016389 / 10^6     "-0" -> -0.0     "1e5" -> 1, ends at "e5"
template <bool comma_is_point>
inline const char* scan_plain_number(const char* p, double& value)
{
    constexpr int integer_digits = 19;
    constexpr std::uint64_t exact_integers = std::uint64_t{1} << 53;
    constexpr int exact_powers = 22;
    static const double powers_of_ten[exact_powers + 1] = {
        1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* q = p;
    bool negative = *q == '-';
    if (*q == '+' || *q == '-')
        ++q;
    std::uint64_t digits = 0;
    const char* first_digit = q;
    for (; is_digit(*q); ++q)
        digits = digits * 10 + static_cast<unsigned>(*q - '0');
    int count = static_cast<int>(q - first_digit);
    int decimals = 0;
    if (*q == '.' || (comma_is_point && *q == ',')) {
        const char* first_decimal = ++q;
        for (; is_digit(*q); ++q)
            digits = digits * 10 + static_cast<unsigned>(*q - '0');
        decimals = static_cast<int>(q - first_decimal);
    }
    count += decimals;
    if (count == 0 || count > integer_digits || digits > exact_integers || decimals > exact_powers)
        return nullptr;
    double magnitude = static_cast<double>(digits) / powers_of_ten[decimals];
    value = negative ? -magnitude : magnitude;
    return q;
}

// The 8 bytes at p as one integer, the first byte lowest.
inline std::uint64_t load_eight(const char* p)
{
    std::uint64_t chunk;
    std::memcpy(&chunk, p, sizeof chunk);
    if constexpr (std::endian::native == std::endian::big)
        chunk = __builtin_bswap64(chunk);
    return chunk;
}

// How many of the 8 bytes of chunk, from the first, are decimal digits. A
// byte b is a digit when b & 0xF0 and (b + 6) & 0xF0 are both 0x30; the
// addition carries only out of bytes that are no digits, so it cannot
// disturb the bytes before the first of those.
inline int leading_digits(std::uint64_t chunk)
{
    constexpr std::uint64_t high_nibbles = 0xF0F0F0F0F0F0F0F0;
    constexpr std::uint64_t sixes = 0x0606060606060606;
    constexpr std::uint64_t all_digits = 0x3333333333333333;
    std::uint64_t pattern = (chunk & high_nibbles) | (((chunk + sixes) & high_nibbles) >> 4);
    return std::countr_zero(pattern ^ all_digits) / 8;
}

// The value of the first count digits of chunk, count 0..7: the digits are
// moved to the top bytes, leaving zero digits before them, and the eight
// digits are combined pairwise, then in fours, then all at once.
//   "4801xxxx" with count 4 -> 4801
inline std::uint64_t digits_value(std::uint64_t chunk, int count)
{
    constexpr std::uint64_t zeros = 0x3030303030303030;
    constexpr std::uint64_t byte_pairs = 0x000000FF000000FF;
    constexpr std::uint64_t hundreds = 100 + (std::uint64_t{1000000} << 32);
    constexpr std::uint64_t ones = 1 + (std::uint64_t{10000} << 32);
    // Two shifts: a count of 0 moves everything out.
    std::uint64_t v = ((chunk - zeros) << (63 - 8 * count)) << 1;
    v = v * 10 + (v >> 8);
    v = (((v & byte_pairs) * hundreds) + (((v >> 16) & byte_pairs) * ones)) >> 32;
    return v & 0xFFFFFFFF;
}

// scan_plain_number for text padded with line_padding zero bytes after its
// terminator: whole part and decimals of up to 7 digits each are read 8
// bytes at a time, with no branch on the number of digits; their value is
// below 10^14, so the one division is correctly rounded as above. Longer
// numbers take the byte-by-byte road.
template <bool comma_is_point>
[[gnu::always_inline]] inline const char* scan_plain_number_padded(const char* p, double& value)
{
    constexpr int most_digits = 7;
    static const std::uint64_t whole_powers[most_digits + 1] = {
        1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    static const double powers_of_ten[most_digits + 1] = {1e0, 1e1, 1e2, 1e3,
                                                          1e4, 1e5, 1e6, 1e7};
    const char* q = p;
    bool negative = *q == '-';
    q += *q == '+' || *q == '-';
    std::uint64_t chunk = load_eight(q);
    int count = leading_digits(chunk);
    if (count > most_digits)
        return scan_plain_number<comma_is_point>(p, value);
    std::uint64_t digits = digits_value(chunk, count);
    q += count;
    int decimals = 0;
    if (*q == '.' || (comma_is_point && *q == ',')) {
        ++q;
        chunk = load_eight(q);
        decimals = leading_digits(chunk);
        if (decimals > most_digits)
            return scan_plain_number<comma_is_point>(p, value);
        digits = digits * whole_powers[decimals] + digits_value(chunk, decimals);
        q += decimals;
    }
    if (count + decimals == 0)
        return nullptr;
    double magnitude = static_cast<double>(digits) / powers_of_ten[decimals];
    value = negative ? -magnitude : magnitude;
    return q;
}

}  // namespace velorin
