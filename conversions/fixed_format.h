// Fixed-point formatting of doubles, the text of printf's "%.Nf" without
// its cost: the converter writes four such numbers per position, and a long
// piped list of positions spends much of its time there.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velorin {

// Room for any double with up to 6 decimals: a sign, 309 digits, the point,
// the decimals and the terminating zero.
constexpr std::size_t fixed_text_size = 320;

// Writes v with 0 to 6 decimals into out (size bytes, zero-terminated) and
// returns the number of characters, exactly as glibc's snprintf(out, size,
// "%.*f", decimals, v) does in the default rounding mode, but with no C
// library underneath, so that every build writes the same: the exact binary
// value rounded to the nearest, ties to even, a minus sign whenever the sign
// bit is set, "inf" and "nan" for values that are not finite. |v| < 2^53 is
// converted with 128-bit integer arithmetic, which is exact there; larger
// values are whole numbers, whose digits come from exact multiple-precision
// doubling. Only other precisions and a buffer smaller than fixed_text_size,
// which the programs never use, are handed to snprintf itself.
//   (48.0163888, 6) -> "48.016389"   (0.125, 2) -> "0.12"   (-0.0, 0) -> "-0"
//   (2^60, 1) -> "1152921504606846976.0"   (-NAN, 2) -> "-nan"
int format_fixed(char* out, std::size_t size, double v, int decimals);

// The same text written at out, which has room for fixed_text_size bytes,
// without the terminating zero; returns the end of the text.
char* append_fixed(char* out, double v, int decimals);

// append_fixed with 6 and 2 decimals, the decimal degrees and the seconds
// of a position, without the choice among the decimals.
char* append_fixed_6(char* out, double v);
char* append_fixed_2(char* out, double v);

// Writes n in decimal digits at out (at most 20 characters, no terminator)
// and returns the end: the text of printf's "%llu".
//   0 -> "0"   4294967296 -> "4294967296"
char* append_whole(char* out, std::uint64_t n);

// The building blocks of the converter's fast road, inline so that a whole
// position is composed without a call per number.

// "00" to "99": two digits written at a time.
inline constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// a * scale rounded to the nearest whole number, ties to even, exactly as
// printf rounds, for 2^-8 <= a < 2^31 and scale up to 10^6. a is
// mantissa * 2^-shift with shift in 22..60; the product mantissa * scale
// has at most 73 bits, the quotient at most 51. No branch depends on the
// digits.
//   (0.125, 100) -> 12 (the tie goes to even)   (48.0163888, 10^6) -> 48016389
inline std::uint64_t rounded_units_narrow(double a, std::uint64_t scale)
{
    constexpr int mantissa_bits = 53;
    constexpr int shift_base = 1075;  // exponent bias + mantissa bits - 1
    std::uint64_t bits = std::bit_cast<std::uint64_t>(a);
    int shift = shift_base - static_cast<int>(bits >> (mantissa_bits - 1));
    std::uint64_t mantissa = (bits & ((std::uint64_t{1} << (mantissa_bits - 1)) - 1))
                             | (std::uint64_t{1} << (mantissa_bits - 1));
    __extension__ typedef unsigned __int128 wide;
    wide scaled = static_cast<wide>(mantissa) * scale;
    std::uint64_t low = static_cast<std::uint64_t>(scaled);
    std::uint64_t high = static_cast<std::uint64_t>(scaled >> 64);
    std::uint64_t units = (low >> shift) | (high << (64 - shift));
    std::uint64_t rest = low & ((std::uint64_t{1} << shift) - 1);
    std::uint64_t half = std::uint64_t{1} << (shift - 1);
    units += static_cast<std::uint64_t>(rest > half) | (static_cast<std::uint64_t>(rest == half) & units);
    return units;
}

// The range where rounded_units_narrow works.
inline constexpr double narrow_low = 0.00390625;    // 2^-8
inline constexpr double narrow_high = 2147483648.0;  // 2^31

// Writes n < 1000 without leading zeros at out and returns the end. Always
// stores 4 bytes at out (the ones past the end are scratch), so that no
// branch depends on the number of digits.
//   7 -> "7"   59 -> "59"   180 -> "180"
inline char* append_below_1000(char* out, unsigned n)
{
    // The three digits are put together in one register, first digit in
    // the lowest byte, and the leading zeros shifted out: one store.
    std::uint16_t pair;
    std::memcpy(&pair, digit_pairs + 2 * (n % 100), 2);
    if constexpr (std::endian::native == std::endian::big)
        pair = static_cast<std::uint16_t>((pair >> 8) | (pair << 8));
    std::uint32_t digits = static_cast<std::uint32_t>('0' + n / 100) | (std::uint32_t{pair} << 8);
    unsigned skip = static_cast<unsigned>(n < 100) + static_cast<unsigned>(n < 10);
    digits >>= 8 * skip;
    if constexpr (std::endian::native == std::endian::big)
        digits = __builtin_bswap32(digits);
    std::memcpy(out, &digits, 4);
    return out + 3 - skip;
}

// Writes n < 100 without a leading zero at out and returns the end. Always
// stores 2 bytes at out.
//   7 -> "7"   59 -> "59"
inline char* append_below_100(char* out, unsigned n)
{
    std::uint16_t pair;
    std::memcpy(&pair, digit_pairs + 2 * n, 2);
    if constexpr (std::endian::native == std::endian::big)
        pair = static_cast<std::uint16_t>((pair >> 8) | (pair << 8));
    unsigned skip = static_cast<unsigned>(n < 10);
    pair = static_cast<std::uint16_t>(pair >> (8 * skip));
    if constexpr (std::endian::native == std::endian::big)
        pair = static_cast<std::uint16_t>((pair >> 8) | (pair << 8));
    std::memcpy(out, &pair, 2);
    return out + 2 - skip;
}

// Writes part < 10^6 as exactly six digits; part < 100 as exactly two.
inline char* append_six_digits(char* out, unsigned part)
{
    unsigned upper = part / 10000;
    unsigned lower = part % 10000;
    std::memcpy(out, digit_pairs + 2 * upper, 2);
    std::memcpy(out + 2, digit_pairs + 2 * (lower / 100), 2);
    std::memcpy(out + 4, digit_pairs + 2 * (lower % 100), 2);
    return out + 6;
}

inline char* append_two_digits(char* out, unsigned part)
{
    std::memcpy(out, digit_pairs + 2 * part, 2);
    return out + 2;
}

}  // namespace velorin
