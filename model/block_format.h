// The coefficient block: the text that Velorin's map definitions take.
//
//                       C_X         : [ 1.0000000000E+02,  2.0000000000E+02,  0.0000000000E+00],
//                       C_Y         : [ 5.0000000000E+03, -4.0000000000E+02,  0.0000000000E+00],
//                       C_Long      : [-5.0000000000E-01,  5.0000000000E-03,  0.0000000000E+00],
//                       C_Lat       : [ 1.2500000000E+01, -2.5000000000E-03,  0.0000000000E+00],
//                       A           : 0.0,
//   (and an empty line)
//
// Each key line is 22 blanks, the key left-aligned in 12 characters and
// ": [" (37 characters); each value "%17.10E"; values separated by ", ",
// in a vector of nine values by ",\n" and 37 blanks after the third and
// sixth; "],\n" after the last. The A line is "%.1f" and two line ends. A
// zero, negative zero included, is written as a positive zero; values that
// are not finite as Inf, -Inf or NaN (in a vector padded to 17 like a
// number). Line ends are "\n" here; the calibrators' file writer turns them
// into CR LF.
//
// The pieces are written into the caller's buffer, without the heap, so
// that the dialogue programs can compose the block in their fixed buffers;
// format_block gives the whole block as a string for the other tools.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>

#include "calibration.h"

namespace velorin {

// The keys of the block, as written.
inline constexpr char key_c_x[] = "C_X";
inline constexpr char key_c_y[] = "C_Y";
inline constexpr char key_c_long[] = "C_Long";
inline constexpr char key_c_lat[] = "C_Lat";
inline constexpr char key_a[] = "A";
// All keys, the four vectors first, A last.
constexpr int block_key_count = 5;
inline constexpr const char* block_keys[block_key_count] = {key_c_x, key_c_y, key_c_long,
                                                             key_c_lat, key_a};

// Blanks in front of every key.
constexpr int key_indent = 22;
// Width of the field the key name is left-aligned in.
constexpr int key_name_width = 12;
// Width of the key text up to and including "[": the indent, the name field
// and ": [". The second and third lines of a nine-value vector start with
// this many blanks, so their values stand under the first line's.
constexpr int key_text_width = 37;
// A vector of more values than this breaks its line after every this many.
constexpr int values_per_line = 3;
// Smallest width of one value of a vector: "%17.10E".
constexpr int value_width = 17;

// The order in which a calibrator writes its vectors; A always comes last.
enum class key_order {
    pixel_first,  // C_X, C_Y, C_Long, C_Lat (rectcal, rectfree, conecal)
    geo_first,    // C_Long, C_Lat, C_X, C_Y (quadcal)
};

// The spelling of a value that is not a finite number: "NaN" for any NaN,
// "-Inf" or "Inf". Inline, so that the converter, which shows such values
// in its positions, links no more of the block code than this.
inline const char* not_finite_text(double v)
{
    if (std::isnan(v))
        return "NaN";
    return v < 0 ? "-Inf" : "Inf";
}

// The writers below work like snprintf: they write at most size - 1
// characters and a terminating zero into out (nothing when size is 0) and
// return the length of the whole text, so a return value of size or more
// means the text was cut.

// The key text of a vector: 22 blanks, key left-aligned in 12, ": [".
//   "C_Long" -> "                      C_Long      : [" (37 characters)
int write_key_text(char* out, std::size_t size, const char* key);

// One value of a vector: "%17.10E" of v + 0.0 (so -0 is written as 0), or
// the not-finite text right-aligned in 17 characters. The width pads,
// never cuts.
//   100 -> " 1.0000000000E+02"   -0.0 -> " 0.0000000000E+00"
//   -Inf -> "             -Inf"   1e-100 -> "1.0000000000E-100"
int write_block_value(char* out, std::size_t size, double v);

// What follows value index (0 to count - 1) of a vector of count values:
// "],\n" after the last; ",\n" and 37 blanks after every third value of a
// vector longer than values_per_line; ", " otherwise. A string constant.
//   (2, 3) -> "],\n"   (2, 9) -> ",\n" + 37 blanks   (0, 3) -> ", "
const char* value_separator(int index, int count);

// The A line: 22 blanks, "A", 11 blanks, ": ", "%.1f" of a + 0.0 (or its
// not-finite text, unpadded), ",\n\n". "%.1f" of the largest double takes
// 312 characters; the line is never longer than 350.
//   -0.0 -> "                      A           : 0.0,\n\n"
//   8.5904 -> "...A           : 8.6,\n\n"   NaN -> "...A           : NaN,\n\n"
int write_a_line(char* out, std::size_t size, double a);

// The lines of one vector: key text, count values and their separators.
std::string format_vector(const char* key, const double* values, int count);

// The whole block of a calibration, c.terms values per vector, in the given
// key order, then the A line: byte for byte the block that a calibrator
// shows after "Result:" (its file has CR LF line ends instead).
std::string format_block(const calibration& c, key_order order = key_order::pixel_first);

}  // namespace velorin
