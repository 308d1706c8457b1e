// From a model value to a whole pixel, the way Velorin rounds.
#pragma once

#include <cstdint>

namespace velorin {

// The block counts pixels from the centre of the top left pixel, which is
// 0, 0, so an image w pixels wide spans -0.5 .. w - 0.5 in the block's X.
// GDAL, QGIS and SVG count from the image's top left corner instead, half a
// pixel further out:
//   corner-based = block pixel + pixel_centre_offset
//   block X 0 -> 0.5 (the first pixel's centre); block X -0.5 -> 0 (the edge)
constexpr double pixel_centre_offset = 0.5;  // pixels

// value + 0.5, truncated toward zero: rounds half up from -0.5 on, and one
// toward zero below it unless exactly halfway (-3.7 -> -3, -3.5 -> -3,
// -150 -> -149, 350.5 -> 351). Results beyond the 32-bit range saturate to
// INT32_MAX or INT32_MIN; a value that is not a number gives INT32_MIN.
int32_t round_to_pixel(double value);

}  // namespace velorin
