#include "entry.h"

#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "characters.h"
#include "console_state.h"
#include "float_scan.h"
#include "input.h"
#include "output.h"

namespace {

// The value a degrees field keeps when the line does not supply it; far
// outside every bound the programs pass, so such a line is refused.
constexpr double degrees_unset = 99999999.0;
// The integer field keeps this when the line holds no number; a typed -1 is
// refused just the same.
constexpr std::int64_t pixel_unset = -1;

void show_prompt(const char* prompt)
{
    output_write(prompt, std::strlen(prompt));
    output_done();
}

// Reads the answer. Returns true when the line is to be examined; false
// when the exit answer was given or input has ended, in which case the
// caller returns 0 at once.
bool take_answer(input_line& line)
{
    if (!read_line(line)) {
        input_ended = true;
        return false;
    }
    if (is_exit_answer(line)) {
        exit_requested = true;
        return false;
    }
    return true;
}

// Prints the prompt and reads the answer, as take_answer.
bool ask(const char* prompt, input_line& line)
{
    show_prompt(prompt);
    return take_answer(line);
}

void refuse()
{
    output_write("\a", 1);
}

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
const char* scan_plain_number(const char* p, double& value)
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
std::uint64_t load_eight(const char* p)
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
int leading_digits(std::uint64_t chunk)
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
std::uint64_t digits_value(std::uint64_t chunk, int count)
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

// Reads up to three plain numbers, each ended by white space or the line's
// end, into degrees, minutes and seconds; after three numbers the rest of
// the line is ignored, as sscanf ignores it. Returns false, and changes
// nothing, when the line is not of this form.
template <bool comma_is_point, bool padded>
bool scan_plain_fields(const char* text, double& degrees, double& minutes, double& seconds)
{
    constexpr int field_count = 3;
    double values[field_count];
    int count = 0;
    for (const char* p = text; count < field_count;) {
        while (is_blank(*p))
            ++p;
        if (*p == '\0')
            break;
        const char* end = padded ? scan_plain_number_padded<comma_is_point>(p, values[count])
                                 : scan_plain_number<comma_is_point>(p, values[count]);
        if (end == nullptr || !(is_blank(*end) || *end == '\0'))
            return false;
        ++count;
        p = end;
    }
    if (count > 0)
        degrees = values[0];
    if (count > 1)
        minutes = values[1];
    if (count > 2)
        seconds = values[2];
    return true;
}

// The checks and the sum of read_angle: minutes and seconds in 0 up to 60,
// value = degrees -/+ (seconds / 60 + minutes) / 60 by the sign of the
// degrees, within low..high. Written so that a field that is not a number
// fails its test.
bool judge_angle(double degrees, double minutes, double seconds, double low, double high,
                 double& value)
{
    bool fields_ok = minutes >= 0.0 && minutes < 60.0 && seconds >= 0.0 && seconds < 60.0;
    if (!fields_ok)
        return false;
    double fraction = (seconds / 60 + minutes) / 60;
    value = degrees < 0 ? degrees - fraction : degrees + fraction;
    return low <= value && value <= high;
}

}  // namespace

line_verdict judge_buffered_angle(const char* text, const char* limit, double low, double high,
                                  double& value, const char*& line_end)
{
    if (text == limit || text[0] == 'E' || text[0] == 'e')
        return line_verdict::not_plain;
    constexpr int field_count = 3;
    double fields[field_count] = {degrees_unset, 0.0, 0.0};
    const char* p = text;
    int count = 0;
    for (;; ++count) {
        while (p < limit && *p != '\n' && is_blank(*p))
            ++p;
        if (p == limit)
            return line_verdict::not_plain;  // the line goes on beyond the buffer
        if (*p == '\n')
            break;
        if (count == field_count) {  // the rest of the line is ignored
            p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(limit - p)));
            if (p == nullptr)
                return line_verdict::not_plain;
            break;
        }
        // The line end counts as white space after a number.
        const char* number_end = scan_plain_number_padded<true>(p, fields[count]);
        if (number_end == nullptr || number_end >= limit || !is_blank(*number_end))
            return line_verdict::not_plain;
        p = number_end;
    }
    if (p - text > line_size - 1)
        return line_verdict::not_plain;
    line_end = p;
    // Degrees alone, what a list of decimal positions holds: minutes and
    // seconds are +0, so the fraction is exactly +0 and the sum is the
    // degrees plus zero (which turns -0 into +0), without the divisions.
    if (count == 1) {
        value = fields[0] + 0.0;
        return low <= value && value <= high ? line_verdict::accepted : line_verdict::refused;
    }
    return judge_angle(fields[0], fields[1], fields[2], low, high, value) ? line_verdict::accepted
                                                                         : line_verdict::refused;
}

bool is_exit_answer(const input_line& line)
{
    return line.text[0] == 'E' || line.text[0] == 'e';
}

bool pixel_from_line(const input_line& line, int32_t& value)
{
    std::int64_t number = pixel_unset;
    if (!line.too_long)
        scan_whole_field(line.text, number);
    if (number == pixel_unset || number < INT32_MIN || number > INT32_MAX)
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

int32_t read_pixel(const char* prompt)
{
    input_line line;
    for (;;) {
        if (!ask(prompt, line))
            return 0;
        int32_t value = 0;
        if (pixel_from_line(line, value))
            return value;
        refuse();
    }
}

bool angle_from_line(input_line& line, double low, double high, double& value)
{
    if (line.too_long)
        return false;
    double degrees = degrees_unset;
    double minutes = 0.0;
    double seconds = 0.0;
    // A comma is a decimal point: the plain road reads it as one, any other
    // line has its commas replaced before it is read.
    if (!scan_plain_fields<true, true>(line.text, degrees, minutes, seconds)) {
        for (int i = 0; i < line.length; ++i)
            if (line.text[i] == ',')
                line.text[i] = '.';
        scan_angle_fields(line.text, degrees, minutes, seconds);
    }
    return judge_angle(degrees, minutes, seconds, low, high, value);
}

double read_angle(const char* prompt, double low, double high)
{
    input_line line;
    for (;;) {
        show_prompt(prompt);
        double value = 0.0;
        // A line of plain numbers is judged where it lies in the buffer;
        // any other goes the whole way.
        const char* next = nullptr;
        const char* limit = nullptr;
        const char* line_end = nullptr;
        line_verdict verdict = peek_buffer(next, limit)
                                   ? judge_buffered_angle(next, limit, low, high, value, line_end)
                                   : line_verdict::not_plain;
        if (verdict != line_verdict::not_plain) {
            skip_to(line_end + 1);
            if (verdict == line_verdict::accepted)
                return value;
            refuse();
            continue;
        }
        if (!take_answer(line))
            return 0.0;
        if (angle_from_line(line, low, high, value))
            return value;
        refuse();
    }
}

bool scan_whole_field(const char* text, std::int64_t& value)
{
    const char* p = text;
    while (is_blank(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (!is_digit(*p))
        return false;
    // The magnitude grows up to that of INT64_MAX, or of INT64_MIN for a
    // negative number; the digits beyond make it the limit itself.
    const std::uint64_t limit = negative ? 0 - static_cast<std::uint64_t>(INT64_MIN)
                                         : static_cast<std::uint64_t>(INT64_MAX);
    std::uint64_t magnitude = 0;
    bool beyond = false;
    for (; is_digit(*p); ++p) {
        unsigned digit = static_cast<unsigned>(*p - '0');
        if (beyond || magnitude > (limit - digit) / 10)
            beyond = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (beyond)
        value = negative ? INT64_MIN : INT64_MAX;
    else
        value = negative ? static_cast<std::int64_t>(0 - magnitude)
                         : static_cast<std::int64_t>(magnitude);
    return true;
}

void scan_angle_fields(const char* text, double& degrees, double& minutes, double& seconds)
{
    // Lines of plain numbers convert number by number to the values that
    // strtod, the conversion behind "%lf", gives. Any other line is read
    // field by field as "%lf %lf %lf" reads it, up to the first field that
    // fails.
    if (scan_plain_fields<false, false>(text, degrees, minutes, seconds))
        return;
    double* fields[] = {&degrees, &minutes, &seconds};
    const char* p = text;
    for (double* field : fields) {
        double value = 0.0;
        p = scan_double_field(p, value);
        if (p == nullptr)
            return;
        *field = value;
    }
}
