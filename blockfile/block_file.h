// Reading a coefficient file as the calibrators write it.
//
//                       C_X         : [ 1.0000000000E+02,  2.0000000000E+02,  0.0000000000E+00],
//                       C_Y         : [ ... ],
//                       C_Long      : [ ... ],
//                       C_Lat       : [ ... ],
//                       A           : 0.0,
//
// Four vectors (C_X, C_Y, C_Long, C_Lat) and the angle A, in any order
// (the rectangular and cone calibrators write C_X first, the quadrant
// calibrator C_Long first). A vector may run over several lines. Line ends
// are CR LF or LF. Each vector holds 3 values (affine model) or 9
// (biquadratic model), all four the same. Values are decimal numbers as
// "%17.10E" writes them, or Inf, -Inf, NaN. A coefficient must be finite
// unless the caller accepts any (a calibrator writes Inf or NaN for a
// degenerate model); A may be any of them.
//
// The reader is strict about what it reads, not about layout: blanks and
// line breaks between the pieces are free. Whether a text is exactly what a
// calibrator writes is told by comparing it with format_block of what was
// read (block_format.h).
#pragma once

#include <cstddef>
#include <string>

#include "calibration.h"

namespace velorin {

// Which coefficient values a reader accepts.
enum class coefficients {
    finite,  // a model to evaluate: Inf or NaN refused, naming the value
    any,     // a file to check or copy: Inf, -Inf and NaN accepted
};

// Largest coefficient file read, in bytes. A block is below 1.3 KB; a
// longer file is refused without being read further, so that /dev/zero or
// a file of endless lines never grows memory.
constexpr std::size_t block_file_limit = 64 * 1024;

// Most characters of the file's own text quoted in a message; a longer
// piece is cut and ends with "...". Bytes outside printable ASCII are
// written \xNN, so a message is one line of plain text.
constexpr std::size_t quoted_text_limit = 40;

// Reads the block in text. On success fills result (terms 3 or 9) and
// returns true. On failure returns false, leaves result unchanged and sets
// error to one line "NAME:LINE: what is wrong" (NAME is file_name, LINE
// counts from 1), e.g.
//   "cal.txt:2: C_Y[1]: 'abc' is not a number"
//   "cal.txt:2: C_Y[1]: '1e999' is out of range"
//   "cal.txt:4: C_Lat[1] is NaN: the calibration has no usable model"
// A text longer than block_file_limit is refused as a whole:
//   "cal.txt: longer than 65536 bytes; a coefficient file is below 1.3 KB"
bool parse_block(const std::string& text, const std::string& file_name,
                 calibration& result, std::string& error,
                 coefficients accepted = coefficients::finite);

// Reads the file at path, at most block_file_limit bytes and one more to
// tell a longer file, and parses it as above. A file that cannot be read
// gives "PATH: cannot read: <reason>", a directory "PATH: is a directory,
// not a coefficient file", a longer file the message above.
bool read_block_file(const std::string& path, calibration& result,
                     std::string& error, coefficients accepted = coefficients::finite);

}  // namespace velorin
