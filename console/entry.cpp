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
#include "plain_number.h"

namespace velorin {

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

}  // namespace velorin
