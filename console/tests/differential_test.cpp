// The fast position display and angle reading against the plain C library
// road they replace: snprintf for the text of a position, sscanf for the
// fields of an answer line. Millions of seeded values and lines, common and
// odd alike; every byte and every double must agree.
//
// The count is scaled down under the sanitizers (their build runs the same
// code, only slower); VELORIN_DIFFERENTIAL_SCALE=N multiplies it, which the
// long run of the test suite uses.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "answer_lines.h"
#include "console_state.h"
#include "entry.h"
#include "float_scan.h"
#include "input.h"
#include "position.h"
#include "reference_angle.h"
#include "reference_position.h"

namespace velorin {

namespace {

// ---------------------------------------------------------------- display

std::string shown(double latitude, double longitude)
{
    static char text[position_text_size];
    std::size_t length = format_position(text, latitude, longitude, position_closing::converter);
    return std::string(text, length);
}

// A value of one of the kinds where the display could go wrong.
double display_value(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double sign = random() % 2 ? -1.0 : 1.0;
    switch (random() % 8) {
    case 0:  // anywhere on the globe
        return sign * 180.0 * unit(random);
    case 1: {  // a whole minute, or second, and a few units in the last place around it
        double minute = static_cast<double>(random() % (181 * 60)) / 60;
        double second = static_cast<double>(random() % 3600) / 3600;
        double v = random() % 2 ? minute : std::trunc(minute) + second;
        for (int steps = static_cast<int>(random() % 9) - 4; steps != 0; steps += steps < 0 ? 1 : -1)
            v = std::nextafter(v, steps < 0 ? 0.0 : 1000.0);
        return sign * v;
    }
    case 2: {  // around the carry of the seconds at 59
        double v = static_cast<double>(random() % 180) + static_cast<double>(random() % 60) / 60
                   + (59.0 + (unit(random) - 0.5) * 1e-6) / 3600;
        return sign * v;
    }
    case 3: {  // near the ties of the sixth decimal: k + 0.5 millionths
        double v = (static_cast<double>(random() % 180000000) + 0.5) / 1e6;
        return sign * std::nextafter(v, random() % 2 ? 0.0 : 1000.0);
    }
    case 4:  // small: the edge of the fast road (2^-8) and below
        return sign * std::ldexp(unit(random), -static_cast<int>(random() % 40));
    case 5:  // large: degrees of up to 1000 and beyond 32 bits
        return sign * std::ldexp(unit(random), static_cast<int>(random() % 64));
    case 6: {  // any finite bit pattern
        double v;
        do {
            std::uint64_t bits = random();
            std::memcpy(&v, &bits, sizeof v);
        } while (!std::isfinite(v));
        return v;
    }
    default:  // exact binary fractions, where printf's ties lie
        return sign * std::ldexp(static_cast<double>(random() % 100000000),
                                 -static_cast<int>(random() % 30));
    }
}

TEST(Differential, PositionTextAgreesWithSnprintf)
{
    std::mt19937_64 random(1950);
    long count = scaled(500000);
    for (long i = 0; i < count; ++i) {
        double latitude = display_value(random);
        double longitude = display_value(random);
        ASSERT_EQ(reference_position(latitude, longitude), shown(latitude, longitude))
            << std::hexfloat << latitude << " " << longitude;
    }
}

// ---------------------------------------------------------------- reading

bool same_double(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Standard output sent to /dev/null while an object of this lives: the
// prompts and bells of millions of answers are of no interest.
class output_discarded {
public:
    output_discarded()
    {
        std::fflush(stdout);
        saved_ = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~output_discarded()
    {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }
    output_discarded(const output_discarded&) = delete;
    output_discarded& operator=(const output_discarded&) = delete;

private:
    int saved_;
};

TEST(Differential, AnswerLinesAgreeWithSscanf)
{
    std::mt19937_64 random(1951);
    const long count = scaled(1000000);
    constexpr long batch = 10000;
    output_discarded quiet;
    for (long done = 0; done < count; done += batch) {
        // A batch of lines goes to read_angle as standard input, each line
        // followed by an exit answer: a refused line makes read_angle go
        // on to the exit answer, an accepted one leaves it for the next
        // read. Lines of plain numbers are judged in the input buffer,
        // the others after read_line; both roads are taken here.
        std::vector<std::string> lines(batch);
        std::vector<double> limits(batch);
        std::string input;
        for (long i = 0; i < batch; ++i) {
            lines[i] = answer_line(random);
            limits[i] = random() % 2 ? 90.0 : 180.0;
            input += lines[i] + "\nE\n";
        }
        input_from_memory(input.data(), input.size());
        for (long i = 0; i < batch; ++i) {
            const std::string& text = lines[i];
            exit_requested = false;
            double value = read_angle("", -limits[i], limits[i]);
            bool accepted = !exit_requested;
            double expected = 0.0;
            ASSERT_EQ(reference_angle(text, -limits[i], limits[i], expected), accepted) << text;
            if (accepted) {
                ASSERT_TRUE(same_double(expected, value)) << text << ": " << value;
                input_line exit_answer;
                ASSERT_TRUE(read_line(exit_answer));
                ASSERT_STREQ("E", exit_answer.text);
            }

            // The conversion on its own, with no commas, on arbitrary text.
            std::string plain = text.substr(0, std::strlen(text.c_str()));
            double fields[3] = {1.5, 2.5, 3.5}, reference[3] = {1.5, 2.5, 3.5};
            scan_angle_fields(plain.c_str(), fields[0], fields[1], fields[2]);
            std::sscanf(plain.c_str(), "%lf %lf %lf", &reference[0], &reference[1], &reference[2]);
            for (int f = 0; f < 3; ++f)
                ASSERT_TRUE(same_double(reference[f], fields[f])) << plain << " field " << f;
        }
        input_line after;
        ASSERT_FALSE(read_line(after));
    }
}

// The line reader and angle_from_line, the road of every line that is not
// plain, on the same kind of lines.
TEST(Differential, AnswerLinesReadWholeAgreeWithSscanf)
{
    std::mt19937_64 random(1952);
    const long count = scaled(300000);
    constexpr long batch = 10000;
    for (long done = 0; done < count; done += batch) {
        std::vector<std::string> lines(batch);
        std::string input;
        for (std::string& line : lines) {
            line = answer_line(random);
            input += line + "\n";
        }
        input_from_memory(input.data(), input.size());
        for (const std::string& text : lines) {
            const double limit = random() % 2 ? 90.0 : 180.0;
            input_line line;
            ASSERT_TRUE(read_line(line));
            double value = 0.0, expected = 0.0;
            bool accepted = angle_from_line(line, -limit, limit, value);
            ASSERT_EQ(reference_angle(text, -limit, limit, expected), accepted) << text;
            if (accepted) {
                ASSERT_TRUE(same_double(expected, value)) << text << ": " << value;
            }
        }
        input_line after;
        ASSERT_FALSE(read_line(after));
    }
}

// A line as read_pixel may get it: whole numbers of every length and sign,
// near the limits of 32 and 64 bits, with blanks, signs and tails.
std::string pixel_line(std::mt19937_64& random)
{
    static const char* const blanks[] = {"", " ", "  ", "\t", "\v", "\f", "\r", " \t"};
    static const char* const signs[] = {"", "", "", "-", "+", "--", "+-", "-+"};
    static const char* const tails[] = {"", "", "", "abc", ".9", ",5", "e3", "x", " 12", "\xa0"};
    static const char* const edges[] = {
        "2147483647", "2147483648", "-2147483648", "-2147483649", "9223372036854775807",
        "9223372036854775808", "9223372036854775809", "18446744073709551616",
        "99999999999999999999999", "0", "00", "-1", "0x10", "-0"};
    std::string line = blanks[random() % 8];
    line += signs[random() % 8];
    switch (random() % 4) {
    case 0:
        line += std::to_string(random() % 100000);
        break;
    case 1:
        line += edges[random() % (sizeof edges / sizeof edges[0])];
        break;
    case 2:
        line += digit_run(random, 30);
        break;
    default:
        line += answer_field(random);
        break;
    }
    line += tails[random() % 10];
    return line;
}

TEST(Differential, WholeNumbersAgreeWithSscanf)
{
    std::mt19937_64 random(1953);
    const long count = scaled(1000000);
    for (long i = 0; i < count; ++i) {
        std::string line = pixel_line(random);
        std::int64_t value = -7;
        long expected = -7;
        bool converted = scan_whole_field(line.c_str(), value);
        ASSERT_EQ(std::sscanf(line.c_str(), "%ld", &expected) == 1, converted) << line;
        ASSERT_EQ(expected, value) << line;
    }
}

// A "%lf" field where correct rounding is hard: the exact decimal text of a
// point halfway between two neighbouring doubles (a long double holds it
// exactly, glibc's printf writes it exactly), or of a double itself, cut or
// nudged in its last digits; long runs of digits; hexadecimal numbers with
// many digits; values at the edges of the range.
std::string hard_field(std::mt19937_64& random)
{
    char text[1200];
    double d;
    do {
        std::uint64_t bits = random();
        std::memcpy(&d, &bits, sizeof d);
    } while (!std::isfinite(d));
    if (random() % 3 == 0)  // near the subnormal range and the largest values
        d = std::ldexp(static_cast<double>(random() % 4503599627370496ULL),
                       random() % 2 ? -1074 : 971);
    long double between = (static_cast<long double>(d)
                           + static_cast<long double>(std::nextafter(d, INFINITY)))
                          / 2;
    switch (random() % 6) {
    case 0:  // the halfway point, exactly or cut after 17 to 800 digits
    case 1: {
        int digits = random() % 2 ? 800 : 17 + static_cast<int>(random() % 40);
        std::snprintf(text, sizeof text, "%.*Le", digits, between);
        std::string field = text;
        if (random() % 2) {  // nudge the last digit of the mantissa
            std::size_t e = field.find('e');
            char& last = field[e - 1];
            last = last == '9' ? '8' : static_cast<char>(last + 1);
        }
        return field;
    }
    case 2:  // a double's own digits, as many as printf gives
        std::snprintf(text, sizeof text, "%.*e", static_cast<int>(random() % 30), d);
        return text;
    case 3: {  // a thousand digits and a point somewhere
        std::string field = digit_run(random, 1000);
        auto at = static_cast<std::ptrdiff_t>(random() % field.size());
        field.insert(field.begin() + at, '.');
        if (random() % 2) {
            field += "e-";
            field += std::to_string(random() % 1400);
        }
        return field;
    }
    case 4: {  // hexadecimal, exact or with many digits
        std::snprintf(text, sizeof text, "%a", d);
        if (random() % 2)
            return text;
        std::string field = "0x";
        field += digit_run(random, 40);
        field += '.';
        field += digit_run(random, 40);
        field += 'p';
        field += std::to_string(static_cast<int>(random() % 2200) - 1100);
        return field;
    }
    default: {  // huge exponents
        std::string field = digit_run(random, 3);
        field += random() % 2 ? "e" : "e-";
        field += digit_run(random, 12);
        return field;
    }
    }
}

TEST(Differential, DoubleFieldsAgreeWithSscanf)
{
    std::mt19937_64 random(1954);
    const long count = scaled(100000);
    for (long i = 0; i < count; ++i) {
        std::string field = random() % 2 ? hard_field(random) : answer_field(random);
        if (random() % 4 == 0)
            field = std::string(" \t", random() % 3) + field + " 5";
        std::string text = field.substr(0, std::strlen(field.c_str()));
        double value = -7.0, expected = -7.0;
        int used = -1;
        const char* end = scan_double_field(text.c_str(), value);
        bool converted = std::sscanf(text.c_str(), "%lf%n", &expected, &used) == 1;
        ASSERT_EQ(converted, end != nullptr) << text;
        if (converted) {
            ASSERT_TRUE(same_double(expected, value)) << text << ": " << value << " " << expected;
            ASSERT_EQ(used, end - text.c_str()) << text;
        }
    }
}

}  // namespace

}  // namespace velorin
