// Whether a coefficient block is usable over its map: the check every tool
// makes before it draws or exports a block, with the words it refuses one
// in. A block's two models are checked apart: pixel to geo (C_Long and
// C_Lat), which every tool uses, and geo to pixel (C_X and C_Y), which
// blockview draws through.
#pragma once

#include <string>

#include "calibration.h"

namespace velorin::tooling {

// Why a model gives no usable area over the image.
enum class area_fault {
    none,
    not_finite,         // a position over the image is NaN or infinite
    too_wide,           // the image spans more than twice the globe
    off_the_globe,      // no position over the image is on the globe
    no_extent,          // the image spans less than least_span in latitude or longitude
    pixels_not_finite,  // C_X and C_Y give a pixel that is NaN or infinite
    pixels_off_the_map, // C_X and C_Y take no position of the image back near it
    pixels_no_extent,   // C_X and C_Y shrink the image to a thousandth of its size or less
};

// The globe: positions beyond these are not drawn or labelled.
constexpr double largest_latitude = 90.0;    // degrees
constexpr double largest_longitude = 180.0;  // degrees
// Least extent of a usable image in latitude and in longitude, degrees
// (about a tenth of a millimetre on the ground).
constexpr double least_span = 1e-9;
// Samples per image side for both checks.
constexpr int area_samples = 33;

// The geographic box that an image covers under the pixel-to-geo model, in
// degrees, cut to the globe. ok is false, and fault says why, when the
// model gives no usable area.
struct geo_box {
    double lat_min = 0, lat_max = 0;
    double lon_min = 0, lon_max = 0;
    bool ok = false;
    area_fault fault = area_fault::no_extent;
};

// Samples the pixel-to-geo model (C_Long, C_Lat) on a grid of 33 x 33
// points over the whole image and returns the smallest box holding them
// all, cut to latitude -90..90 and longitude -180..180. A model that folds
// inside the image is covered too, as the grid reaches the inside. Fails
// (ok false) when a sample is not finite, when the samples span more than
// 360 degrees of latitude or 720 of longitude (twice the globe: a world map
// with a margin still passes), when no sample lies on the globe, or when
// the box cut to the globe spans less than least_span either way.
//   affine example C_Long = (8.9, 0.001, 0), C_Lat = (49.1, -0.001, 0),
//   1000 x 1000 pixels -> lat 48.1005 .. 49.1005, lon 8.8995 .. 9.8995
//   C_Long = (170, 0.02, 0), the same C_Lat -> lon 169.99 .. 180 (cut)
//   every coefficient 0, or every one 1e-300 -> no_extent
//   every coefficient 1e300 -> too_wide (1e303 degrees across)
geo_box image_geo_box(const calibration& c, int width, int height);

// The check of the geo-to-pixel model (C_X, C_Y) over the image: the
// positions of the 33 x 33 samples of image_geo_box, taken back to pixels.
// Refused when a pixel is not finite; when none comes back within the
// image widened by its own size on every side (model X -0.5 - width ..
// 2 width - 0.5, and so for Y); or when they span a thousandth of the
// image's width or height or less. A sound block brings every sample back
// to within a few pixels of where it started.
//   the affine example over 1000 x 1000 pixels -> none
//   C_X[0] 1e300 -> pixels_off_the_map   C_X and C_Y all 0 -> pixels_no_extent
area_fault geo_to_pixel_fault(const calibration& c, int width, int height);

// The reason a model is refused, for a message:
//   area_fault::off_the_globe -> "C_Long and C_Lat put the whole image
//   outside latitude -90..90 and longitude -180..180"
std::string area_fault_text(area_fault fault);

// The refusal of a block whose model gives no usable area over the image,
// in the words of every tool that draws or exports it:
//   "cal.txt: no usable area: C_Long and C_Lat give the image no extent in
//   latitude or longitude"
std::string no_usable_area_message(const std::string& block_path, area_fault fault);

}  // namespace velorin::tooling
