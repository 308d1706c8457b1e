// The numbers in blockexport's files and where its control points lie.
#include <gtest/gtest.h>

#include "control_points.h"
#include "export_formats.h"

namespace velorin {

namespace {

TEST(BlockexportNumbers, ShortestTextThatReadsBackWithoutExponent)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.001, "0.001"},
        {-8.9, "-8.9"},
        {1e-5, "0.00001"},          // not 1e-05
        {-0.0, "0"},                // no minus sign on a zero
        {0.1 + 0.2, "0.30000000000000004"},  // all 17 digits when needed
        {0.0009765625, "0.0009765625"},      // 2^-10, exact
        {1e21, "1000000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, exact_decimal(c.value)) << c.text;
}

TEST(BlockexportControlPoints, SidesCrowdTowardsTheEdgesAndReachThem)
{
    // 500 -/+ 500 sin(45 deg), sin(45 deg) = 0.70710678118654752.
    std::vector<double> five = side_positions(1000, 5);
    ASSERT_EQ(5u, five.size());
    EXPECT_EQ(0.0, five[0]);
    EXPECT_NEAR(146.44660940672624, five[1], 1e-9);

    // Every build writes the same digits: the sine is rounded to the
    // nearest double (Python's mpmath to 300 bits: 1.5 + 1.5 sin(-0.1586...)
    // with the sine rounded, then the product and the sum), where glibc's
    // sin is one unit off and WebAssembly's is another function.
    EXPECT_EQ(1.2606001574499313, side_positions(3, 50)[22]);
    EXPECT_EQ(1.7393998425500687, side_positions(3, 50)[27]);
    EXPECT_EQ(0.012818216585549824, side_positions(2, 99)[5]);
    EXPECT_EQ(500.0, five[2]);
    EXPECT_EQ(1000.0 - five[1], five[3]);
    EXPECT_EQ(1000.0, five[4]);

    EXPECT_EQ((std::vector<double>{0.0, 1000.0}), side_positions(1000, 2));

    // The first step of 25 points over 9000 pixels: 4500 (1 - cos 7.5 deg),
    // cos 7.5 deg = 0.99144486137381; in the middle the step is 4500 sin
    // 7.5 deg, sin 7.5 deg = 0.13052619222005: 587.368 pixels.
    std::vector<double> wide = side_positions(9000, 25);
    EXPECT_NEAR(38.498123818, wide[1], 1e-6);
    EXPECT_NEAR(587.367865, wide[12] - wide[11], 1e-6);

    // However many points on however few pixels, every point has its own
    // place (a repeated point would leave GDAL's spline without a solution).
    std::vector<double> tight = side_positions(1, 100);
    EXPECT_EQ(0.0, tight.front());
    EXPECT_EQ(1.0, tight.back());
    for (std::size_t k = 1; k < tight.size(); ++k)
        EXPECT_LT(tight[k - 1], tight[k]) << k;
}

TEST(BlockexportControlPoints, SampledAtTheModelPixelHalfAPixelInFromGdals)
{
    calibration c;
    c.terms = affine_terms;
    c.c_long[0] = 8.9;
    c.c_long[1] = 0.001;
    c.c_lat[0] = 49.1;
    c.c_lat[1] = -0.001;
    std::vector<ground_control_point> points = sample_control_points(c, 1000, 800, 3);
    ASSERT_EQ(9u, points.size());
    const struct {
        int index;
        double pixel, line, longitude, latitude;
    } expected[] = {
        // GDAL pixel 0 is model X -0.5: 8.9 - 0.0005, 49.1 + 0.0005.
        {0, 0, 0, 8.8995, 49.1005},
        {1, 500, 0, 9.3995, 49.1005},   // rows from the top, each from the left
        {4, 500, 400, 9.3995, 48.7005},
        {8, 1000, 800, 9.8995, 48.3005},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.index);
        const ground_control_point& p = points[static_cast<std::size_t>(e.index)];
        EXPECT_EQ(e.pixel, p.pixel);
        EXPECT_EQ(e.line, p.line);
        EXPECT_NEAR(e.longitude, p.longitude, 1e-12);
        EXPECT_NEAR(e.latitude, p.latitude, 1e-12);
    }
}

}  // namespace

}  // namespace velorin
