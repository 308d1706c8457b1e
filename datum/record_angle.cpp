#include "record_angle.h"

#include <cstddef>

#include "characters.h"
#include "float_scan.h"
#include "plain_number.h"

namespace velorin {

namespace {

// A number longer than this, digits and decimal mark, is no angle anyone
// writes; it is refused rather than read.
constexpr std::ptrdiff_t longest_number = 64;

constexpr int most_parts = 3;  // degrees, minutes, seconds

bool is_field_blank(char c)
{
    return c == ' ' || c == '\t';
}

// The mark after a number in the marked form: 0 none, else which number it
// closes (1 degrees, 2 minutes, 3 seconds); sets length to its bytes.
//   "\xc2\xb0" (UTF-8 °), "\xb0" (Latin-1), "\xa1" (the console's) -> 1
//   "'", "\xe2\x80\xb2" (′) -> 2    "\"", "''", "\xe2\x80\xb3" (″) -> 3
int mark_at(const char* p, const char* end, int& length)
{
    unsigned char c = static_cast<unsigned char>(*p);
    std::ptrdiff_t left = end - p;
    if (c == 0xb0 || c == 0xa1) {
        length = 1;
        return 1;
    }
    if (c == 0xc2 && left >= 2 && static_cast<unsigned char>(p[1]) == 0xb0) {
        length = 2;
        return 1;
    }
    if (c == '\'') {
        bool doubled = left >= 2 && p[1] == '\'';
        length = doubled ? 2 : 1;
        return doubled ? 3 : 2;
    }
    if (c == '"') {
        length = 1;
        return 3;
    }
    if (c == 0xe2 && left >= 3 && static_cast<unsigned char>(p[1]) == 0x80) {
        unsigned char last = static_cast<unsigned char>(p[2]);
        length = 3;
        if (last == 0xb2)
            return 2;
        if (last == 0xb3)
            return 3;
    }
    return 0;
}

// The hemisphere letter at p: +1 (N, E), -1 (S, W) or 0 for none; sets
// latitude_letter to whether it belongs to a latitude.
int letter_at(char c, bool& latitude_letter)
{
    switch (c) {
    case 'N': case 'n': latitude_letter = true; return 1;
    case 'S': case 's': latitude_letter = true; return -1;
    case 'E': case 'e': latitude_letter = false; return 1;
    case 'W': case 'w': latitude_letter = false; return -1;
    default: return 0;
    }
}

// Reads an unsigned decimal number at p (digits with at most one decimal
// mark, at least one digit), ending at or before end: returns its end and
// sets value and whether it had a decimal mark, or nullptr.
const char* read_number(const char* p, const char* end, bool comma_is_point, double& value,
                        bool& fraction)
{
    auto is_mark = [&](char c) { return c == '.' || (comma_is_point && c == ','); };
    const char* q = p;
    while (q < end && is_digit(*q))
        ++q;
    fraction = q < end && is_mark(*q);
    if (fraction)
        for (++q; q < end && is_digit(*q);)
            ++q;
    std::ptrdiff_t length = q - p;
    if (length == static_cast<std::ptrdiff_t>(fraction))  // no digit at all
        return nullptr;
    if (length > longest_number)
        return nullptr;
    const char* scanned = comma_is_point ? scan_plain_number_padded<true>(p, value)
                                         : scan_plain_number_padded<false>(p, value);
    if (scanned == q)
        return q;
    // Too many digits for the quick road: strtod's value by the suite's own
    // conversion, from a copy with a point for the mark.
    char copy[longest_number + 1];
    for (std::ptrdiff_t i = 0; i < length; ++i)
        copy[i] = is_mark(p[i]) ? '.' : p[i];
    copy[length] = '\0';
    if (scan_double_field(copy, value) != copy + length)
        return nullptr;
    return q;
}

const char* skip_blanks(const char* p, const char* end)
{
    while (p < end && is_field_blank(*p))
        ++p;
    return p;
}

}  // namespace

angle_fault read_record_angle(const char* text, const char* end, coordinate which,
                              bool comma_is_point, double& value)
{
    double limit = which == coordinate::latitude ? 90.0 : 180.0;
    // Signed decimal degrees and nothing else, what most files hold: read
    // at once, 8 bytes at a time.
    if (text < end) {
        double degrees = 0.0;
        const char* number_end = comma_is_point ? scan_plain_number_padded<true>(text, degrees)
                                                : scan_plain_number_padded<false>(text, degrees);
        if (number_end == end) {
            if (!(-limit <= degrees && degrees <= limit))
                return angle_fault::out_of_range;
            value = degrees;
            return angle_fault::none;
        }
    }

    const char* p = text;
    bool latitude_letter = false;
    int hemisphere = p < end ? letter_at(*p, latitude_letter) : 0;
    bool letter_in_front = hemisphere != 0;
    bool negative = false;
    if (letter_in_front) {
        p = skip_blanks(p + 1, end);
    } else if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }

    double parts[most_parts] = {0.0, 0.0, 0.0};
    int count = 0;
    bool colons = false;  // the D:M:S form
    bool marks = false;   // the D°M'S" form
    for (;;) {
        bool fraction = false;
        const char* number_end = read_number(p, end, comma_is_point, parts[count], fraction);
        if (number_end == nullptr)
            return angle_fault::not_an_angle;
        p = number_end;
        ++count;
        // What closes the number: a colon, a mark or nothing.
        bool more = false;
        if (p < end && *p == ':' && !marks && count < most_parts) {
            colons = true;
            more = true;
            ++p;
        } else if (!colons) {
            const char* q = skip_blanks(p, end);
            int length = 0;
            int mark = q < end ? mark_at(q, end, length) : 0;
            if (mark != 0) {
                if (mark != count)
                    return angle_fault::not_an_angle;
                marks = true;
                p = skip_blanks(q + length, end);
                more = count < most_parts && p < end && !(letter_at(*p, latitude_letter) != 0);
            }
        }
        if (more && fraction)
            return angle_fault::not_an_angle;  // only the last number has a fraction
        if (!more)
            break;
    }

    p = skip_blanks(p, end);
    if (!letter_in_front && p < end) {
        hemisphere = letter_at(*p, latitude_letter);
        if (hemisphere == 0 || negative || text[0] == '+')
            return angle_fault::not_an_angle;
        p = skip_blanks(p + 1, end);
    }
    if (p != end)
        return angle_fault::not_an_angle;
    if (hemisphere != 0 && latitude_letter != (which == coordinate::latitude))
        return angle_fault::wrong_hemisphere;
    if (!(parts[1] < 60.0 && parts[2] < 60.0))
        return angle_fault::minutes_or_seconds;

    // As the dialogue sums degrees, minutes and seconds; degrees alone need
    // no sum.
    double magnitude = count == 1 ? parts[0] : parts[0] + (parts[2] / 60 + parts[1]) / 60;
    double angle = negative || hemisphere < 0 ? -magnitude : magnitude;
    if (!(-limit <= angle && angle <= limit))
        return angle_fault::out_of_range;
    value = angle;
    return angle_fault::none;
}

}  // namespace velorin
