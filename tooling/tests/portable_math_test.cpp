// The sine both builds share: the double nearest the true sine.
#include <cmath>
#include <gtest/gtest.h>

#include "portable_math.h"

namespace velorin {

namespace {

TEST(PortableMath, SineIsTheNearestDouble)
{
    // Expected values: the true sine of the double x to 300 bits (Python's
    // mpmath), rounded to the nearest double. The first two are ones where
    // glibc's sin gives the neighbouring double.
    const struct {
        double x, sine;
    } cases[] = {
        {0.160285339468867, 0x1.46dc4f4ce83c7p-3},
        {-1.4105109873260295, -0x1.f96fe405f1ac7p-1},
        {0x1.367c7bce702f8p-3, 0x1.354c5af3fe973p-3},
        {0x1.128b48c4c8bbcp-1, 0x1.05934674b1473p-1},
        {0.5235987755982988, 0x1.fffffffffffffp-2},  // the double nearest pi/6
        {-0x1.921fb54442d18p-1, -0x1.6a09e667f3bccp-1},  // -pi/4
        {1.5707963267948966, 1.0},                        // pi/2
        {1.0, 0x1.aed548f090ceep-1},
        {0.75, 0x1.5cffc16bf8f0dp-1},
        {1e-8, 0x1.5798ee2308c3ap-27},
        {1e-300, 1e-300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.sine, tooling::sine(c.x)) << std::hexfloat << c.x;
}

TEST(PortableMath, SineKeepsTheSignOfZeroAndRefusesInfinity)
{
    EXPECT_TRUE(std::signbit(tooling::sine(-0.0)));
    EXPECT_EQ(0.0, tooling::sine(-0.0));
    EXPECT_FALSE(std::signbit(tooling::sine(0.0)));
    EXPECT_TRUE(std::isnan(tooling::sine(HUGE_VAL)));
    EXPECT_TRUE(std::isnan(tooling::sine(std::nan(""))));
}

}  // namespace

}  // namespace velorin
