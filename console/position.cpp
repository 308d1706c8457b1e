#include "position.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "block_format.h"
#include "fixed_format.h"
#include "output.h"

namespace velorin {

namespace {

// x truncated toward zero, for x >= 0 (or not a number): below 2^52 by the
// integer conversion, which truncates; from there on every double is whole.
double whole_part(double x)
{
    constexpr double all_whole = 4503599627370496.0;  // 2^52
    return x < all_whole ? static_cast<double>(static_cast<std::int64_t>(x)) : x;
}

// Copies a literal text (without its terminating zero) to out.
template <std::size_t size>
char* put(char* out, const char (&text)[size])
{
    std::memcpy(out, text, size - 1);
    return out + size - 1;
}

char* put(char* out, const char* text)
{
    std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

// Below this magnitude the whole degrees fit in 32 bits and are written as
// integers; larger finite values keep their degrees and minutes as doubles.
constexpr double whole_degrees_limit = 2147483648.0;  // 2^31

// The magnitudes whose decimal degrees take the fast road: whole degrees
// below 1000 even after rounding and carrying, and a fraction that the
// narrow rounding handles. Every map coordinate lies here.
constexpr double fast_low = narrow_low;
constexpr double fast_high = 999.0;
constexpr std::uint64_t millionths = 1000000;
constexpr std::uint64_t hundredths = 100;

// put_coordinate for fast_low <= |v| < fast_high: the same digits composed
// from integers (millionths of a degree, whole degrees and minutes,
// hundredths of a second) with as few branches on the digits as possible.
// The signed decimal degrees of put_coordinate_fast, six decimals.
inline char* put_decimal_fast(char* out, double v)
{
    double a = std::fabs(v);
    *out = '-';
    out += v < 0;
    std::uint64_t units = rounded_units_narrow(a, millionths);
    out = append_below_1000(out, static_cast<unsigned>(units / millionths));
    *out++ = '.';
    return append_six_digits(out, static_cast<unsigned>(units % millionths));
}

char* put_coordinate_fast(char* out, double v)
{
    out = put_decimal_fast(out, v);
    out = put(out, " (");
    dms parts = decompose_angle(v);
    out = append_below_1000(out, static_cast<unsigned>(parts.degrees));
    *out++ = '\xa1';
    out = append_below_100(out, static_cast<unsigned>(parts.minutes));
    *out++ = '\'';
    if (parts.seconds >= narrow_low) {
        std::uint64_t cents = rounded_units_narrow(parts.seconds, hundredths);
        out = append_below_100(out, static_cast<unsigned>(cents / hundredths));
        *out++ = '.';
        out = append_two_digits(out, static_cast<unsigned>(cents % hundredths));
    } else {
        out = append_fixed_2(out, parts.seconds);
    }
    *out++ = '"';
    return out;
}

// Writes "<decimal> (<d>\xa1<m>'<s>\"" for one coordinate at out.
char* put_coordinate(char* out, double v)
{
    double a = std::fabs(v);
    if (a >= fast_low && a < fast_high)
        return put_coordinate_fast(out, v);
    if (!std::isfinite(v)) {
        const char* text = not_finite_text(v);
        out = put(out, text);
        out = put(out, " (");
        out = put(out, text[0] == '-' ? text + 1 : text);
        return put(out, "\xa1" "0'0.00\"");
    }
    dms parts = decompose_angle(v);
    out = append_fixed_6(out, v + 0.0);  // + 0.0: a negative zero is shown as zero
    out = put(out, " (");
    if (std::fabs(v) < whole_degrees_limit) {
        out = append_whole(out, static_cast<std::uint64_t>(parts.degrees));
        out = put(out, "\xa1");
        out = append_whole(out, static_cast<std::uint64_t>(parts.minutes));
    } else {
        out = append_fixed(out, parts.degrees, 0);
        out = put(out, "\xa1");
        out = append_fixed(out, parts.minutes, 0);
    }
    out = put(out, "'");
    out = append_fixed_2(out, parts.seconds);
    return put(out, "\"");
}

}  // namespace

char* append_decimal_degrees(char* out, double v)
{
    double a = std::fabs(v);
    if (a >= fast_low && a < fast_high)
        return put_decimal_fast(out, v);
    if (!std::isfinite(v))
        return put(out, not_finite_text(v));
    return append_fixed_6(out, v + 0.0);  // + 0.0: a negative zero is shown as zero
}

dms decompose_angle(double v)
{
    double a = std::fabs(v);
    double d = whole_part(a);
    double mf = (a - d) * 60;
    double m = whole_part(mf);
    double s = (mf - m) * 60;
    // Seconds whose ceiling is 60 or more, that is, above 59, carry into
    // the minutes.
    if (s > 59) {
        s = 0;
        m = m + 1;
        if (m == 60) {
            m = 0;
            d = d + 1;
        }
    }
    return {d, m, s};
}

std::size_t format_position(char* text, double latitude, double longitude,
                            position_closing closing)
{
    char* out = put_coordinate(text, latitude);
    out = latitude < 0 ? put(out, "S), ") : put(out, "N), ");
    out = put_coordinate(out, longitude);
    bool west = longitude < 0;
    switch (closing) {
    case position_closing::standard:
        out = west ? put(out, "W):") : put(out, "E):");
        break;
    case position_closing::quadrant:
        out = west ? put(out, "W): ") : put(out, "E): ");
        break;
    case position_closing::converter:
        out = west ? put(out, "W)") : put(out, "E)");
        break;
    }
    return static_cast<std::size_t>(out - text);
}

void print_position(double latitude, double longitude, position_closing closing)
{
    char* text = output_reserve(position_text_size);
    output_commit(text + format_position(text, latitude, longitude, closing));
    output_done();
}

}  // namespace velorin
