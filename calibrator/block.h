// The coefficient block: the text that Velorin's map definitions take,
// composed in result_text one part at a time through value_text, with the
// writers of block_format.h (which fix every byte of it).
//
//                       C_X         : [ 1.0000000000E+02,  2.0000000000E+02,  0.0000000000E+00],
//                       ...
//                       A           : 0.0,
//   (and an empty line)
//
// The routines here only append; the text of each piece (widths, number
// format, the spelling of zeros and of values that are not finite) is that
// of block_format.h.
#pragma once

#include <cstddef>

namespace velorin {

// Starts a block in the calibrator's storage of size (at least 1) bytes:
// result_text
// points there from now on and holds the empty string; the first vector
// follows. A block that would not fit is cut at size - 1 characters, never
// written past the storage (the calibrators' storage holds any block with
// room to spare).
void block_begin(char* storage, std::size_t size);

// Appends the line(s) of one vector: key is the bare name ("C_X"), count is
// 3 or 9 values, written in index order.
void block_append_vector(const char* key, const double* values, int count);

// Appends the closing line "... A           : %.1f,\n\n" of the block.
void block_append_a(double a);

// Formats one value of a vector into value_text: "%17.10E", or the spelled
// non-finite text right-aligned in 17 characters.
//   100 -> " 1.0000000000E+02"   -0.0 -> " 0.0000000000E+00"
//   1e-100 -> "1.0000000000E-100" (the width pads, never cuts)
void format_block_value(double v);

}  // namespace velorin
