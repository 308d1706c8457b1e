// The four directions of a calibration value, in both models.
#include <gtest/gtest.h>
#include <string>

#include "calibration.h"
#include "tool_support.h"

namespace velorin {

namespace {

TEST(CalibrationModel, AffineIndexRolesDifferBetweenTheVectors)
{
    // X = 50 + 100 lon + 10 lat, Y = 1000 - 100 lat + 10 lon,
    // lon = 1 + 10 x + 100 y, lat = 1 + 10 y + 100 x; at lat 2, lon 3 and
    // at x 2, y 3:
    calibration c = affine({50, 100, 10}, {1000, -100, 10}, {1, 10, 100}, {1, 10, 100});
    EXPECT_EQ(370.0, model_pixel_x(c, 2, 3));
    EXPECT_EQ(830.0, model_pixel_y(c, 2, 3));
    EXPECT_EQ(321.0, model_longitude(c, 2, 3));
    EXPECT_EQ(231.0, model_latitude(c, 2, 3));
}

TEST(CalibrationModel, NineTermRolesOfUAndVInEachVector)
{
    // With lat = x = 2 and lon = y = 3, index 3k + j is u^j v^k where
    // (u, v) = (lat, lon) for C_X, (lon, lat) for C_Y, (y, x) for C_Long and
    // (x, y) for C_Lat.
    const double u2_v3[9] = {1, 2, 4, 3, 6, 12, 9, 18, 36};
    const double u3_v2[9] = {1, 3, 9, 2, 6, 18, 4, 12, 36};
    for (int index = 0; index < 9; ++index) {
        SCOPED_TRACE("index " + std::to_string(index));
        calibration c;
        c.terms = biquad_terms;
        c.c_x[index] = c.c_y[index] = c.c_long[index] = c.c_lat[index] = 1.0;
        EXPECT_EQ(u2_v3[index], model_pixel_x(c, 2, 3));
        EXPECT_EQ(u3_v2[index], model_pixel_y(c, 2, 3));
        EXPECT_EQ(u3_v2[index], model_longitude(c, 2, 3));
        EXPECT_EQ(u2_v3[index], model_latitude(c, 2, 3));
    }
}

TEST(CalibrationModel, RoundTripDistance)
{
    // X = -1900 + 200 lon, Y = 19800 - 400 lat and their exact inverses
    // lon = 9.5 + 0.005 X, lat = 49.5 - 0.0025 Y: pixel (100, 200) goes to
    // 49 N, 10 E and back to itself.
    calibration c;
    c.terms = biquad_terms;
    c.c_x[0] = -1900, c.c_x[3] = 200;
    c.c_y[0] = 19800, c.c_y[3] = -400;
    c.c_long[0] = 9.5, c.c_long[3] = 0.005;
    c.c_lat[0] = 49.5, c.c_lat[3] = -0.0025;
    EXPECT_EQ(0.0, round_trip_distance(c, 100, 200));
    // X gains 3 lat: at (100, 200) the pixel comes back 147 to the right,
    // and with Y gaining 4 lon as well, 40 lower: sqrt(147^2 + 40^2) = sqrt(23209)
    // = 152.345003199973...
    c.c_x[1] = 3;
    EXPECT_EQ(147.0, round_trip_distance(c, 100, 200));
    c.c_y[1] = 4;
    EXPECT_NEAR(152.345003199974, round_trip_distance(c, 100, 200), 1e-8);
}

}  // namespace

}  // namespace velorin
