// The 3 x 3 calibration grid of conecal and quadcal turned into the block:
// the regular fill of the grid, the fits of each direction with every
// vector appended as soon as it is final, and the angle A from the grid's
// left edge. Works on the grid arrays and vectors of polynomial_state.h;
// the model, its fit and its searches are biquad.h.
#pragma once

#include "frame.h"

namespace velorin::polynomial {

// The biquadratic model of polynomial_state.h as the end of the dialogue
// takes it (finish_calibration).
extern const calibrated_model biquad_model;

// Fills a regular grid: every point of column c gets column_values[c] in
// by_column, every point of row r gets row_values[r] in by_row.
//   columns (10, 11, 12), rows (47, 48, 49) -> point 4 (middle) 11, 48
void fill_regular_grid(double* by_column, const double* column_values, double* by_row,
                       const double* row_values);

// The fits of both calibrators, from the grid arrays as they stand, each
// vector appended to the block as soon as it is final. Both return false
// at the first system without a solution, leaving the block unfinished.
//   fit_geo_to_pixel: C_X along rows (t = lon, value = x, s = lat), then
//                     C_Y along columns (t = lat, value = y, s = lon);
//   fit_pixel_to_geo: C_Long along rows (t = x, value = lon, s = y), then
//                     C_Lat along columns (t = y, value = lat, s = x).
bool fit_geo_to_pixel();
bool fit_pixel_to_geo();

// The angle A of the block, in degrees, from the grid as it stands: the lean
// of the left edge from the bottom-left point (0) to the top-left point (6)
// against the pixel Y axis, positive when the top lies to the right, plus
// the left longitude:
//   A = atan((grid_x[6] - grid_x[0]) / (grid_y[0] - grid_y[6])) * 180
//       / pi_rounded + grid_lon[0]
// (angle_from_tangent of angle.h, then the longitude added).
// No guard on the divisor: equal Y of the two points give the left
// longitude plus or minus 90, and NaN when their X are equal as well.
//   grid_x[0] 120, grid_x[6] 100, grid_y[0] 1010, grid_y[6] 210,
//   grid_lon[0] 10 -> atan(-20 / 800) = -1.432 degrees, A = 8.568
double grid_edge_angle();

}  // namespace velorin::polynomial
