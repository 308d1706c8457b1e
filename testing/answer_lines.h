// Random answer lines for the differential tests of the angle reading:
// mostly numbers as users type them, and every odd form the C library's
// reader takes or refuses. Also the number of cases such a test runs.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace velorin {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr long sanitizer_divisor = 20;
#else
inline constexpr long sanitizer_divisor = 1;
#endif

// How many cases a test runs for a base count of the release build: fewer
// under the sanitizers (their build runs the same code, only slower), and
// VELORIN_DIFFERENTIAL_SCALE=N times as many, which the long run of the
// test suite uses.
inline long scaled(long base)
{
    long factor = 1;
    if (const char* text = std::getenv("VELORIN_DIFFERENTIAL_SCALE"))
        factor = std::max(1L, std::atol(text));
    return base * factor / sanitizer_divisor;
}

// A random digit string of 1 to n digits.
inline std::string digit_run(std::mt19937_64& random, int n)
{
    std::string text;
    for (int i = 1 + static_cast<int>(random() % static_cast<unsigned>(n)); i > 0; --i)
        text += static_cast<char>('0' + random() % 10);
    return text;
}

// One field of an answer line: mostly numbers as users type them, and every
// odd form the C library's reader takes or refuses.
inline std::string answer_field(std::mt19937_64& random)
{
    static const char* const odd[] = {
        "inf", "-inf", "INF", "Infinity", "infinit", "infx", "nan", "NaN", "-nan", "nan(", "nan()",
        "nan(12ab)", "nan(_)", "nan(1", "0x", "0X", "0x.", "0x.p1", "0x1p", "0x1p+", "0x1P-2",
        "0x1.8p1", "0xAbC.dEp-3", "0x1p99999", "-0x.8", "1e", "1e+", "1e-", "12e", "1E5", "1e-5",
        "2.5e1", ".5e1", "5.e-1", "1e400", "1e-400", "4.9e-324", "2.2250738585072011e-308",
        "-", "+", ".", "-.", "+.5", "-0", "0", "00", "e5", "x", "\xa1", "'", "\"", "--5", "+-5",
        "9007199254740993", "179769313486231570000000000000000000000000000000000000",
        "0.1000000000000000055511151231257827", "47,5", "47,", ",5", "1,2,3", "1.2.3",
    };
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::string sign = random() % 4 == 0 ? (random() % 2 ? "-" : "+") : "";
    char text[64];
    switch (random() % 10) {
    case 0:
    case 1:  // "%.6f" style, as the benchmark and the maps give them
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 8),
                      unit(random) * 200.0 - 100.0);
        return text;
    case 2:  // whole numbers, minutes and seconds
        return sign + std::to_string(random() % 200);
    case 3: {  // digits, a mark, digits: every length up to well past 8 digits
        std::string whole = random() % 5 == 0 ? "" : digit_run(random, 12);
        std::string mark = random() % 4 == 0 ? "" : (random() % 3 == 0 ? "," : ".");
        std::string part = mark.empty() || random() % 5 == 0 ? "" : digit_run(random, 12);
        return sign + whole + mark + part;
    }
    case 4: {  // long digit strings: past 19 digits and 2^53
        std::string text = sign + digit_run(random, 40);
        if (random() % 2)
            text += '.';
        return text + digit_run(random, 30);
    }
    case 5:  // leading zeros and many decimals
        return sign + std::string(random() % 20, '0') + "." + digit_run(random, 30);
    case 6:
    case 7:  // the odd forms, with a sign now and then
        return sign + odd[random() % (sizeof odd / sizeof odd[0])];
    case 8: {  // a number with trailing letters or an exponent
        static const char* const tails[] = {"e", "e5", "E-2", "x", "abc", "p3", ".", "..", ",", "'"};
        return std::to_string(random() % 100) + tails[random() % 10];
    }
    default: {  // a few random bytes, now and then a zero byte
        std::string bytes;
        for (int i = 1 + static_cast<int>(random() % 4); i > 0; --i)
            bytes += static_cast<char>(random() % 256);
        return bytes;
    }
    }
}

// A whole answer line: leading blanks, one to four fields with blanks of
// every kind between them, sometimes glued together, now and then long.
inline std::string answer_line(std::mt19937_64& random)
{
    static const char* const blanks[] = {" ", "  ", "\t", " \t ", "\v", "\f", "\r", ""};
    std::string line;
    if (random() % 5 == 0)
        line += blanks[random() % 7];
    if (random() % 20 == 0)
        line += std::string(random() % 80, ' ');
    int fields = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < fields; ++i) {
        if (i > 0)
            line += blanks[random() % 8];
        line += answer_field(random);
    }
    if (random() % 6 == 0)
        line += blanks[random() % 7];
    // The line ends at its line end; the exit answer is not read here.
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    if (!line.empty() && (line[0] == 'E' || line[0] == 'e'))
        line[0] = ' ';
    return line;
}

}  // namespace velorin
