#include <gtest/gtest.h>

#include "ed50.h"

namespace velorin {

namespace {

TEST(Ed50ToWgs84, AtTheReferencePointTheShiftsAreTheConstantTerms)
{
    geo_position wgs84{};
    ed50_to_wgs84({52.0, 10.0}, wgs84);
    EXPECT_EQ(52.0 + -2.65261 / 3600.0, wgs84.latitude);
    EXPECT_EQ(10.0 + -4.13447 / 3600.0, wgs84.longitude);
}

TEST(Ed50ToWgs84, ShiftsAwayFromTheReferencePoint)
{
    // Shifts of about -3.00585" and -3.74181" at 48 8', 11 35'.
    geo_position wgs84{};
    ed50_to_wgs84({48 + 8.0 / 60, 11 + 35.0 / 60}, wgs84);
    EXPECT_NEAR(-3.00585, (wgs84.latitude - (48 + 8.0 / 60)) * 3600, 5e-5);
    EXPECT_NEAR(-3.74181, (wgs84.longitude - (11 + 35.0 / 60)) * 3600, 5e-5);

    // Far outside Europe the polynomial is applied without limit.
    ed50_to_wgs84({90.0, 180.0}, wgs84);
    EXPECT_NEAR(90.036908, wgs84.latitude, 5e-7);
}

// Positions over the whole area of the equations, corners and edges
// included, where U and V reach -0.84..0.99 and -1.05..1.05 and every term
// counts. Expected WGS84 positions worked out exactly, apart from the
// program, with Python's fractions from the published coefficients:
//
//   from fractions import Fraction as F
//   K = F('0.05235988')
//   lat_terms = [(0,0,'-2.65261'), (1,0,'2.06392'), (0,1,'0.77921'),
//       (2,0,'0.26743'), (1,1,'0.10706'), (3,0,'0.76407'), (2,1,'-0.9543'),
//       (4,0,'0.17197'), (4,1,'1.04974')]              # (i, j): U^i V^j
//   lon_terms = [(0,0,'-4.13447'), (1,0,'-1.50572'), (0,1,'1.94075'),
//       (2,0,'-1.376'), (1,1,'1.98425'), (0,2,'0.30068'), (3,0,'-2.31939'),
//       (4,0,'-1.70401'), (1,3,'-5.48711'), (5,0,'7.41956'),
//       (2,3,'-1.61351'), (1,4,'5.92923'), (0,5,'-1.97974'), (6,0,'1.57701'),
//       (3,3,'-6.52522'), (2,4,'16.85976')]
//   def shift(terms, u, v): return sum(F(c) * u**i * v**j for i, j, c in terms)
//   def wgs84(lat, lon):
//       u, v = (F(lat) - 52) * K, (F(lon) - 10) * K
//       return (F(lat) + shift(lat_terms, u, v) / 3600,
//               F(lon) + shift(lon_terms, u, v) / 3600)
//
// rounded to 12 decimals. A change of one unit in the last digit of any
// coefficient moves the result at one of these positions by at least
// 2.7e-9 degree (the smallest, U^6, at 71 N); the double arithmetic stays
// within 1e-13 of the exact value, so the tolerance of 1e-11 degree tells
// the two apart by far.
TEST(Ed50ToWgs84, PositionsAcrossTheAreaOfTheEquations)
{
    const struct {
        double ed50_latitude, ed50_longitude;
        double latitude, longitude;
    } cases[] = {
        {36, -10, 35.998577584473, -10.000952126897},  // shifts -5.121", -3.428"
        {36, 30, 35.998889901421, 30.002482779089},    // -3.996", 8.938"
        {71, -10, 70.999880789780, -9.989117834609},   // -0.429", 39.176"
        {71, 30, 71.000444807898, 30.003174257687},    // 1.601", 11.427"
        {71, 10, 71.000162798839, 9.999392169630},     // 0.586", -2.188" (V = 0)
        {52, 30, 51.999489826901, 29.998815123447},    // -1.837", -4.266" (U = 0)
        {44.5, -2.5, 44.498925959684, -2.501307755538},  // -3.867", -4.708"
        {62, 22, 61.999731661703, 21.999030534189},    // -0.966", -3.490"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ed50_latitude << ", " << c.ed50_longitude);
        geo_position wgs84{};
        ed50_to_wgs84({c.ed50_latitude, c.ed50_longitude}, wgs84);
        EXPECT_NEAR(c.latitude, wgs84.latitude, 1e-11);
        EXPECT_NEAR(c.longitude, wgs84.longitude, 1e-11);
    }
}

}  // namespace

}  // namespace velorin
