// Which of latitude, longitude, pixel X and pixel Y each coefficient vector
// of the block is evaluated on, and in which place of its polynomial. The
// calibrators' model functions, the calibration value of the tools and the
// least-squares fit all learn it from this one table.
#pragma once

namespace velorin {

// The four quantities of a calibration point: degrees (latitude positive
// north, longitude positive east) and pixels (X to the right, Y down).
enum class quantity { latitude, longitude, x, y };

// The four coefficient vectors of the block, in the block's order.
enum class coefficient_vector { c_x, c_y, c_long, c_lat };

// The variables of one vector: u is affine_value's "first" and
// biquad_value's u, v is "second" and v, and value is what the vector gives.
struct vector_roles {
    quantity u, v, value;
};

// The roles of a vector of `terms` values (affine_terms or biquad_terms):
//   vector   affine u, v   biquadratic u, v
//   C_X      lon, lat      lat, lon
//   C_Y      lat, lon      lon, lat
//   C_Long   x, y          y, x
//   C_Lat    y, x          x, y
// The affine model puts first the variable that chiefly drives the value;
// the biquadratic one keeps the order of its calibration grid.
vector_roles roles_of(coefficient_vector vector, int terms);

// Value of C_X or C_Y (`terms` values at c) at a position in degrees, in
// pixels, unrounded; the polynomial's fixed order of operations.
//   affine C_X = (-8900, 1000, 0): lat 48.5, lon 9.5 -> 600
double value_at_position(const double* c, int terms, coefficient_vector vector, double lat,
                         double lon);

// Value of C_Long or C_Lat at a pixel, in degrees.
//   affine C_Long = (8.9, 0.001, 0): x 600, y 600 -> 9.5
double value_at_pixel(const double* c, int terms, coefficient_vector vector, double x, double y);

}  // namespace velorin
