/*
 * Checks round_to_pixel, which adds 0.5 and truncates toward zero, so negative halves and values
 * below -0.5 move toward zero. It also checks saturation at both 32-bit limits and that NaN maps
 * to INT32_MIN.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "pixel.h"

namespace velorin {

namespace {

TEST(RoundToPixel, AddsAHalfAndTruncatesTowardZero)
{
    const struct {
        double value;
        int32_t pixel;
    } cases[] = {
        {350.5, 351}, {350.49, 350}, {0.0, 0}, {-0.5, 0}, {-0.6, 0},
        {-3.5, -3}, {-3.7, -3}, {-150.0, -149}, {-1243.75, -1243}, {1237.5, 1238},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.pixel, round_to_pixel(c.value)) << c.value;
}

// The sum value + 0.5 decides every edge case: 2147483646.6 already saturates high, while
// -2147483648.0 still stays one above INT32_MIN.
TEST(RoundToPixel, SaturatesOutsideThirtyTwoBitsAndMapsNaNToTheLowest)
{
    EXPECT_EQ(INT32_MAX, round_to_pixel(2147483646.6));  // 2147483647.1
    EXPECT_EQ(INT32_MAX, round_to_pixel(2147483647.0));
    EXPECT_EQ(INT32_MAX, round_to_pixel(1e300));
    EXPECT_EQ(INT32_MAX, round_to_pixel(INFINITY));
    EXPECT_EQ(INT32_MAX, round_to_pixel(2147483647.5));   // 2147483648 saturates
    EXPECT_EQ(-2147483647, round_to_pixel(-2147483648.0)); // -2147483647.5 truncated
    EXPECT_EQ(INT32_MIN, round_to_pixel(-2147483649.0));   // exactly the lowest
    EXPECT_EQ(INT32_MIN, round_to_pixel(-2147483650.0));   // below it: saturates
    EXPECT_EQ(INT32_MIN, round_to_pixel(-INFINITY));
    EXPECT_EQ(INT32_MIN, round_to_pixel(NAN));
}

}  // namespace

}  // namespace velorin
