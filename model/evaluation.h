// The two polynomial forms of the map models, each evaluated in one fixed
// order of operations. Every program and tool that evaluates a coefficient
// vector goes through these two routines, so that all of them get the same
// bits (the build has no fused multiply-adds).
#pragma once

namespace velorin {

// Values per coefficient vector of the affine model: a constant and one
// factor for each of the two variables.
constexpr int affine_terms = 3;
// Values per coefficient vector of the biquadratic model: u^j * v^k for
// j, k = 0, 1, 2.
constexpr int biquad_terms = 9;

// Value of a three-term affine polynomial:
//   second * c[2] + (first * c[1] + c[0])
// the product of index 1 and the constant added first, then the product of
// index 2. "first" is the variable that chiefly drives the result (longitude
// for pixel X, latitude for pixel Y, X for longitude, Y for latitude).
// Units are those of the vector (degrees in, pixels out or the reverse).
// No failure path: overflow gives Inf, Inf * 0 gives NaN.
//   c = (100, 200, 0), first 1.25, second 7 -> 350
//   c = (1e16, 1, -1e16), first 1, second 1 -> 0 (1e16 + 1 rounds to 1e16;
//   adding the index-2 product first would give 1)
double affine_value(const double* c, double first, double second);

// Value of a nine-term biquadratic polynomial: index 3k + j multiplies
// u^j * v^k,
//   index  0  1  2    3  4    5      6    7      8
//   term   1  u  u^2  v  u*v  u^2*v  v^2  u*v^2  u^2*v^2
// with u^2 = u * u and v^2 = v * v formed first; term 3k + j is
// (c[3k + j] * u^j) * v^k; the value is c[0], then terms 1 to 8 added one
// by one in index order. The inverse searches compare values exactly, so a
// last-bit difference would send them another way. No failure path: values
// that overflow come out as Inf or NaN.
//   c = (1, 2, 0, 3, 0, 0, 0, 0, 0), u = 10, v = 100 -> 1 + 20 + 300 = 321
double biquad_value(const double* c, double u, double v);

}  // namespace velorin
