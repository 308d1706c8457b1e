// A whole calibration by least squares: the four polynomials of the block
// fitted to a list of points, the angle A, and how well every point fits.
//
// Each polynomial is fitted on its own, geo to pixel on the positions and
// pixel to geo on the pixels, with the variables in the places that the
// block's models give them (roles_of, vector_roles.h).
#pragma once

#include <string>
#include <vector>

#include "calibration.h"
#include "point_list.h"
#include "polynomial_fit.h"

namespace velorin {

enum class model_request {
    automatic,  // biquadratic from 9 points on, affine below
    affine,
    biquad,
};

// The four polynomials, in the block's order (that of coefficient_vector).
constexpr int polynomial_count = 4;
enum polynomial_index { poly_x = 0, poly_y = 1, poly_long = 2, poly_lat = 3 };

struct fit_settings {
    model_request model = model_request::automatic;
    // Every polynomial takes all terms of its model instead of choosing a
    // nested set by leave-one-out error.
    bool all_terms = false;
};

// "C_X", "C_Y", "C_Long", "C_Lat".
const char* polynomial_key(int index);

// Largest difference the block's 11 printed digits may make to a fitted
// polynomial at a point, in pixels (for C_Long and C_Lat: the change of
// longitude or latitude that a step of this many pixels can make).
constexpr double print_tolerance_pixels = 0.01;

// What a polynomial chose.
struct polynomial_summary {
    term_set terms = term_set::affine;
    // Leave-one-out RMS in the polynomial's unit (pixels; degrees for C_Long
    // and C_Lat); infinite when not every point can be left out.
    double loo_rms = 0;
    double condition = 0;
    // Why a larger set was passed over although its leave-one-out error was
    // smaller; empty otherwise.
    std::string note;
};

// How one point of the list fits.
struct point_fit {
    bool used = false;  // part of the fit (not excluded)
    // Geo to pixel, with the block as printed: model X and Y of the typed
    // position minus the typed X and Y, and their distance; pixels.
    double dx = 0, dy = 0, distance = 0;
    // Pixel to geo: metres from the typed position to the model position of
    // the typed pixel.
    double geo_metres = 0;
    // Leave one out, geo to pixel: where the fit without this point puts it,
    // minus the typed pixel; pixels. NaN when the point cannot be left out.
    // For a point that is not used these are its residuals.
    double loo_dx = 0, loo_dy = 0, loo_distance = 0;
    // The leave-one-out residuals standardised to equal variance,
    //   sqrt(rx^2 / (1 - hx) + ry^2 / (1 - hy)),
    // with r the residuals and h the leverages in C_X and C_Y; NaN when
    // undefined or for a point that is not used.
    double loo_score = 0;
};

struct calibration_fit {
    model_kind model = model_kind::affine;
    calibration block;  // as printed, with A
    polynomial_summary polynomials[polynomial_count];
    std::vector<point_fit> points;  // one per point of the list, used or not
    int used = 0;
    // As many points as a polynomial has terms: the fit passes through every
    // point and leaves nothing to check them by.
    bool exact = false;
    double centre_lat = 0;        // degrees, middle of the points' latitudes
    double metres_per_pixel = 0;  // square root of a pixel's ground area there
    // Over the points used: RMS of dX, dY, the distance and the metres, and
    // the largest distance and metres with the index of their point.
    double rms_dx = 0, rms_dy = 0, rms_distance = 0, rms_metres = 0;
    double max_distance = 0, max_metres = 0;
    int max_distance_point = -1, max_metres_point = -1;
};

// Fits the block to the points whose used entry is true (used has one
// entry per point). Refuses, with a one-line reason in error, when
//   - there are fewer points than the model needs (3 affine, 9 biquadratic),
//   - the points surround a pole (their longitudes turn a full circle round
//     the outline of their pixels), or lie on both sides of the 180th
//     meridian (at least 3 on each side, within less than half the globe
//     the other way round: 178 ... -178),
//   - the points lie on one line of the image (within a pixel),
//   - a polynomial's terms are not determined by the points (condition above
//     condition_limit), or the block's digits cannot hold the fit within
//     print_tolerance_pixels, and no smaller set may be chosen instead.
// Points close together, even on one pixel, are fitted like any others.
// Each polynomial chooses, with more points than the model needs and unless
// settings.all_terms, the nested set of terms with the smallest
// leave-one-out RMS; of sets within 1e-6 of each other (rounding noise) the
// smaller is taken.
bool fit_calibration(const std::vector<point_reading>& points, const std::vector<bool>& used,
                     const fit_settings& settings, calibration_fit& result, std::string& error);

// The samples of one polynomial (poly_x ... poly_lat) over the points whose
// used entry is true, with the variables the model gives it (table above).
polynomial_samples polynomial_samples_of(const std::vector<point_reading>& points,
                                         const std::vector<bool>& used, int polynomial,
                                         model_kind model);

// Metres between two positions a short distance apart on the WGS 84
// ellipsoid, from the radii of curvature at their mean latitude:
//   d = hypot(dlat M, dlon N cos(lat)), angles in radians.
// Within 0.1 % for distances up to some tens of kilometres.
//   (48, 9) to (48.001, 9) -> 111.2 m;  (48, 9) to (48, 9.001) -> 74.5 m
double ground_distance(double lat1, double lon1, double lat2, double lon2);

// Describes a point for a message: "point 3 (line 7)", numbered from 1.
std::string point_name(const std::vector<point_reading>& points, int index);

}  // namespace velorin
