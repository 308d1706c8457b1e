// Console entry of whole numbers (pixel coordinates) and of angles in
// degrees, minutes and seconds. Both routines print the caller's prompt,
// read one line and ask again, after the bell "\a", until the line is
// acceptable. A line beginning with "E" or "e" is the exit answer: the
// routine returns 0 and raises exit_requested. When standard input ends the
// routine returns 0 and raises input_ended instead; it never loops on it.
#pragma once

#include <cstdint>

#include "input.h"

namespace velorin {

// The bounds every entry of the suite passes to read_angle, in degrees:
// latitudes within -90..90, longitudes within -180..180, both inclusive.
constexpr double latitude_limit = 90.0;
constexpr double longitude_limit = 180.0;

// Reads a whole number as the C library's "%ld" conversion reads it (see
// scan_whole_field): leading white space, an optional sign and digits;
// whatever follows is ignored.
//   accepted: "0", "-2", "12abc" (12), "12.9" (12), "12,5" (12)
//   refused:  "", "abc", "-1", " E", "2147483648" (outside 32 bits)
int32_t read_pixel(const char* prompt);

// Reads an angle as up to three numbers, degrees, minutes and seconds, with
// the C library's "%lf %lf %lf"; a comma counts as a decimal point. Minutes
// and seconds must lie in 0 up to (not including) 60, the value in
// low..high. The sign of the degrees applies to the whole angle, so a
// position between 0 and -1 degree is typed as negative decimal degrees.
//   accepted (-90..90): "47 30 0" (47.5), "-47 30" (-47.5), "47,5" (47.5),
//                       "-0 30 0" (+0.5), "47.5 30" (48.0), "90", "-90"
//   refused:            "", " E", "90 0 1", "47 60", "47 30 60", "47 -30"
double read_angle(const char* prompt, double low, double high);

// The conversion behind read_pixel, exactly as glibc's sscanf(text, "%ld",
// &value) reads it with its 64-bit long, in the project's own code and in
// 64-bit arithmetic, so that every build reads the same (also where long has
// 32 bits, as in WebAssembly): white space skipped, an optional sign,
// decimal digits; a number beyond the 64-bit range becomes INT64_MAX or
// INT64_MIN. Returns false, and leaves value as it was, when no number
// begins there (a sign alone is no number).
//   " -5" -> -5   "12abc" -> 12   "0x10" -> 0   "+-5" -> none
//   "99999999999999999999" -> INT64_MAX   "-99999999999999999999" -> INT64_MIN
bool scan_whole_field(const char* text, std::int64_t& value);

// The conversion behind read_angle: up to three numbers, degrees, minutes
// and seconds, exactly as glibc's sscanf(text, "%lf %lf %lf", ...) reads
// them (odd lines included: "12e" is 12, "47 12e 5" is 47, 12, 5), in the
// project's own code (scan_double_field); fields that the line does not
// supply keep their values. Lines of plain decimal numbers separated by
// white space, what users type, take a faster road to the same doubles.
void scan_angle_fields(const char* text, double& degrees, double& minutes, double& seconds);

// What read_angle makes of one answer line, as read_line left it (its
// zero padding included), that is not the exit answer: true, with the angle
// in value, when the line is accepted; false when it is refused (the line
// may have had its commas replaced). read_angle itself judges lines of
// plain numbers where they lie in the input buffer, with the same result.
bool angle_from_line(input_line& line, double low, double high, double& value);

// Whether an answer line, as read_line left it, is the exit answer: its
// first character is "E" or "e".
bool is_exit_answer(const input_line& line);

// What read_pixel makes of one answer line, as read_line left it, that is
// not the exit answer: true, with the number in value, when the line is
// accepted; false when it is refused.
bool pixel_from_line(const input_line& line, int32_t& value);

// What judge_buffered_angle makes of a line.
enum class line_verdict {
    refused,    // read_angle would ring the bell and ask again
    accepted,   // read_angle would return the value
    not_plain,  // left to the line reader and angle_from_line
};

// Judges the answer line that starts at text in the input buffer (whose
// bytes end at limit, see peek_buffer) as read_angle would, when it is made
// of up to three plain numbers (the comma a decimal point) and white space,
// ends within the buffer, and is no exit answer and not too long: accepted,
// with value set, or refused; line_end is then set to its line end. Any
// other line is not_plain, and so is a line of which the buffer holds
// nothing yet (text at limit). The numbers are read in place, 8 bytes at a
// time; a number that reaches limit is not taken. Takes nothing.
//   "47 30\n" (-90..90) -> accepted, 47.5   "47 60\n" -> refused
//   "47 30" (no line end yet), "E\n", "1e5\n" -> not_plain
line_verdict judge_buffered_angle(const char* text, const char* limit, double low, double high,
                                  double& value, const char*& line_end);

}  // namespace velorin
