#include "angle.h"

#include <cmath>

namespace velorin {

double angle_from_tangent(double q)
{
    return std::atan(q) * 180.0 / pi_rounded;
}

}  // namespace velorin
