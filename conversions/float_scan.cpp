#include "float_scan.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "characters.h"

namespace velorin {

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int hex_value(char c)
{
    if (is_digit(c))
        return c - '0';
    c = lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The not-a-number values that glibc's strtod gives for "nan" and "-nan".
constexpr std::uint64_t quiet_nan_bits = 0x7FF8000000000000;
constexpr std::uint64_t sign_bit = 0x8000000000000000;

double with_sign(double magnitude, bool negative)
{
    return negative ? -magnitude : magnitude;
}

// ------------------------------------------------------------ rounding

// q * 2^e, rounded to the nearest double, ties to even, where sticky says
// that the exact value lies a little above q * 2^e (some bit below q was
// set). Correct across the whole range: a mantissa of 53 bits for normal
// numbers, fewer for the subnormal ones (last place 2^-1074), an infinity
// from 2^1024 on.
//   (3, -1, false) -> 1.5    (2^53 + 1, 0, false) -> 2^53 (tie to even)
double round_to_double(std::uint64_t q, long e, bool sticky, bool negative)
{
    constexpr int mantissa_bits = 53;
    constexpr long smallest_exponent = -1022;  // of a normal number
    constexpr long last_place_limit = -1074;   // 2^-1074, the smallest subnormal
    constexpr long largest_exponent = 1023;
    if (q == 0)
        return with_sign(0.0, negative);
    long length = 64 - std::countl_zero(q);
    long leading = length - 1 + e;  // the exponent of q's leading bit
    if (leading > largest_exponent)
        return with_sign(INFINITY, negative);
    long last_place = leading >= smallest_exponent ? leading - (mantissa_bits - 1)
                                                   : last_place_limit;
    long drop = last_place - e;  // bits of q below the last place
    std::uint64_t kept = 0;
    if (drop <= 0) {
        kept = q << -drop;  // fits: q has at most 53 bits here
    } else if (drop <= 64) {
        kept = drop == 64 ? 0 : q >> drop;
        std::uint64_t rest = drop == 64 ? q : q & ((std::uint64_t{1} << drop) - 1);
        std::uint64_t half = std::uint64_t{1} << (drop - 1);
        if (rest > half || (rest == half && (sticky || (kept & 1) != 0)))
            ++kept;
    }  // else: below half of the last place, zero
    return with_sign(std::ldexp(static_cast<double>(kept), static_cast<int>(last_place)),
                     negative);
}

// ------------------------------------------------------------ big numbers

// A whole number of up to 4096 bits in 32-bit limbs, lowest first: room
// for the largest this reader builds, 10^1125 (800 digits and a value near
// the smallest subnormal) shifted left by 56 bits.
struct big_number {
    static constexpr int capacity = 128;
    std::uint32_t limb[capacity];
    int used;
};

void set_small(big_number& a, std::uint32_t value)
{
    a.limb[0] = value;
    a.used = value != 0 ? 1 : 0;
}

// a = a * factor + addend.
void multiply_add(big_number& a, std::uint32_t factor, std::uint32_t addend)
{
    std::uint64_t carry = addend;
    for (int i = 0; i < a.used; ++i) {
        std::uint64_t product = std::uint64_t{a.limb[i]} * factor + carry;
        a.limb[i] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0)
        a.limb[a.used++] = static_cast<std::uint32_t>(carry);
}

// a = a * 10^power.
void multiply_power_of_ten(big_number& a, long power)
{
    constexpr std::uint32_t nine_digits = 1000000000;
    for (; power >= 9; power -= 9)
        multiply_add(a, nine_digits, 0);
    std::uint32_t rest = 1;
    for (; power > 0; --power)
        rest *= 10;
    multiply_add(a, rest, 0);
}

long bit_length(const big_number& a)
{
    if (a.used == 0)
        return 0;
    return 32L * (a.used - 1) + (32 - std::countl_zero(a.limb[a.used - 1]));
}

// a = a * 2^shift.
void shift_left(big_number& a, long shift)
{
    if (a.used == 0 || shift == 0)
        return;
    int limbs = static_cast<int>(shift / 32);
    int bits = static_cast<int>(shift % 32);
    int used = a.used + limbs + 1;
    for (int i = used - 1; i >= 0; --i) {
        int from = i - limbs;
        std::uint64_t high = from >= 0 && from < a.used ? a.limb[from] : 0;
        std::uint64_t low = from - 1 >= 0 && from - 1 < a.used ? a.limb[from - 1] : 0;
        a.limb[i] = static_cast<std::uint32_t>(((high << 32 | low) << bits) >> 32);
    }
    a.used = used;
    while (a.used > 0 && a.limb[a.used - 1] == 0)
        --a.used;
}

// a = a / 2, dropping the lowest bit.
void halve(big_number& a)
{
    for (int i = 0; i < a.used; ++i) {
        std::uint32_t next = i + 1 < a.used ? a.limb[i + 1] : 0;
        a.limb[i] = (a.limb[i] >> 1) | (next << 31);
    }
    while (a.used > 0 && a.limb[a.used - 1] == 0)
        --a.used;
}

int compare(const big_number& a, const big_number& b)
{
    if (a.used != b.used)
        return a.used < b.used ? -1 : 1;
    for (int i = a.used - 1; i >= 0; --i)
        if (a.limb[i] != b.limb[i])
            return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
}

// a = a - b, for a >= b.
void subtract(big_number& a, const big_number& b)
{
    std::int64_t borrow = 0;
    for (int i = 0; i < a.used; ++i) {
        std::int64_t difference = std::int64_t{a.limb[i]} - (i < b.used ? b.limb[i] : 0) - borrow;
        borrow = difference < 0 ? 1 : 0;
        a.limb[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
    }
    while (a.used > 0 && a.limb[a.used - 1] == 0)
        --a.used;
}

// ------------------------------------------------------------ conversions

// digits (significant decimal digits, no leading zero, at most
// most_significant of them) * 10^exponent, correctly rounded; more says
// that nonzero digits followed those kept. The quotient q = n * 2^s / d of
// the numerator n = digits * 10^max(exponent, 0) and the denominator
// d = 10^max(-exponent, 0) is formed with s chosen so that q has 55 or 56
// bits; the remainder, and more, tell whether anything lies below q.
// Digits beyond the 800th cannot change the rounding except through more:
// every point halfway between two doubles has at most 767 significant
// digits.
//   ("1", 1, 1) -> 10   ("5", 1, -1) -> 0.5   ("247032822920623272", 18, -341) -> 0
double decimal_value(const char* digits, int count, long exponent, bool more, bool negative)
{
    constexpr long largest_power = 309;    // 10^310 > DBL_MAX
    constexpr long smallest_power = -325;  // 10^-324 < half the smallest subnormal
    long power = count - 1 + exponent;     // the value lies in [10^power, 10^(power+1))
    if (power > largest_power)
        return with_sign(INFINITY, negative);
    if (power < smallest_power)
        return with_sign(0.0, negative);
    big_number numerator;
    set_small(numerator, 0);
    for (int i = 0; i < count; ++i)
        multiply_add(numerator, 10, static_cast<std::uint32_t>(digits[i] - '0'));
    big_number denominator;
    set_small(denominator, 1);
    if (exponent >= 0)
        multiply_power_of_ten(numerator, exponent);
    else
        multiply_power_of_ten(denominator, -exponent);
    constexpr long quotient_bits = 55;
    long shift = bit_length(denominator) - bit_length(numerator) + quotient_bits;
    if (shift >= 0)
        shift_left(numerator, shift);
    else
        shift_left(denominator, -shift);
    // Binary long division: the quotient is below 2^56.
    constexpr int top_bit = 56;
    shift_left(denominator, top_bit);
    std::uint64_t q = 0;
    for (int bit = top_bit; bit >= 0; --bit) {
        if (compare(numerator, denominator) >= 0) {
            subtract(numerator, denominator);
            q |= std::uint64_t{1} << bit;
        }
        halve(denominator);
    }
    return round_to_double(q, -shift, numerator.used != 0 || more, negative);
}

// A decimal exponent's digits at p (up to end), saturated far beyond any
// exponent that matters.
long exponent_value(const char*& p, const char* end)
{
    constexpr long saturation = 100000;
    long value = 0;
    for (; p < end && is_digit(*p); ++p)
        if (value < saturation)
            value = value * 10 + (*p - '0');
    return value;
}

// Whether an exponent mark at p (up to end) is followed by [sign] digit,
// that is, belongs to the number; moves p to the digits if so.
bool exponent_follows(const char*& p, const char* end)
{
    const char* q = p + 1;
    if (q < end && (*q == '+' || *q == '-'))
        ++q;
    if (q < end && is_digit(*q)) {
        ++p;
        return true;
    }
    return false;
}

// strtod's value of the decimal number at the start of [p, end) (after the
// sign): digits with one point and an optional exponent. Returns false
// when there is no digit.
bool decimal_number(const char* p, const char* end, bool negative, double& value)
{
    constexpr int most_significant = 800;
    char digits[most_significant];
    int count = 0;
    long exponent = 0;
    bool any_digit = false;
    bool more = false;  // a nonzero digit beyond those kept
    for (; p < end && is_digit(*p); ++p) {
        any_digit = true;
        if (count == most_significant) {
            ++exponent;
            more = more || *p != '0';
        } else if (count > 0 || *p != '0') {
            digits[count++] = *p;
        }
    }
    if (p < end && *p == '.')
        for (++p; p < end && is_digit(*p); ++p) {
            any_digit = true;
            if (count == most_significant) {
                more = more || *p != '0';
            } else {
                if (count > 0 || *p != '0')
                    digits[count++] = *p;
                --exponent;
            }
        }
    if (!any_digit)
        return false;
    if (p < end && lower(*p) == 'e' && exponent_follows(p, end)) {
        bool minus = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        long e = exponent_value(p, end);
        exponent += minus ? -e : e;
    }
    while (count > 0 && digits[count - 1] == '0') {  // trailing zeros: no value
        --count;
        ++exponent;
    }
    value = count == 0 ? with_sign(0.0, negative)
                       : decimal_value(digits, count, exponent, more, negative);
    return true;
}

// strtod's value of the hexadecimal number at p (after "0x"), up to end:
// hex digits with one point and an optional binary exponent. Without a
// digit it is the "0" before the "x". The first 15 significant digits (60
// bits) are kept, the rest only say whether anything lies below.
double hex_number(const char* p, const char* end, bool negative)
{
    constexpr std::uint64_t keep_limit = std::uint64_t{1} << 56;
    std::uint64_t mantissa = 0;
    long exponent = 0;
    bool sticky = false;
    bool any_digit = false;
    for (int d; p < end && (d = hex_value(*p)) >= 0; ++p) {
        any_digit = true;
        if (mantissa < keep_limit) {
            mantissa = mantissa * 16 + static_cast<unsigned>(d);
        } else {
            exponent += 4;
            sticky = sticky || d != 0;
        }
    }
    if (p < end && *p == '.')
        for (int d; ++p < end && (d = hex_value(*p)) >= 0;) {
            any_digit = true;
            if (mantissa < keep_limit) {
                mantissa = mantissa * 16 + static_cast<unsigned>(d);
                exponent -= 4;
            } else {
                sticky = sticky || d != 0;
            }
        }
    if (!any_digit)
        return with_sign(0.0, negative);
    if (p < end && lower(*p) == 'p' && exponent_follows(p, end)) {
        bool minus = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        long e = exponent_value(p, end);
        exponent += minus ? -e : e;
    }
    return round_to_double(mantissa, exponent, sticky, negative);
}

// Takes the letters of word (lower case) at p, in either case.
bool take_word(const char*& p, const char* word)
{
    for (; *word != '\0'; ++word, ++p)
        if (lower(*p) != *word)
            return false;
    return true;
}

}  // namespace

const char* scan_double_field(const char* p, double& value)
{
    while (is_blank(*p))
        ++p;
    if (*p == '\0')
        return nullptr;
    const char* start = p;
    bool negative = *p == '-';
    bool signed_number = *p == '+' || *p == '-';
    if (signed_number)
        ++p;
    if (*p == '\0')
        return nullptr;

    if (lower(*p) == 'n') {
        if (!take_word(p, "nan"))
            return nullptr;
        value = std::bit_cast<double>(quiet_nan_bits | (negative ? sign_bit : 0));
        return p;
    }
    if (lower(*p) == 'i') {
        if (!take_word(p, "inf"))
            return nullptr;
        if (lower(*p) == 'i' && !take_word(p, "inity"))
            return nullptr;
        value = with_sign(INFINITY, negative);
        return p;
    }

    // The longest text that may belong to a number.
    const char* number = p;
    bool hex = false;
    bool got_digit = false;
    bool got_dot = false;
    bool got_exponent = false;
    char exponent_mark = 'e';
    if (*p == '0') {
        ++p;
        if (lower(*p) == 'x') {
            hex = true;
            exponent_mark = 'p';
            ++p;
        } else {
            got_digit = true;
        }
    }
    for (;; ++p) {
        char c = *p;
        if (is_digit(c) || (!got_exponent && hex && hex_value(c) >= 0))
            got_digit = true;
        else if (got_exponent && lower(p[-1]) == exponent_mark && (c == '-' || c == '+'))
            continue;
        else if (got_digit && !got_exponent && lower(c) == exponent_mark)
            got_exponent = got_dot = true;
        else if (!got_dot && c == '.')
            got_dot = true;
        else
            break;
    }
    long taken = p - start;
    if (taken == (signed_number ? 1 : 0) || (hex && taken == 2 + (signed_number ? 1 : 0)))
        return nullptr;
    if (hex) {
        value = hex_number(number + 2, p, negative);
        return p;
    }
    if (!decimal_number(number, p, negative, value))
        return nullptr;
    return p;
}

}  // namespace velorin
