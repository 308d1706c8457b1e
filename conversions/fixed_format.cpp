#include "fixed_format.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace velorin {

namespace {

__extension__ typedef unsigned __int128 wide;

constexpr int most_decimals = 6;
constexpr std::uint64_t powers_of_ten[most_decimals + 1] = {1,      10,      100,    1000,
                                                            10000, 100000, 1000000};
// Below this magnitude every double is a whole multiple of 2^-1074 with a
// 53-bit mantissa and an exponent of at most 0 (written as mantissa * 2^-k).
constexpr double exact_limit = 9007199254740992.0;  // 2^53
constexpr int mantissa_bits = 53;
constexpr int exponent_bias = 1023;

void put_pair(char* out, unsigned pair)
{
    std::memcpy(out, digit_pairs + 2 * pair, 2);
}

// Writes part, below 10^decimals, as exactly `decimals` digits.
template <int decimals>
char* append_decimals(char* out, std::uint64_t part)
{
    if constexpr (decimals % 2 == 1) {
        out[decimals - 1] = static_cast<char>('0' + part % 10);
        part /= 10;
    }
    for (int i = decimals / 2 - 1; i >= 0; --i) {
        put_pair(out + 2 * i, static_cast<unsigned>(part % 100));
        part /= 100;
    }
    return out + decimals;
}

// The digits of a = |v| < 2^53 with the given decimals, rounded as printf
// rounds: a is mantissa * 2^-shift exactly, units = a * 10^decimals is
// rounded to the nearest whole number with ties to even, and its whole and
// decimal parts are written. The product mantissa * 10^decimals has at most
// 53 + 20 bits.
// Rounds a * 10^decimals to the nearest whole number, ties to even, for
// a = |v| < 2^53, as printf rounds: a is mantissa * 2^-shift exactly, and
// the product mantissa * 10^decimals has at most 53 + 20 bits. For
// 2^-8 <= a < 2^31 the shift lies in 22..60, where the quotient fits in
// 64 bits and the arithmetic stays in 64-bit halves; elsewhere it is done
// on 128 bits.
template <int decimals>
wide rounded_units(double a)
{
    constexpr std::uint64_t scale = powers_of_ten[decimals];
    std::uint64_t bits = std::bit_cast<std::uint64_t>(a);
    int biased_exponent = static_cast<int>(bits >> (mantissa_bits - 1));
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << (mantissa_bits - 1)) - 1);
    if (biased_exponent != 0)
        mantissa |= std::uint64_t{1} << (mantissa_bits - 1);
    else
        biased_exponent = 1;  // subnormal: no hidden bit, the smallest exponent
    int shift = exponent_bias + mantissa_bits - 1 - biased_exponent;

    wide scaled = static_cast<wide>(mantissa) * scale;
    constexpr int narrow_shift_low = 22;
    constexpr int narrow_shift_high = 60;
    if (shift >= narrow_shift_low && shift <= narrow_shift_high) {
        std::uint64_t low = static_cast<std::uint64_t>(scaled);
        std::uint64_t high = static_cast<std::uint64_t>(scaled >> 64);
        std::uint64_t units = (low >> shift) | (high << (64 - shift));
        std::uint64_t rest = low & ((std::uint64_t{1} << shift) - 1);
        std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (units & 1) != 0))
            ++units;
        return units;
    }
    wide units = 0;
    if (shift == 0) {
        units = scaled;
    } else if (shift < 128) {
        units = scaled >> shift;
        wide rest = scaled - (units << shift);
        wide half = static_cast<wide>(1) << (shift - 1);
        if (rest > half || (rest == half && (units & 1) != 0))
            ++units;
    }  // else: below 2^-55 units, which rounds to zero
    return units;
}

// Writes |v| < 2^53 with the given decimals, and a minus sign when the sign
// bit is set. At most 2^53 * 10^6 units: the whole part fits in 64 bits.
template <int decimals>
char* append_fixed_exact(char* out, double v)
{
    constexpr std::uint64_t scale = powers_of_ten[decimals];
    wide units = rounded_units<decimals>(std::fabs(v));
    std::uint64_t whole = 0;
    std::uint64_t part = 0;
    if (units >> 64 == 0) {
        std::uint64_t narrow = static_cast<std::uint64_t>(units);
        whole = narrow / scale;
        part = narrow % scale;
    } else {
        whole = static_cast<std::uint64_t>(units / scale);
        part = static_cast<std::uint64_t>(units % scale);
    }
    if (std::signbit(v))
        *out++ = '-';
    out = append_whole(out, whole);
    if constexpr (decimals > 0) {
        *out++ = '.';
        out = append_decimals<decimals>(out, part);
    }
    return out;
}

// The digits of a = |v| >= 2^53, a whole number mantissa * 2^shift with
// shift 1..971: the mantissa in limbs of 9 decimal digits (lowest first) is
// doubled shift times, up to 29 doublings at a time, then written with the
// given number of zero decimals. Exact, as printf's digits are.
//   2^53 with 2 decimals -> "9007199254740992.00"
char* append_fixed_large(char* out, double v, int decimals)
{
    constexpr std::uint64_t limb_base = 1000000000;  // 10^9
    constexpr int limb_digits = 9;
    constexpr int most_limbs = 36;                   // 10^324 > DBL_MAX
    constexpr int doublings_at_once = 29;            // limb * 2^29 < 2^59
    double a = std::fabs(v);
    std::uint64_t bits = std::bit_cast<std::uint64_t>(a);
    int shift = static_cast<int>(bits >> (mantissa_bits - 1)) - exponent_bias - (mantissa_bits - 1);
    std::uint64_t mantissa = (bits & ((std::uint64_t{1} << (mantissa_bits - 1)) - 1))
                             | (std::uint64_t{1} << (mantissa_bits - 1));
    std::uint64_t limbs[most_limbs] = {mantissa % limb_base, mantissa / limb_base % limb_base,
                                       mantissa / limb_base / limb_base};
    int used = 3;
    while (shift > 0) {
        int step = shift < doublings_at_once ? shift : doublings_at_once;
        std::uint64_t carry = 0;
        for (int i = 0; i < used; ++i) {
            std::uint64_t product = (limbs[i] << step) + carry;
            limbs[i] = product % limb_base;
            carry = product / limb_base;
        }
        if (carry != 0)
            limbs[used++] = carry;
        shift -= step;
    }
    while (used > 1 && limbs[used - 1] == 0)
        --used;
    if (std::signbit(v))
        *out++ = '-';
    out = append_whole(out, limbs[used - 1]);
    for (int i = used - 2; i >= 0; --i) {
        std::uint64_t limb = limbs[i];
        for (int d = limb_digits - 1; d >= 0; --d) {
            out[d] = static_cast<char>('0' + limb % 10);
            limb /= 10;
        }
        out += limb_digits;
    }
    if (decimals > 0) {
        *out++ = '.';
        for (int i = 0; i < decimals; ++i)
            *out++ = '0';
    }
    return out;
}

// printf's "%f" text of a value that is not finite: "inf" or "nan", with a
// minus sign when the sign bit is set, whatever the precision.
char* append_not_finite(char* out, double v)
{
    if (std::signbit(v))
        *out++ = '-';
    std::memcpy(out, std::isnan(v) ? "nan" : "inf", 3);
    return out + 3;
}

}  // namespace

char* append_whole(char* out, std::uint64_t n)
{
    // Degrees and minutes, the usual numbers, take the short roads.
    if (n < 10) {
        *out = static_cast<char>('0' + n);
        return out + 1;
    }
    if (n < 100) {
        put_pair(out, static_cast<unsigned>(n));
        return out + 2;
    }
    if (n < 1000) {
        *out = static_cast<char>('0' + n / 100);
        put_pair(out + 1, static_cast<unsigned>(n % 100));
        return out + 3;
    }
    int length = 1;
    for (std::uint64_t rest = n; rest >= 10; rest /= 10)
        ++length;
    char* end = out + length;
    char* p = end;
    while (n >= 100) {
        p -= 2;
        put_pair(p, static_cast<unsigned>(n % 100));
        n /= 100;
    }
    if (n >= 10)
        put_pair(p - 2, static_cast<unsigned>(n));
    else
        p[-1] = static_cast<char>('0' + n);
    return end;
}

char* append_fixed(char* out, double v, int decimals)
{
    if (decimals >= 0 && decimals <= most_decimals && !(std::fabs(v) < exact_limit))
        return std::isfinite(v) ? append_fixed_large(out, v, decimals) : append_not_finite(out, v);
    if (std::fabs(v) < exact_limit) {
        switch (decimals) {
        case 0: return append_fixed_exact<0>(out, v);
        case 1: return append_fixed_exact<1>(out, v);
        case 2: return append_fixed_exact<2>(out, v);
        case 3: return append_fixed_exact<3>(out, v);
        case 4: return append_fixed_exact<4>(out, v);
        case 5: return append_fixed_exact<5>(out, v);
        case 6: return append_fixed_exact<6>(out, v);
        default: break;
        }
    }
    // Other precisions are not used by the programs: the C library's text.
    int length = std::snprintf(out, fixed_text_size, "%.*f", decimals, v);
    if (length < 0)
        length = 0;
    if (length > static_cast<int>(fixed_text_size) - 1)
        length = static_cast<int>(fixed_text_size) - 1;  // cut, as snprintf cut it
    return out + length;
}

char* append_fixed_6(char* out, double v)
{
    if (std::fabs(v) < exact_limit)
        return append_fixed_exact<6>(out, v);
    return std::isfinite(v) ? append_fixed_large(out, v, 6) : append_not_finite(out, v);
}

char* append_fixed_2(char* out, double v)
{
    if (std::fabs(v) < exact_limit)
        return append_fixed_exact<2>(out, v);
    return std::isfinite(v) ? append_fixed_large(out, v, 2) : append_not_finite(out, v);
}

int format_fixed(char* out, std::size_t size, double v, int decimals)
{
    if (size < fixed_text_size)  // not used by the programs
        return std::snprintf(out, size, "%.*f", decimals, v);
    char* end = append_fixed(out, v, decimals);
    *end = '\0';
    return static_cast<int>(end - out);
}

}  // namespace velorin
