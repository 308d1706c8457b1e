// The coefficients of one calibration as values, and the four model
// directions evaluated over them unrounded, for the tools around the
// calibrators (which hold no process-wide state). Three values per vector:
// the affine model; nine: the biquadratic model. Positions in decimal
// degrees (latitude positive north, longitude positive east), pixels as the
// calibrators count them (X to the right, Y down, from the top left pixel
// 0, 0).
#pragma once

#include "evaluation.h"

namespace velorin {

// Room for the longest vector of either model.
constexpr int max_terms = biquad_terms;

// The coefficients of one calibration, in the index order of the block.
struct calibration {
    int terms = 0;  // affine_terms or biquad_terms
    double c_x[max_terms] = {};
    double c_y[max_terms] = {};
    double c_long[max_terms] = {};
    double c_lat[max_terms] = {};
    double a = 0;  // degrees, as written in the block
};

// Pixel X of a position (C_X), unrounded.
//   affine: X = C_X[0] + C_X[1] lon + C_X[2] lat (affine_value order)
//   biquadratic: u = lat, v = lon
//   C_X = (-8900, 1000, 0): lon 9.5 -> 600
double model_pixel_x(const calibration& c, double lat, double lon);

// Pixel Y of a position (C_Y), unrounded.
//   affine: Y = C_Y[0] + C_Y[1] lat + C_Y[2] lon
//   biquadratic: u = lon, v = lat
//   C_Y = (49100, -1000, 0): lat 48.5 -> 600
double model_pixel_y(const calibration& c, double lat, double lon);

// Longitude in degrees of a pixel (C_Long).
//   affine: lon = C_Long[0] + C_Long[1] x + C_Long[2] y
//   biquadratic: u = y, v = x
//   C_Long = (8.9, 0.001, 0): x 600 -> 9.5
double model_longitude(const calibration& c, double x, double y);

// Latitude in degrees of a pixel (C_Lat).
//   affine: lat = C_Lat[0] + C_Lat[1] y + C_Lat[2] x
//   biquadratic: u = x, v = y
//   C_Lat = (49.1, -0.001, 0): y 600 -> 48.5
double model_latitude(const calibration& c, double x, double y);

// Round-trip disagreement at a pixel, in pixels: the pixel goes to a
// position with C_Long and C_Lat and back to a pixel with C_X and C_Y,
//   d = hypot(X(lat(x, y), lon(x, y)) - x, Y(...) - y).
// 0 for a model whose two directions are exact inverses; NaN or Inf when a
// model value overflows.
//   C_Long = (9.5, 0, 0, 0.005, 0...), C_Lat = (49.5, 0, 0, -0.0025, 0...),
//   C_X = (-1900, 0, 0, 200, 0...), C_Y = (19800, 0, 0, -400, 0...):
//   x = 100, y = 200 -> lon 10, lat 49 -> back to (100, 200): 0
double round_trip_distance(const calibration& c, double x, double y);

}  // namespace velorin
