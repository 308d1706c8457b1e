// The fit: the QR solver, exact recovery of known models, the choice of
// terms, and the refusals of point sets that do not determine a model.
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "calibration_fit.h"
#include "least_squares.h"

namespace velorin {

namespace {

// The line through (0, 1), (1, 2), (2, 4): by hand, the normal equations
// (3 3; 3 5) c = (7, 10) give c = (5/6, 3/2); the leverages of x = 0, 1, 2
// are 1/3 + (x - 1)^2 / 2.
TEST(LsqcalLeastSquares, LineThroughThreePoints)
{
    column_matrix a(3, 2);
    for (int r = 0; r < 3; ++r) {
        a.at(r, 0) = 1;
        a.at(r, 1) = r;
    }
    least_squares_result result = solve_least_squares(a, {1, 2, 4});
    ASSERT_TRUE(result.full_rank);
    EXPECT_NEAR(5.0 / 6.0, result.solution[0], 1e-14);
    EXPECT_NEAR(1.5, result.solution[1], 1e-14);
    EXPECT_NEAR(5.0 / 6.0, result.leverage[0], 1e-14);
    EXPECT_NEAR(1.0 / 3.0, result.leverage[1], 1e-14);
    EXPECT_NEAR(5.0 / 6.0, result.leverage[2], 1e-14);

    column_matrix twice(3, 2);  // the second column a multiple of the first
    for (int r = 0; r < 3; ++r) {
        twice.at(r, 0) = 1;
        twice.at(r, 1) = 2;
    }
    EXPECT_FALSE(solve_least_squares(twice, {1, 2, 4}).full_rank);
}

std::vector<point_reading> grid(const double* lats, const double* lons, int count)
{
    std::vector<point_reading> points;
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < count; ++c) {
            point_reading p;
            p.lat = lats[r];
            p.lon = lons[c];
            p.line = r * count + c + 1;
            points.push_back(p);
        }
    return points;
}

const double grid_lats[5] = {47, 47.5, 48, 48.5, 49};
const double grid_lons[5] = {9, 9.5, 10, 10.5, 11};

// An affine map, exact in binary on the grid:
//   X = 100 + 200 lon + 50 lat,   Y = 25000 - 400 lat + 20 lon.
// Its inverse, solved by hand (determinant 200 * -400 - 50 * 20 = -81000):
//   lon = (400 X + 50 Y - 1290000) / 81000
//   lat = (20 X - 200 Y + 4998000) / 81000
// and A = atan(-50 / 200) * 180 / 3.14159265359 = -14.0362434679.
std::vector<point_reading> affine_map_points()
{
    std::vector<point_reading> points = grid(grid_lats, grid_lons, 5);
    for (point_reading& p : points) {
        p.x = 100 + 200 * p.lon + 50 * p.lat;
        p.y = 25000 - 400 * p.lat + 20 * p.lon;
    }
    return points;
}

void expect_vector(const double* expected, const double* actual, int count, double relative)
{
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(expected[i], actual[i], relative * std::fabs(expected[i])) << "index " << i;
}

TEST(LsqcalFit, RecoversAnAffineMap)
{
    std::vector<point_reading> points = affine_map_points();
    fit_settings settings;
    settings.model = model_request::affine;
    calibration_fit fit;
    std::string error;
    ASSERT_TRUE(fit_calibration(points, std::vector<bool>(points.size(), true), settings, fit, error))
        << error;
    const double c_x[3] = {100, 200, 50};
    const double c_y[3] = {25000, -400, 20};
    const double c_long[3] = {-1290000.0 / 81000, 400.0 / 81000, 50.0 / 81000};
    const double c_lat[3] = {4998000.0 / 81000, -200.0 / 81000, 20.0 / 81000};
    EXPECT_EQ(3, fit.block.terms);
    expect_vector(c_x, fit.block.c_x, 3, 1e-12);
    expect_vector(c_y, fit.block.c_y, 3, 1e-12);
    // Printed to 11 significant digits: within 5e-11 of the value.
    expect_vector(c_long, fit.block.c_long, 3, 6e-11);
    expect_vector(c_lat, fit.block.c_lat, 3, 6e-11);
    EXPECT_NEAR(-14.0362434679, fit.block.a, 1e-9);
    for (const point_fit& f : fit.points) {
        EXPECT_LT(f.distance, 1e-6);
        EXPECT_LT(f.geo_metres, 1e-3);
        EXPECT_LT(f.loo_distance, 1e-6);
    }
}

// The same exact affine data under the biquadratic model: every polynomial
// keeps the affine terms (the larger sets are no better, only noisier) and
// writes the unused coefficients as 0.
TEST(LsqcalFit, AffineDataKeepsAffineTermsInTheBiquadraticModel)
{
    std::vector<point_reading> points = affine_map_points();
    calibration_fit fit;
    std::string error;
    ASSERT_TRUE(fit_calibration(points, std::vector<bool>(points.size(), true), fit_settings{}, fit,
                                error))
        << error;
    EXPECT_EQ(model_kind::biquad, fit.model);
    EXPECT_EQ(9, fit.block.terms);
    // C_X has u = lat, v = lon: index 1 (u) is 50, index 3 (v) is 200.
    const double c_x[9] = {100, 50, 0, 200, 0, 0, 0, 0, 0};
    const double c_y[9] = {25000, 20, 0, -400, 0, 0, 0, 0, 0};
    for (int p = 0; p < polynomial_count; ++p)
        EXPECT_EQ(term_set::affine, fit.polynomials[p].terms) << polynomial_key(p);
    expect_vector(c_x, fit.block.c_x, 9, 1e-12);
    expect_vector(c_y, fit.block.c_y, 9, 1e-12);
    for (int i : {2, 4, 5, 6, 7, 8}) {
        EXPECT_EQ(0.0, fit.block.c_x[i]);
        EXPECT_EQ(0.0, fit.block.c_long[i]);
    }
}

// Biquadratic maps written out term by term (u^j v^k for index 3k + j):
//   geo to pixel, C_X with u = lat, v = lon and C_Y with u = lon, v = lat;
//   pixel to geo, C_Long with u = y, v = x and C_Lat with u = x, v = y.
// Two data sets, one exact in each direction; with all terms the fit gives
// back the coefficients and puts every point on its pixel or position.
// A coefficient of a biquadratic vector is known as well as its term shows
// at the points: the difference times the term's largest size there,
// |dc| * u_max^j * v_max^k for index 3k + j, must stay within tolerance (in
// the unit of the values).
void expect_terms(const double* expected, const double* actual, double u_max, double v_max,
                  double tolerance)
{
    for (int i = 0; i < 9; ++i) {
        double size = std::pow(u_max, i % 3) * std::pow(v_max, i / 3);
        EXPECT_LE(std::fabs(expected[i] - actual[i]) * size, tolerance)
            << "index " << i << ": " << expected[i] << " vs " << actual[i];
    }
}

const double known_x[9] = {-5000, 30, -0.25, 800, -6, 0.05, 2, -0.03, 0.0002};
const double known_y[9] = {90000, -40, 1.5, -1500, 2, -0.02, -4, 0.01, 0.0001};
const double known_long[9] = {8, 1e-7, 2e-12, 5e-4, -3e-11, 1e-15, 4e-10, 2e-15, -1e-19};
const double known_lat[9] = {50, 3e-7, -1e-11, -4e-4, 2e-11, 3e-16, -5e-10, 1e-15, 2e-19};

double written_out(const double* c, double u, double v)
{
    return c[0] + c[1] * u + c[2] * u * u + c[3] * v + c[4] * u * v + c[5] * u * u * v +
           c[6] * v * v + c[7] * u * v * v + c[8] * u * u * v * v;
}

TEST(LsqcalFit, RecoversBiquadraticMapsInBothDirections)
{
    fit_settings all;
    all.model = model_request::biquad;
    all.all_terms = true;
    std::string error;

    std::vector<point_reading> geo = grid(grid_lats, grid_lons, 5);
    for (point_reading& p : geo) {
        p.x = written_out(known_x, p.lat, p.lon);
        p.y = written_out(known_y, p.lon, p.lat);
    }
    calibration_fit fit;
    ASSERT_TRUE(fit_calibration(geo, std::vector<bool>(geo.size(), true), all, fit, error)) << error;
    expect_terms(known_x, fit.block.c_x, 49, 11, 1e-5);  // pixels
    expect_terms(known_y, fit.block.c_y, 11, 49, 1e-5);
    for (const point_fit& f : fit.points)
        EXPECT_LT(f.distance, 1e-4);
    // Chosen freely, each pixel polynomial needs all nine terms here.
    fit_settings automatic;
    ASSERT_TRUE(fit_calibration(geo, std::vector<bool>(geo.size(), true), automatic, fit, error))
        << error;
    EXPECT_EQ(term_set::full, fit.polynomials[poly_x].terms);
    EXPECT_EQ(term_set::full, fit.polynomials[poly_y].terms);

    const double xs[5] = {100, 1100, 2100, 3100, 4100};
    const double ys[5] = {200, 1200, 2200, 3200, 4200};
    std::vector<point_reading> pixel = grid(xs, ys, 5);  // lat holds x and lon y for now
    for (point_reading& p : pixel) {
        p.x = p.lat;
        p.y = p.lon;
        p.lon = written_out(known_long, p.y, p.x);
        p.lat = written_out(known_lat, p.x, p.y);
    }
    ASSERT_TRUE(fit_calibration(pixel, std::vector<bool>(pixel.size(), true), all, fit, error))
        << error;
    expect_terms(known_long, fit.block.c_long, 4200, 4100, 1e-9);  // degrees
    expect_terms(known_lat, fit.block.c_lat, 4100, 4200, 1e-9);
    for (const point_fit& f : fit.points)
        EXPECT_LT(f.geo_metres, 1e-3);
}

// Points on two rows of latitude cannot fix a term in lat^2: the full set is
// refused when it is forced, and passed over (with a note) when chosen.
TEST(LsqcalFit, TwoRowsDoNotDetermineSecondOrderTerms)
{
    const double lats[2] = {47, 48};
    std::vector<point_reading> points;
    for (double lat : lats)
        for (int c = 0; c < 6; ++c) {
            point_reading p;
            p.lat = lat;
            p.lon = 9 + 0.4 * c;
            p.x = 100 + 500 * c + 3 * (lat - 47);
            p.y = 1000 - 900 * (lat - 47) + 0.25 * c * c;
            p.line = static_cast<long>(points.size()) + 1;
            points.push_back(p);
        }
    std::vector<bool> used(points.size(), true);
    fit_settings all;
    all.model = model_request::biquad;
    all.all_terms = true;
    calibration_fit fit;
    std::string error;
    EXPECT_FALSE(fit_calibration(points, used, all, fit, error));
    EXPECT_EQ(0u, error.find("C_X: the points do not determine its full terms")) << error;

    fit_settings chosen;
    chosen.model = model_request::biquad;
    ASSERT_TRUE(fit_calibration(points, used, chosen, fit, error)) << error;
    EXPECT_EQ(term_set::affine, fit.polynomials[poly_x].terms);
    EXPECT_EQ("second order terms not determined by the points", fit.polynomials[poly_x].note);
}

// Lists near the poles and the 180th meridian that the model can hold are
// fitted: a world map drawn as a rectangle from -180 to 180 (its edges are
// the same meridian, but the image goes east along one and back along the
// other), a polar sheet with the pole at its corner (the outline does not
// go round it), and a sheet that ends at 180. Round the pole, or across the
// meridian with several points on each side, they are refused.
TEST(LsqcalFit, PolesAndTheAntimeridian)
{
    auto list = [](const std::vector<std::array<double, 4>>& rows) {
        std::vector<point_reading> points;
        for (const auto& r : rows) {
            point_reading p;
            p.lat = r[0];
            p.lon = r[1];
            p.x = r[2];
            p.y = r[3];
            p.line = static_cast<long>(points.size()) + 1;
            points.push_back(p);
        }
        return points;
    };
    // Plate carree, 10 pixels a degree.
    std::vector<std::array<double, 4>> world;
    for (double lat : {-60.0, 0.0, 60.0})
        for (double lon : {-180.0, -60.0, 60.0, 180.0})
            world.push_back({lat, lon, 100 + 10 * (lon + 180), 100 + 10 * (90 - lat)});
    // Polar sheets, 100 pixels a degree from the pole at (1000, 1000):
    // a quarter (0 to 90 E) with the pole at its corner, and a whole ring.
    auto polar = [](double lat, double lon) -> std::array<double, 4> {
        double r = 100 * (90 - lat), a = lon * 3.14159265358979 / 180;
        return {lat, lon, 1000 + r * std::sin(a), 1000 + r * std::cos(a)};
    };
    std::vector<std::array<double, 4>> corner, ring;
    for (double lat : {86.0, 87.0, 88.0, 89.0})
        for (double lon : {0.0, 30.0, 60.0, 90.0})
            corner.push_back(polar(lat, lon));
    corner.push_back(polar(90, 0));
    for (double lat : {86.0, 88.0})
        for (double lon : {0.0, 60.0, 120.0, 180.0, -120.0, -60.0})
            ring.push_back(polar(lat, lon));
    // 100 pixels a degree east of 178 E, with the longitudes as typed.
    auto sheet = [](const std::vector<double>& east) {
        std::vector<std::array<double, 4>> rows;
        for (double lat : {48.0, 49.0, 50.0})
            for (double e : east)
                rows.push_back({lat, e > 180 ? e - 360 : e, 100 + 100 * (e - 178),
                                100 + 100 * (50 - lat)});
        return rows;
    };
    const struct {
        const char* name;
        std::vector<std::array<double, 4>> rows;
        std::string refusal;  // the start of the error; empty when fitted
    } cases[] = {
        {"world rectangle", world, ""},
        {"pole at a corner", corner, ""},
        {"ending at 180", sheet({178, 179, 180}), ""},
        {"round the pole", ring, "the points surround the North Pole"},
        {"across 180", sheet({178, 179, 180, 181, 182}),
         "the points lie on both sides of the 180th meridian (longitudes 178 to -178 going east)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<point_reading> points = list(c.rows);
        fit_settings affine;
        affine.model = model_request::affine;
        calibration_fit fit;
        std::string error;
        EXPECT_EQ(c.refusal.empty(), fit_calibration(points, std::vector<bool>(points.size(), true),
                                                     affine, fit, error))
            << error;
        EXPECT_EQ(0u, error.rfind(c.refusal, 0)) << error;
    }
}

TEST(LsqcalFit, GroundDistance)
{
    // One thousandth of a degree at 48 N, 9 E on the WGS 84 ellipsoid, as
    // PROJ's "geod +ellps=WGS84 -I" gives it: 111.190 m north, 74.625 m east.
    EXPECT_NEAR(111.190, ground_distance(48, 9, 48.001, 9), 0.01);
    EXPECT_NEAR(74.625, ground_distance(48, 9, 48, 9.001), 0.01);
}

}  // namespace

}  // namespace velorin
