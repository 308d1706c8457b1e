// Ground control points sampled from a calibration's pixel-to-geo model,
// in the pixel space that GDAL and QGIS use.
//
// Pixel convention (pixel_centre_offset, pixel.h). The calibrators count
// whole pixels, X to the right and Y down, and pixel (0, 0) is the top left
// pixel of the scan: the model position of pixel (0, 0) is the centre of
// that pixel, and the image spans model X -0.5 .. width - 0.5 (as blockview
// draws it). GDAL counts pixel and line from the top left corner of the
// image, so the top left pixel spans 0 .. 1 and its centre is at 0.5:
//   GDAL pixel = model X + 0.5,   GDAL line = model Y + 0.5.
// A world file names the centre of the top left pixel, so it takes the
// model's constant terms as they are.
#pragma once

#include <vector>

#include "calibration.h"

namespace velorin {

// One control point: where it lies on the image (GDAL pixel and line) and
// the position the block's C_Long and C_Lat give there (degrees).
struct ground_control_point {
    double pixel = 0, line = 0;
    double longitude = 0, latitude = 0;
};

// Where the control points of one side lie: per_side positions from 0 to
// size (pixels, GDAL's count), closer together towards both ends,
//   position k = size / 2 + (size / 2) sin(pi / 2 * (2k - (per_side - 1)) / (per_side - 1)),
// the Chebyshev-Lobatto points of the side. GDAL's thin-plate spline
// bends least where it has points on one side only, at the edges and most
// at the corners, so the points crowd there: for a cone-projection sheet of
// 4 x 3 degrees on 9000 x 9736 pixels, 25 x 25 such points keep the spline
// within 0.03 pixel of the model, where 25 x 25 evenly spaced points leave
// 0.9 pixel at a corner. Both ends and, for an odd count, the middle are
// exact; the positions are symmetric about the middle. per_side >= 2.
// The sine is tooling's own, correctly rounded, so that every build
// writes the same digits.
//   size 1000, per_side 5 -> 0, 146.44660940672628, 500, 853.5533905932737, 1000
std::vector<double> side_positions(int size, int per_side);

// Samples the pixel-to-geo model on the grid of side_positions across and
// down the image, corners included: rows from the top, each from the left;
// at GDAL pixel p and line l the model is evaluated at X = p - 0.5,
// Y = l - 0.5. Values may come out not finite for a model that overflows;
// the caller checks.
//   1000 x 800 pixels, per_side 3, C_Long = (8.9, 0.001, 0),
//   C_Lat = (49.1, -0.001, 0): the first point is pixel 0, line 0 at
//   model (-0.5, -0.5) -> 8.8995, 49.1005; the centre point is pixel 500,
//   line 400 -> 9.3995, 48.7005; the last is pixel 1000, line 800 ->
//   9.8995, 48.3005
std::vector<ground_control_point> sample_control_points(const calibration& c, int width,
                                                        int height, int per_side);

}  // namespace velorin
