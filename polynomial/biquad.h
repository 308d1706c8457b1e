// The biquadratic map model: four polynomials of degree two in each of two
// variables, geo to pixel (C_X, C_Y) and pixel to geo (C_Long, C_Lat), the
// two-stage fit of one vector through a 3 x 3 grid, and the two inverse
// searches, from a pixel to its position and from a position to its pixel.
// What the calibrators do with them (the grids, the block) is grid.h.
//
// Term order of every vector: index 3 * k + j multiplies u^j * v^k,
//   index  0  1  2    3  4    5     6     7      8
//   term   1  u  u^2  v  u*v  u^2*v v^2   u*v^2  u^2*v^2
// with the roles of u and v per vector:
//   C_X     biquad_pixel_x(lat, lon)  u = lat, v = lon
//   C_Y     biquad_pixel_y(lat, lon)  u = lon, v = lat
//   C_Long  biquad_longitude(x, y)    u = y,   v = x
//   C_Lat   biquad_latitude(x, y)     u = x,   v = y
#pragma once

#include <cstdint>

namespace velorin::polynomial {

// Each polynomial is evaluated by biquad_value (evaluation.h) in one fixed
// order of operations, because the searches compare values exactly and a
// last-bit difference can send them another way.

// Pixel X of a position in degrees: C_X polynomial (u = lat, v = lon),
// rounded with round_to_pixel (+ 0.5, truncated toward zero, saturating).
//   C_X = (0, 0, 0, 100, 0...): lon 12.375 -> 1238, lon -12.4375 -> -1243
int32_t biquad_pixel_x(double latitude, double longitude);

// Pixel Y of a position in degrees: C_Y polynomial (u = lon, v = lat),
// rounded like biquad_pixel_x.
//   C_Y = (1000, 0, 0, -100, 0...): lat 5 -> 500, for any longitude
int32_t biquad_pixel_y(double latitude, double longitude);

// Longitude in degrees of a pixel position: C_Long polynomial (u = y,
// v = x), unrounded.
//   C_Long = (9.5, 0, 0, 0.005, 0...): x 300 -> 11.0, for any y
double biquad_longitude(double x, double y);

// Latitude in degrees of a pixel position: C_Lat polynomial (u = x, v = y),
// unrounded.
//   C_Lat = (49.5, 0, 0, -0.0025, 0...): y 600 -> 48.0, for any x
double biquad_latitude(double x, double y);

// Which lines of the grid a fit runs along: rows (points 3l, 3l+1, 3l+2) or
// columns (points l, l+3, l+6).
enum class grid_lines { rows, columns };

// Fits vector (9 values) through the grid so that the polynomial with u = s
// and v = t gives value at the grid points: t, value and s are indexed by
// grid point. Stage 1 solves, for each line l = 0, 1, 2, the quadratic
//   p0 + p1 * t + p2 * t^2 = value
// through the line's three points; stage 2 solves, for each k = 0, 1, 2, the
// quadratic q0 + q1 * s_l + q2 * s_l^2 = (pk of line l), with s_l read at the
// first point of line l only, and stores q0, q1, q2 as vector[3k..3k+2].
// Exact at all nine points when s is constant along every line. Returns 0
// when all six systems were solved; 1 at the first system without a unique
// solution (two or three equal t along a line, or equal s of two lines),
// leaving the vector unfinished. Uses no memory but the fit matrices.
//   rows, t = lon (10, 11, 12), s = lat (47, 48, 49), value = x
//   (100, 300, 500 in each row) -> (-1900, 0, 0, 200, 0, 0, 0, 0, 0)
int biquad_fit(grid_lines lines, const double* t, const double* value, const double* s,
               double* vector);

// Outcome of an inverse search.
enum class search_status { found, not_found };

// Iterations an inverse search may use before it gives up.
constexpr int search_iterations = 1000;
// A step is halved only while it is larger than this (degrees or pixels).
constexpr double smallest_halved_step = 0.00001;

// Halves a search step after its coordinate crossed the target: a step
// strictly greater than smallest_halved_step is divided by 2.0, a smaller
// one stays. From 0.1 the steps end at 0.1 / 2^14, from 4.0 at 4.0 / 2^19.
//   0.1 -> 0.05     0.00002 -> 0.00001     0.00001 -> 0.00001
void halve_step(double& step);

// The two inverse searches of the model are one step search over two
// unknowns, each driven by one model value (biquad.cpp). Per iteration, at
// most search_iterations times:
//   1. both values at the current unknowns;
//   2. the first unknown one step toward its target: up when its value lies
//      below the target (the value grows with it), down when above; the
//      value is taken again at the moved unknown, and a value now beyond
//      the target halves that step (halve_step); the move stays;
//   3. the second unknown likewise, at the moved first unknown, with the
//      sense reversed (its value falls as it grows);
//   4. found when the value of step 2 and the value of step 3 (those of
//      step 1 for an unknown that did not move) both lie within the
//      search's tolerance of their targets.
// The unknowns hold the start on entry and the last position reached on
// return, found or not; the steps start afresh with every call.
//
//                    position search          pixel search
//   unknowns         longitude, latitude      X, Y
//   values           pixel X, pixel Y         longitude, latitude
//   start steps      0.1 degree               4.0 pixels
//   tolerance        0.5 pixel                0.00005 degree
//   smallest step    0.1 / 2^14 degree        4.0 / 2^19 pixel

// Finds the position (lat, lon) in degrees at which biquad_pixel_x and
// biquad_pixel_y give the target pixel; needs C_X and C_Y set. The step
// search with X growing with longitude and Y falling as latitude grows.
// Pixels are whole numbers, so the tolerance of 0.5 means both equal their
// targets when the targets are whole.
//   X = 100 lon, Y = 1000 - 100 lat, target (1234, 500) from (0, 0):
//   found at lat 5.0, lon 12.3375 (the longitude step halved to 0.0125)
search_status biquad_search_position(double target_x, double target_y, double& latitude,
                                     double& longitude);

// Finds the pixel position (x, y) at which biquad_longitude and
// biquad_latitude give the target position in degrees; needs C_Long and
// C_Lat set. The step search with longitude growing with X and latitude
// falling as Y grows (image Y grows downward). The tolerance applies to
// unrounded values, so a found pixel is in general a fraction.
//   lon = 9.5 + 0.005 x, lat = 49.5 - 0.0025 y, target (48, 11) from
//   (100, 1000): found at exactly (300, 600)
search_status biquad_search_pixel(double target_latitude, double target_longitude, double& x,
                                  double& y);

}  // namespace velorin::polynomial
