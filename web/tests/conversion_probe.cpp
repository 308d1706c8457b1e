// Runs the C library conversions that the programs of the suite call, on
// fixed odd inputs and on seeded random ones, and prints one line per case:
//
//   <conversion>|<input>|<result>
//
// Built twice by the Node test (natively against glibc, and with Emscripten
// against its musl-based libc), the two outputs are compared line by line:
// a line that differs is a conversion whose result depends on the C library.
// Inputs and results are printed without the conversions under test: texts
// with every byte outside printable ASCII (and "|", "\") as \xHH, doubles as
// the 16 hex digits of their bits, integers with %lld.
//
//   conversion_probe [RANDOM-CASES]    (default 100000 of each kind)
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

std::string escaped(const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '|' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string bits_of(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    char text[24];
    // Sixteen hex digits, written by hand: no printf in what is compared.
    for (int i = 15; i >= 0; --i) {
        text[i] = "0123456789abcdef"[bits & 15];
        bits >>= 4;
    }
    text[16] = '\0';
    return text;
}

double from_bits(std::uint64_t bits)
{
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void line(const char* conversion, const std::string& input, const std::string& result)
{
    std::printf("%s|%s|%s\n", conversion, input.c_str(), result.c_str());
}

// ------------------------------------------------------------ reading

// As read_pixel reads a line: the field starts at -1.
void probe_scan_long(const std::string& text)
{
    long value = -1;
    int n = std::sscanf(text.c_str(), "%ld", &value);
    line("sscanf %ld", escaped(text),
         "n=" + std::to_string(n) + " v=" + std::to_string(value));
}

// As read_angle reads a line: degrees, minutes, seconds start at
// 99999999.0, 0.0 and 0.0.
void probe_scan_angle(const std::string& text)
{
    double d = 99999999.0, m = 0.0, s = 0.0;
    int n = std::sscanf(text.c_str(), "%lf %lf %lf", &d, &m, &s);
    line("sscanf %lf %lf %lf", escaped(text),
         "n=" + std::to_string(n) + " " + bits_of(d) + " " + bits_of(m) + " " + bits_of(s));
}

void probe_strtod(const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    bool range = errno == ERANGE;
    line("strtod", escaped(text),
         bits_of(v) + " used=" + std::to_string(end - text.c_str()) + " erange=" +
             std::to_string(range ? 1 : 0));
}

void probe_reading(const std::string& text)
{
    probe_scan_long(text);
    probe_scan_angle(text);
    probe_strtod(text);
}

const char* const odd_texts[] = {
    // hexadecimal
    "0x1p3", "0x10", "0X1.8P1", "0x", "0x.", "0xg", "0x1p", "0x1p+", "0x1p-1074", "-0x1p-1075",
    "0x1p99999", "0x.8", "0x1.fffffffffffff8p1023", "0x1.00000000000008p0", "0x1 30", "0 x1",
    // infinities and not-a-numbers
    "inf", "INF", "-inf", "+inf", "infinity", "Infinity", "infinit", "infx", "in", "i", "nan",
    "NaN", "-nan", "nan(123)", "nan(", "nan()", "nan(abc_9)", "nan(a b)", "nanx", "na", "n",
    "inf 30", "47 inf", "47 nan", "47 30 inf", "47 30 nan", "47 -inf",
    // exponents
    "1e", "1e+", "1e-", "1e5", "1E5", "1e+5", "1e-5", "1ex", "1e+x", "1e 5", "100ergs", "1e999",
    "-1e999", "1e-999", "1e-320", "4.9e-324", "2.4703282292062328e-324", "2.4703282292062327e-324",
    "1.7976931348623157e308", "1.7976931348623159e308", "47e0 30e0", "4.7e1 3e1 0e0", ".5e1",
    "5.e-1", "1e0000000000000000000001", "1e-0000000000000000000400", "1e99999999999999999999",
    // long digit strings
    "99999999999999999999999999", "9007199254740993", "9007199254740993.00000000000000000001",
    "9007199254740992.99999999999999999999", "0.1000000000000000055511151231257827021181583404541015625",
    "0.1000000000000000055511151231257827021181583404541015624",
    "0.1000000000000000055511151231257827021181583404541015626",
    "47.00000000000000000000000000000000000000000000000000000000000000000001",
    "00000000000000000000000000000000000000000000000000000000000000000047 30",
    "2147483647", "2147483648", "-2147483648", "-2147483649", "9223372036854775807",
    "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
    "18446744073709551616", "-18446744073709551617",
    // signs, points, blanks
    "+", "-", "+-1", "-+1", "--1", "+ 1", "- 1", "+.5", "-.5", ".", "-.", "..5", "5..", "1.2.3",
    "-0", "-0 30", "-0.0 30 0", " \t\v\f\r47", "47\t30\v0", "47 30 0 junk", "47 30 0 1",
    "\xa0" "47", "47\xa0" "30", "\xef\xbc\x94\xef\xbc\x97", "", " ", "\r", "E", "e", "x",
};

// A random line of characters that numbers are made of, and some that they
// are not.
std::string random_soup(std::mt19937& random)
{
    static const char alphabet[] = "0123456789012345678901234567890123456789"
                                   "..........eeeeEE++++----     \t\v\f\r"
                                   "xXpPiInNfFaAtTyY()_#\x80\xa0\xff";
    constexpr std::size_t letters = sizeof alphabet - 1;
    std::string text;
    std::size_t length = 1 + random() % 40;
    while (text.size() < length)
        text += alphabet[random() % letters];
    return text;
}

std::string random_digits(std::mt19937& random, std::size_t count)
{
    std::string digits;
    while (digits.size() < count)
        digits += static_cast<char>('0' + random() % 10);
    return digits;
}

// One to four fields of well-formed or nearly well-formed numbers.
std::string random_numbers(std::mt19937& random)
{
    static const char* const separators[] = {" ", "  ", "\t", " \r", "", ",", "x"};
    std::string text;
    int fields = 1 + static_cast<int>(random() % 4);
    for (int f = 0; f < fields; ++f) {
        if (f > 0)
            text += separators[random() % 7];
        switch (random() % 5) {
        case 0: text += "-"; break;
        case 1: text += "+"; break;
        default: break;
        }
        auto length = [&random]() -> std::size_t {
            std::size_t pick = random() % 10;
            return pick < 7 ? pick : 10 + random() % 400;
        };
        if (random() % 8 == 0) {
            text += random() % 2 ? "0x" : "0X";
            static const char hex[] = "0123456789abcdefABCDEF";
            for (std::size_t i = length(); i > 0; --i)
                text += hex[random() % 22];
            if (random() % 2 == 0) {
                text += ".";
                for (std::size_t i = random() % 16; i > 0; --i)
                    text += hex[random() % 22];
            }
            if (random() % 2 == 0) {
                text += random() % 2 ? "p" : "P";
                text += random() % 2 ? "-" : "";
                text += random_digits(random, random() % 5);
            }
            continue;
        }
        text += random_digits(random, length());
        if (random() % 2 == 0)
            text += "." + random_digits(random, length());
        if (random() % 3 == 0) {
            text += random() % 2 ? "e" : "E";
            switch (random() % 3) {
            case 0: text += "-"; break;
            case 1: text += "+"; break;
            default: break;
            }
            text += random_digits(random, random() % 5);
        }
    }
    return text;
}

// ------------------------------------------------------------ formatting

void probe_format(const char* format, double v)
{
    char text[2048];
    std::snprintf(text, sizeof text, format, v);
    line(format, bits_of(v), escaped(text));
}

void probe_formats(double v)
{
    probe_format("%17.10E", v);
    probe_format("%.1f", v);
    probe_format("%.2f", v);
    if (std::fabs(v) < 1e30 || !std::isfinite(v)) {
        probe_format("%.6f", v);
        probe_format("%.0f", v);
    }
    probe_format("%G", v);
}

// 64 random bits. (Each draw is its own statement: the order in which the
// operands of one expression are evaluated differs between compilers.)
std::uint64_t random_bits(std::mt19937& random)
{
    std::uint64_t high = random();
    std::uint64_t low = random();
    return high << 32 | low;
}

// A random double: any bits, or a decimal value a user or a fit gives
// (k / 10^j), or a value on a rounding tie of the formats (k / 2^j).
double random_value(std::mt19937& random)
{
    switch (random() % 4) {
    case 0: {
        return from_bits(random_bits(random));
    }
    case 1: {
        double k = static_cast<double>(static_cast<std::int64_t>(random()) - 0x80000000LL);
        static const double powers_of_ten[] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,
                                               1e6, 1e7, 1e8, 1e9, 1e10, 1e11};
        return k / powers_of_ten[random() % 12];
    }
    case 2: {
        double k = static_cast<double>(random() % 2000000) - 1000000.0;
        return std::ldexp(k, -static_cast<int>(random() % 12));
    }
    default: {
        // Any exponent in the range of map coordinates and coefficients.
        std::uint64_t mantissa = random_bits(random) & ((std::uint64_t{1} << 52) - 1);
        std::uint64_t exponent = 1023 - 40 + random() % 70;
        std::uint64_t sign = random() % 2;
        return from_bits(sign << 63 | exponent << 52 | mantissa);
    }
    }
}

// ------------------------------------------------------------ mathematics

void probe_maths(std::mt19937& random)
{
    double a = random_value(random);
    double b = random_value(random);
    line("atan", bits_of(a), bits_of(std::atan(a)));
    line("hypot", bits_of(a) + " " + bits_of(b), bits_of(std::hypot(a, b)));
    double p = std::fabs(a);
    line("log", bits_of(p), bits_of(std::log(p)));
}

}  // namespace

int main(int argc, char** argv)
{
    long cases = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;

    for (const char* text : odd_texts)
        probe_reading(text);
    std::mt19937 random(20261212);
    for (long i = 0; i < cases; ++i)
        probe_reading(random_soup(random));
    for (long i = 0; i < cases; ++i)
        probe_reading(random_numbers(random));

    static const double special[] = {
        0.0, -0.0, HUGE_VAL, -HUGE_VAL, NAN, -NAN, 1.7976931348623157e308, 2.2250738585072014e-308,
        4.9406564584124654e-324, 0.125, 0.375, 2.5, 0.5, 1.5, 1.25, 0.05, 0.15, 0.25, 0.35,
        1e22, 1e23, 9007199254740993.0, 1e300, -1e-300, 59.995, 59.999999, 47.99999,
        48.0163888, 0.0000005, 0.0000015, 123456789012.345678,
    };
    for (double v : special)
        probe_formats(v);
    for (long i = 0; i < cases; ++i)
        probe_formats(random_value(random));

    for (long i = 0; i < cases; ++i)
        probe_maths(random);

    return std::fflush(stdout) == 0 ? 0 : 1;
}
