// C++20 library pieces that the suite uses and that the C++ library of
// Debian's Emscripten (libc++ 13) lacks, supplied for the WebAssembly build
// only: std::bit_cast, and std::from_chars and std::to_chars for double. The
// web build includes this header ahead of every source (-include); with any
// other library it only declares velorin_compat::parse_double and
// velorin_compat::format_double, which the native test of this header
// compares with the native std::from_chars and std::to_chars.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace velorin_compat {

// std::from_chars(first, last, value, format) for a double, as libstdc++
// gives it, for the decimal formats (general, fixed, scientific; hex is
// refused as invalid_argument). The longest prefix of the text that matches
//   [-] digits [. digits] [(e|E) [+|-] digits]    (at least one digit)
//   [-] inf | infinity | nan | nan(letters, digits, _)   (any case)
// is converted, rounded to the nearest double (ties to even). fixed never
// takes an exponent; scientific requires one; general takes one when it is
// complete ("1e" and "1e+" stop before the e). No leading blanks, no "+",
// no "0x" (it reads as 0, stopping at the x).
// Results: errc() with value set; invalid_argument when nothing matches;
// result_out_of_range, value untouched, when a finite text rounds to an
// infinity or a text with a non-zero digit rounds to zero (subnormal
// results are in range).
//   "2.5e1" -> 25   "1e999" -> out of range   "3e-324" -> 4.9406564584124654e-324
inline std::from_chars_result parse_double(const char* first, const char* last, double& value,
                                           std::chars_format format)
{
    const bool allow_fixed = (format & std::chars_format::fixed) == std::chars_format::fixed;
    const bool allow_scientific =
        (format & std::chars_format::scientific) == std::chars_format::scientific;
    const std::from_chars_result invalid{first, std::errc::invalid_argument};
    if (!allow_fixed && !allow_scientific)
        return invalid;

    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    auto starts_with = [&](const char* p, const char* word) {
        for (; *word != '\0'; ++p, ++word)
            if (p == last || lower(*p) != *word)
                return false;
        return true;
    };
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };

    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative)
        ++p;

    // Infinities and not-a-numbers.
    if (starts_with(p, "inf")) {
        p += starts_with(p, "infinity") ? 8 : 3;
        value = negative ? -HUGE_VAL : HUGE_VAL;
        return {p, std::errc()};
    }
    if (starts_with(p, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (is_digit(*q) || (lower(*q) >= 'a' && lower(*q) <= 'z') || *q == '_'))
                ++q;
            if (q != last && *q == ')')
                p = q + 1;
        }
        value = negative ? -NAN : NAN;
        return {p, std::errc()};
    }

    // Mantissa.
    int digits = 0;
    bool nonzero = false;
    for (; p != last && is_digit(*p); ++p, ++digits)
        nonzero = nonzero || *p != '0';
    if (p != last && *p == '.') {
        const char* q = p + 1;
        int fraction = 0;
        for (; q != last && is_digit(*q); ++q, ++fraction)
            nonzero = nonzero || *q != '0';
        if (digits + fraction > 0) {
            p = q;
            digits += fraction;
        }
    }
    if (digits == 0)
        return invalid;

    // Exponent.
    bool has_exponent = false;
    if (allow_scientific && p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-'))
            ++q;
        if (q != last && is_digit(*q)) {
            while (q != last && is_digit(*q))
                ++q;
            p = q;
            has_exponent = true;
        }
    }
    if (!allow_fixed && !has_exponent)
        return invalid;

    // The matched text holds nothing strtod could read differently from the
    // pattern above, so strtod (correctly rounded) gives the value.
    std::string text(first, p);
    const int saved_errno = errno;  // from_chars leaves errno alone
    double converted = std::strtod(text.c_str(), nullptr);
    errno = saved_errno;
    if (std::isinf(converted) || (converted == 0.0 && nonzero))
        return {p, std::errc::result_out_of_range};
    value = converted;
    return {p, std::errc()};
}


// How format_double writes a double, after the three std::to_chars forms
// the tools use.
enum class double_form {
    shortest,        // to_chars(first, last, v): fixed or scientific, the shorter
    shortest_fixed,  // to_chars(first, last, v, chars_format::fixed)
    fixed_digits,    // to_chars(first, last, v, chars_format::fixed, precision)
};

// std::to_chars for a double as libstdc++ gives it, in the three forms
// above. The shortest forms take the fewest significant digits that read
// back as the same double (found by printf's correctly rounded "%.*e" at
// growing precision, each checked by strtod), written in fixed notation
// (from 2^53 on, where every double is whole, its exact digits), or
// in scientific with a signed exponent of at least two digits ("1e+22"),
// whichever is shorter, fixed on a tie; fixed_digits is "%.*f". Infinities
// and NaN are "inf", "-inf", "nan", "-nan". Results: errc() with the end of
// the text; value_too_large, last as the end, when the text does not fit.
//   shortest: 1234 -> "1234"   1e22 -> "1e+22"   0.0001 -> "0.0001"
//             1.5e-7 -> "1.5e-07"
//   shortest_fixed: 1e22 -> "10000000000000000000000"
//   fixed_digits 2: 2.675 -> "2.67" (2.675 is 2.67499999... as a double)
inline std::to_chars_result format_double(char* first, char* last, double value,
                                          double_form form, int precision = 0)
{
    std::string text;
    char buffer[400];
    if (std::isnan(value) || std::isinf(value)) {
        text = std::signbit(value) ? "-" : "";
        text += std::isnan(value) ? "nan" : "inf";
    } else if (form == double_form::fixed_digits) {
        std::snprintf(buffer, sizeof buffer, "%.*f", precision, value);
        text = buffer;
    } else {
        // The fewest digits that read back: "d.ddde+XX" at precision p.
        int p = 0;
        for (; p < 17; ++p) {
            std::snprintf(buffer, sizeof buffer, "%.*e", p, value);
            if (std::strtod(buffer, nullptr) == value)
                break;
        }
        std::snprintf(buffer, sizeof buffer, "%.*e", p, value);
        std::string scientific = buffer;
        bool negative = scientific[0] == '-';
        std::string mantissa = scientific.substr(negative ? 1 : 0, scientific.find('e')
                                                                       - (negative ? 1 : 0));
        int exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
        std::string digits;
        for (char c : mantissa)
            if (c != '.')
                digits += c;
        std::string fixed = negative ? "-" : "";
        int whole = exponent + 1;  // digits before the point
        if (std::fabs(value) >= 9007199254740992.0) {
            // From 2^53 on every double is whole, and its fixed text is
            // written in full, every digit exact.
            std::snprintf(buffer, sizeof buffer, "%.0f", value);
            fixed = buffer;
        } else if (whole <= 0) {
            fixed += "0." + std::string(static_cast<std::size_t>(-whole), '0') + digits;
        } else if (static_cast<std::size_t>(whole) >= digits.size()) {
            fixed += digits + std::string(static_cast<std::size_t>(whole) - digits.size(), '0');
        } else {
            fixed += digits.substr(0, static_cast<std::size_t>(whole)) + "."
                     + digits.substr(static_cast<std::size_t>(whole));
        }
        if (form == double_form::shortest_fixed || fixed.size() <= scientific.size())
            text = fixed;
        else
            text = scientific;
    }
    if (text.size() > static_cast<std::size_t>(last - first))
        return {last, std::errc::value_too_large};
    for (char c : text)
        *first++ = c;
    return {first, std::errc()};
}

}  // namespace velorin_compat

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

template <class To, class From>
    requires(sizeof(To) == sizeof(From))
constexpr To bit_cast(const From& from) noexcept
{
    return __builtin_bit_cast(To, from);
}

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format format = chars_format::general)
{
    return velorin_compat::parse_double(first, last, value, format);
}

inline to_chars_result to_chars(char* first, char* last, double value)
{
    return velorin_compat::format_double(first, last, value,
                                         velorin_compat::double_form::shortest);
}

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format)
{
    // The tools ask only for fixed; scientific and general take the
    // shortest form, which may be either.
    return velorin_compat::format_double(first, last, value,
                                         format == chars_format::fixed
                                             ? velorin_compat::double_form::shortest_fixed
                                             : velorin_compat::double_form::shortest);
}

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format,
                                int precision)
{
    (void)format;  // the tools ask only for fixed with a precision
    return velorin_compat::format_double(first, last, value,
                                         velorin_compat::double_form::fixed_digits, precision);
}

}  // namespace std
#endif
