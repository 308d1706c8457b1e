// Angles from tangents, in degrees, the way Velorin converts them.
#pragma once

namespace velorin {

// The value of pi with which Velorin turns radians into degrees: rounded,
// not the full-precision value.
constexpr double pi_rounded = 3.14159265359;

// The angle in degrees whose tangent is q (dimensionless):
//   atan(q) * 180 / pi_rounded
// the product with 180 formed first, then the division. Any q: +-Inf gives
// just under +-90 (pi/2 over the rounded pi), NaN gives NaN; never fails.
//   q = 1 -> 44.999999999997 (45 less 3.0e-12: pi_rounded is a little large)
//   q = -0 -> -0 (written 0.0 in the block)
double angle_from_tangent(double q);

}  // namespace velorin
