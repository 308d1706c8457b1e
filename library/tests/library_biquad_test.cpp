// The library face against the biquadratic calibrators' model: pixel and
// position of random biquadratic blocks, as the test loops of conecal and
// quadcal compute them.
#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "biquad.h"
#include "polynomial_state.h"
#include "velorin_library.h"

namespace velorin {

// The calibrator whose routines the library is compared with.
using namespace polynomial;

namespace {

bool same_bits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

TEST(LibraryBiquad, EvaluatesAsTheTestLoops)
{
    std::mt19937 random(2615);
    std::uniform_real_distribution<double> small(-1e-3, 1e-3);
    std::uniform_real_distribution<double> lat(40, 55);
    std::uniform_real_distribution<double> lon(0, 20);
    std::uniform_real_distribution<double> pixel(-100, 5000);
    for (int i = 0; i < 500; ++i) {
        // Near a map of 3000 pixels a degree over 40..55 N, 0..20 E, with
        // small terms of second order everywhere.
        double* vectors[] = {C_X, C_Y, C_Long, C_Lat};
        for (double* v : vectors)
            for (int k = 0; k < biquad_terms; ++k)
                v[k] = small(random);
        C_X[3] += 3000;             // v = lon
        C_Y[0] += 55 * 3000;        // u = lon, v = lat
        C_Y[3] += -3000;
        C_Long[3] += 1.0 / 3000;    // u = y, v = x
        C_Lat[0] += 55;             // u = x, v = y
        C_Lat[3] += -1.0 / 3000;
        double block[VELORIN_BLOCK_VALUES] = {};
        for (int k = 0; k < biquad_terms; ++k) {
            block[k] = C_X[k];
            block[9 + k] = C_Y[k];
            block[18 + k] = C_Long[k];
            block[27 + k] = C_Lat[k];
        }
        for (int j = 0; j < 20; ++j) {
            double la = lat(random);
            double lo = lon(random);
            int32_t x = 0;
            int32_t y = 0;
            velorin_pixel_of(block, 9, la, lo, &x, &y);
            EXPECT_EQ(biquad_pixel_x(la, lo), x);
            EXPECT_EQ(biquad_pixel_y(la, lo), y);
            double px = pixel(random);
            double py = pixel(random);
            double position_lat = 0;
            double position_lon = 0;
            velorin_position_of(block, 9, px, py, &position_lat, &position_lon);
            EXPECT_TRUE(same_bits(biquad_latitude(px, py), position_lat));
            EXPECT_TRUE(same_bits(biquad_longitude(px, py), position_lon));
        }
    }
}

}  // namespace

}  // namespace velorin
