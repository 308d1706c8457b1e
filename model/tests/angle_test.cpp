// Angles from tangents with Velorin's rounded pi. Expected values worked
// out to 40 digits with mpmath: atan(q) * 180 / 3.14159265359.
#include <cmath>
#include <gtest/gtest.h>

#include "angle.h"

namespace velorin {

namespace {

TEST(AngleFromTangent, DegreesWithTheRoundedPi)
{
    const struct {
        double q;
        double degrees;
    } cases[] = {
        {1.0, 44.999999999997038359},
        {-0.1, -5.7105931374992666743},
        {-0.05, -2.8624052261115591457},
        {0.3, 16.699244233992522792},
        {7.0, 81.869897645838633092},
        {-123.456, -89.535911365276702484},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.q);
        // Within a few units in the last place of the exact value; the
        // full-precision pi would be off by 3e-12 at 45 degrees.
        EXPECT_NEAR(c.degrees, angle_from_tangent(c.q), 1e-13);
    }
}

TEST(AngleFromTangent, EdgeValues)
{
    EXPECT_EQ(0.0, angle_from_tangent(0.0));
    EXPECT_TRUE(std::signbit(angle_from_tangent(-0.0)));  // written 0.0 in the block
    // pi/2 over the rounded pi: 89.999999999994076718.
    EXPECT_NEAR(89.999999999994076718, angle_from_tangent(INFINITY), 1e-13);
    EXPECT_NEAR(-89.999999999994076718, angle_from_tangent(-INFINITY), 1e-13);
    EXPECT_TRUE(std::isnan(angle_from_tangent(NAN)));
}

}  // namespace

}  // namespace velorin
