#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

#include "affine.h"
#include "rectangular_state.h"

namespace velorin::rectangular {

namespace {

void set(double (&vector)[affine_terms], double v0, double v1, double v2)
{
    vector[0] = v0;
    vector[1] = v1;
    vector[2] = v2;
}

// Every test starts from the program-start state: all four vectors zero.
class Affine : public ::testing::Test {
protected:
    void SetUp() override
    {
        set(C_X, 0, 0, 0);
        set(C_Y, 0, 0, 0);
        set(C_Long, 0, 0, 0);
        set(C_Lat, 0, 0, 0);
    }
};

TEST_F(Affine, ZeroVectorsGiveZeroEverywhere)
{
    EXPECT_EQ(0, affine_pixel_x(48.5, 9.5));
    EXPECT_EQ(0, affine_pixel_y(-48.5, -9.5));
    EXPECT_EQ(0.0, affine_longitude(600, -600));
    EXPECT_EQ(0.0, affine_latitude(-600, 600));
}

TEST_F(Affine, PixelsAddAHalfAndTruncateTowardZero)
{
    set(C_X, 100, 200, 0);
    for (double lat : {-90.0, 0.0, 48.5}) {
        EXPECT_EQ(350, affine_pixel_x(lat, 1.25));    // 350.5 truncated
        EXPECT_EQ(-149, affine_pixel_x(lat, -1.25));  // -149.5 truncated toward zero
    }
    set(C_Y, 5000, -400, 0);
    EXPECT_EQ(-14399, affine_pixel_y(48.5, 0));       // -14399.5 truncated toward zero
}

TEST_F(Affine, EvaluationOrderIsIndexOnePlusConstantThenIndexTwo)
{
    // (lon·1e16·(-1) + 1e16) is 0, plus lat·1 gives 1; summed in another
    // order, 1e16 + 1 would lose the 1.
    set(C_X, 1e16, -1e16, 1);
    EXPECT_EQ(1, affine_pixel_x(1, 1));
    set(C_Y, 1e16, -1e16, 1);
    EXPECT_EQ(1, affine_pixel_y(1, 1));
    set(C_Long, 1e16, -1e16, 1);
    EXPECT_EQ(1.0, affine_longitude(1, 1));
    set(C_Lat, 1e16, -1e16, 1);
    EXPECT_EQ(1.0, affine_latitude(1, 1));
}

TEST_F(Affine, IndexOneAndTwoMultiplyTheVariablesOfTheTable)
{
    set(C_X, 0, 1, 1000);   // X: index 1 longitude, index 2 latitude
    EXPECT_EQ(2003, affine_pixel_x(2, 3));
    set(C_Y, 0, 1, 1000);   // Y: index 1 latitude, index 2 longitude
    EXPECT_EQ(3002, affine_pixel_y(2, 3));
    set(C_Long, 0, 1, 1000);  // longitude: index 1 X, index 2 Y
    EXPECT_EQ(3002.0, affine_longitude(2, 3));
    set(C_Lat, 0, 1, 1000);   // latitude: index 1 Y, index 2 X
    EXPECT_EQ(2003.0, affine_latitude(2, 3));
}

TEST_F(Affine, GeoToPixelSaturatesOnADegenerateModel)
{
    set(C_X, 0, INFINITY, 0);
    EXPECT_EQ(INT32_MAX, affine_pixel_x(0, 1));
    EXPECT_EQ(INT32_MIN, affine_pixel_x(0, -1));
    EXPECT_EQ(INT32_MIN, affine_pixel_x(0, 0));  // inf · 0 is NaN
    set(C_Y, 1e300, 0, 0);
    EXPECT_EQ(INT32_MAX, affine_pixel_y(0, 0));
    set(C_Y, -3e9, 0, 0);
    EXPECT_EQ(INT32_MIN, affine_pixel_y(0, 0));
    set(C_Y, NAN, 0, 0);
    EXPECT_EQ(INT32_MIN, affine_pixel_y(0, 0));
}

TEST_F(Affine, InvertTakesBothSpecialBranches)
{
    set(C_X, 100, 200, 0);
    set(C_Y, 5000, -400, 0);
    affine_invert();
    EXPECT_EQ(-0.5, C_Long[0]);
    EXPECT_EQ(0.005, C_Long[1]);
    EXPECT_EQ(0.0, C_Long[2]);
    EXPECT_FALSE(std::signbit(C_Long[2]));
    EXPECT_EQ(12.5, C_Lat[0]);
    EXPECT_EQ(-0.0025, C_Lat[1]);
    EXPECT_EQ(0.0, C_Lat[2]);
    EXPECT_FALSE(std::signbit(C_Lat[2]));

    EXPECT_EQ(350, affine_pixel_x(2.5, 1.25));
    EXPECT_EQ(4000, affine_pixel_y(2.5, 1.25));
    EXPECT_EQ(1.25, affine_longitude(350, 4000));
    EXPECT_EQ(2.5, affine_latitude(350, 4000));

    int32_t y = affine_pixel_y(48.5, 1.25);
    EXPECT_EQ(-14399, y);
    EXPECT_DOUBLE_EQ(48.4975, affine_latitude(350, y));
}

TEST_F(Affine, InvertTakesBothGeneralBranches)
{
    set(C_X, 50, 100, 10);
    set(C_Y, 1000, -100, 10);
    affine_invert();

    // By hand: D = 100/10 - 10/(-100) = 10.1 for the longitude and
    // 10/100 - (-100)/10 = 10.1 for the latitude, so
    //   C_Long = ((-10 - 5) / 10.1, 0.1 / 10.1, 0.01 / 10.1)
    //          = (-150/101, 1/101, 1/1010)
    //   C_Lat  = ((100 - 0.5) / 10.1, -0.1 / 10.1, 0.01 / 10.1)
    //          = (995/101, -1/101, 1/1010)
    // each within a few units in the last place of the exact quotient.
    EXPECT_DOUBLE_EQ(-150.0 / 101, C_Long[0]);
    EXPECT_DOUBLE_EQ(1.0 / 101, C_Long[1]);
    EXPECT_DOUBLE_EQ(1.0 / 1010, C_Long[2]);
    EXPECT_DOUBLE_EQ(995.0 / 101, C_Lat[0]);
    EXPECT_DOUBLE_EQ(-1.0 / 101, C_Lat[1]);
    EXPECT_DOUBLE_EQ(1.0 / 1010, C_Lat[2]);

    // The same values, rounded by hand.
    EXPECT_NEAR(-1.4851485149, C_Long[0], 1e-10);
    EXPECT_NEAR(0.0099009901, C_Long[1], 1e-10);
    EXPECT_NEAR(0.00099009901, C_Long[2], 1e-11);
    EXPECT_NEAR(9.8514851485, C_Lat[0], 1e-10);
    EXPECT_NEAR(-0.0099009901, C_Lat[1], 1e-10);
    EXPECT_NEAR(0.00099009901, C_Lat[2], 1e-11);

    int32_t x = affine_pixel_x(1, 1);
    int32_t y = affine_pixel_y(1, 1);
    EXPECT_EQ(160, x);
    EXPECT_EQ(910, y);
    EXPECT_NEAR(1.0, affine_longitude(x, y), 1e-15);
    EXPECT_NEAR(1.0, affine_latitude(x, y), 1e-15);
}

TEST_F(Affine, NegativeZeroTakesTheSpecialBranch)
{
    set(C_X, 100, 200, -0.0);
    set(C_Y, 5000, -400, -0.0);
    affine_invert();
    EXPECT_EQ(-0.5, C_Long[0]);
    EXPECT_EQ(0.005, C_Long[1]);
    EXPECT_EQ(0.0, C_Long[2]);
    EXPECT_EQ(12.5, C_Lat[0]);
    EXPECT_EQ(-0.0025, C_Lat[1]);
    EXPECT_EQ(0.0, C_Lat[2]);
}

TEST_F(Affine, BranchesAreChosenPerDirection)
{
    // cx2 zero, cy2 not: special for the longitude, general for the latitude.
    set(C_X, 100, 200, 0);
    set(C_Y, 5000, -400, 8);
    affine_invert();
    EXPECT_EQ(-0.5, C_Long[0]);
    EXPECT_EQ(0.005, C_Long[1]);
    EXPECT_EQ(0.0, C_Long[2]);
    // By hand: D = 0/200 - (-400)/8 = 50, C_Lat = ((625 - 0.5) / 50,
    // -0.125 / 50, 0.005 / 50).
    EXPECT_DOUBLE_EQ(12.49, C_Lat[0]);
    EXPECT_DOUBLE_EQ(-0.0025, C_Lat[1]);
    EXPECT_DOUBLE_EQ(0.0001, C_Lat[2]);
    for (double lat : {-10.0, 0.0, 47.25})
        for (double lon : {-8.0, 0.0, 1.5}) {
            double x = 100 + 200 * lon;
            double y = 5000 - 400 * lat + 8 * lon;
            EXPECT_NEAR(lon, affine_longitude(x, y), 1e-12);
            EXPECT_NEAR(lat, affine_latitude(x, y), 1e-12);
        }
}

TEST_F(Affine, DegenerateModelGivesNonFiniteCoefficientsWithoutATrap)
{
    set(C_X, 100, 0, 0);  // pixel X independent of the position
    set(C_Y, 5000, -400, 0);
    affine_invert();
    EXPECT_TRUE(std::isinf(C_Long[0]));
    EXPECT_TRUE(std::isinf(C_Long[1]));
    EXPECT_EQ(12.5, C_Lat[0]);

    set(C_X, 0, 0, 0);  // 0 / 0
    set(C_Y, 0, 0, 0);
    affine_invert();
    EXPECT_TRUE(std::isnan(C_Long[0]));
    EXPECT_TRUE(std::isnan(C_Lat[0]));
}

}  // namespace

}  // namespace velorin::rectangular
