#include "calibration_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "angle.h"
#include "vector_roles.h"

namespace velorin {

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();
// Degrees to radians with the full value of pi (pi_rounded is only for A).
constexpr double radians_per_degree = 3.14159265358979323846 / 180.0;
constexpr double wgs84_a = 6378137.0;               // metres
constexpr double wgs84_f = 1.0 / 298.257223563;
constexpr double wgs84_e2 = wgs84_f * (2.0 - wgs84_f);
// Points all within this of one straight line span only one direction.
constexpr double line_tolerance = 1.0;  // pixels
// Leave-one-out errors this close count as equal, and the smaller set of
// terms is taken (relative share, and share of the largest value).
constexpr double tie_share = 1e-6;
constexpr double tie_floor_share = 1e-12;
// Points a biquadratic fit needs at least.
constexpr int biquad_points = biquad_terms;
constexpr int affine_points = affine_terms;

// The block's vector that polynomial poly_x ... poly_lat fits: the same
// order as coefficient_vector.
coefficient_vector vector_named(int polynomial)
{
    return static_cast<coefficient_vector>(polynomial);
}

double take(const point_reading& p, quantity q)
{
    switch (q) {
    case quantity::latitude:
        return p.lat;
    case quantity::longitude:
        return p.lon;
    case quantity::x:
        return p.x;
    case quantity::y:
        break;
    }
    return p.y;
}

double* vector_of(calibration& c, int polynomial)
{
    switch (polynomial) {
    case poly_x:
        return c.c_x;
    case poly_y:
        return c.c_y;
    case poly_long:
        return c.c_long;
    default:
        return c.c_lat;
    }
}

std::string number_text(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The largest distance of a point from the straight line that fits the
// pixels best (their principal axis), in pixels.
double distance_from_line(const std::vector<point_reading>& points, const std::vector<int>& used)
{
    double mx = 0, my = 0;
    for (int i : used) {
        mx += points[static_cast<std::size_t>(i)].x;
        my += points[static_cast<std::size_t>(i)].y;
    }
    mx /= static_cast<double>(used.size());
    my /= static_cast<double>(used.size());
    double sxx = 0, syy = 0, sxy = 0;
    for (int i : used) {
        double dx = points[static_cast<std::size_t>(i)].x - mx;
        double dy = points[static_cast<std::size_t>(i)].y - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    double angle = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
    double nx = -std::sin(angle), ny = std::cos(angle);
    double largest = 0;
    for (int i : used) {
        double d = (points[static_cast<std::size_t>(i)].x - mx) * nx +
                   (points[static_cast<std::size_t>(i)].y - my) * ny;
        largest = std::max(largest, std::fabs(d));
    }
    return largest;
}

// The change of a pixel-to-geo polynomial per pixel: the length of the
// gradient of its affine terms (u and v are both pixel coordinates).
double change_per_pixel(const polynomial_fit& affine_fit)
{
    const double* c = affine_fit.coefficients;
    return affine_fit.model == model_kind::affine ? std::hypot(c[1], c[2]) : std::hypot(c[1], c[3]);
}

std::string why_not(const polynomial_fit& fit, int polynomial, double pixel_change)
{
    std::string key = polynomial_key(polynomial);
    std::string set = fit.model == model_kind::affine ? "affine" : term_set_name(fit.terms);
    if (!fit.determined)
        return key + ": the points do not determine its " + set + " terms (condition " +
               (std::isfinite(fit.condition) ? number_text("%.1e", fit.condition)
                                             : std::string("infinite")) +
               "): they lie on too few rows or columns, or nearly on one line";
    double pixels = pixel_change > 0 ? fit.print_shift / pixel_change : fit.print_shift;
    if (!(pixels > print_tolerance_pixels))  // the pixel to geo direction has no gradient
        return key + ": the points' " +
               (polynomial == poly_long ? "longitudes" : "latitudes") +
               " do not change steadily across the image, so the model cannot describe them";
    return key + ": the 11 digits of the block cannot hold its " + set +
           " fit over so small an area (the printed coefficients move a point by " +
           number_text("%.2g", pixels) + " pixels)";
}

// The radii of curvature of the WGS 84 ellipsoid at a latitude (degrees),
// in metres: the meridian's M = a (1 - e^2) / w^1.5 and the prime
// vertical's N = a / w^0.5, w = 1 - e^2 sin^2(lat).
//   lat 48 -> M 6370861 m, N 6389802 m
void wgs84_radii(double lat, double& meridian, double& normal)
{
    double s = std::sin(lat * radians_per_degree);
    double w = 1.0 - wgs84_e2 * s * s;
    meridian = wgs84_a * (1.0 - wgs84_e2) / (w * std::sqrt(w));
    normal = wgs84_a / std::sqrt(w);
}

// A longitude difference taken the short way round, in (-180, 180].
double longitude_step(double from, double to)
{
    double d = std::fmod(to - from, 360.0);
    if (d > 180.0)
        d -= 360.0;
    else if (d <= -180.0)
        d += 360.0;
    return d;
}

// The convex hull of the used points' pixels, as indices in counter-
// clockwise order (Andrew's monotone chain; points on an edge and repeated
// pixels left out). O(n log n).
std::vector<int> pixel_hull(const std::vector<point_reading>& points, const std::vector<int>& used)
{
    std::vector<int> sorted = used;
    auto at = [&](int i) -> const point_reading& { return points[static_cast<std::size_t>(i)]; };
    std::sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        return at(a).x != at(b).x ? at(a).x < at(b).x : at(a).y < at(b).y;
    });
    auto turn = [&](int o, int a, int b) {
        return (at(a).x - at(o).x) * (at(b).y - at(o).y) - (at(a).y - at(o).y) * (at(b).x - at(o).x);
    };
    std::vector<int> hull(2 * sorted.size() + 1);
    std::size_t k = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], sorted[i]) <= 0)
            --k;
        hull[k++] = sorted[i];
    }
    for (std::size_t i = sorted.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], sorted[i]) <= 0)
            --k;
        hull[k++] = sorted[i];
    }
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

// Whether the image of the used points holds a pole: walking round the
// outline of their pixels, the longitude turns a full circle (the steps
// between neighbours summed the short way round). Points at a pole itself,
// whose longitude says nothing, are skipped. On a sheet that stays on one
// side of the pole the steps cancel; a world map drawn as a rectangle goes
// east along one edge and back west along the other.
bool surrounds_a_pole(const std::vector<point_reading>& points, const std::vector<int>& used)
{
    std::vector<double> longitudes;
    for (int i : pixel_hull(points, used)) {
        const point_reading& p = points[static_cast<std::size_t>(i)];
        if (std::fabs(p.lat) < 90.0)
            longitudes.push_back(p.lon);
    }
    if (longitudes.size() < 3)
        return false;
    double turned = 0;
    for (std::size_t i = 0; i < longitudes.size(); ++i)
        turned += longitude_step(longitudes[i], longitudes[(i + 1) % longitudes.size()]);
    return std::fabs(turned) > 180.0;
}

// Whether the used points lie on both sides of the 180th meridian: their
// longitudes span more than half the globe as numbers, but fit within less
// than half of it the other way round, with at least affine_points points
// east of 0 and west of it (a single point across is left to the blunder
// search: more likely a sign typed wrong). low and high get the
// longitudes at either end, going east: 178 and -178.
bool crosses_the_antimeridian(const std::vector<point_reading>& points,
                              const std::vector<int>& used, double& low, double& high)
{
    std::vector<double> lon;
    int east = 0, west = 0;
    for (int i : used) {
        lon.push_back(points[static_cast<std::size_t>(i)].lon);
        (lon.back() < 0 ? west : east) += 1;
    }
    if (lon.empty() || east < affine_points || west < affine_points)
        return false;
    std::sort(lon.begin(), lon.end());
    if (lon.back() - lon.front() <= 180.0)
        return false;
    // The widest gap between neighbours, the one across 180 included.
    double widest = lon.front() + 360.0 - lon.back();
    std::size_t after = 0;
    for (std::size_t i = 1; i < lon.size(); ++i)
        if (lon[i] - lon[i - 1] > widest) {
            widest = lon[i] - lon[i - 1];
            after = i;
        }
    if (after == 0 || 360.0 - widest >= 180.0)
        return false;
    low = lon[after];
    high = lon[after - 1];
    return true;
}

// Step 1: the indices of the points in the fit.
std::vector<int> points_in_fit(const std::vector<point_reading>& points,
                               const std::vector<bool>& used)
{
    std::vector<int> in_fit;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (i < used.size() && used[i])
            in_fit.push_back(static_cast<int>(i));
    return in_fit;
}

// Step 2: the model, and whether the points can carry it at all: enough of
// them, not round a pole, not across the 180th meridian, not on one line.
bool check_point_set(const std::vector<point_reading>& points, const std::vector<int>& in_fit,
                     model_request request, model_kind& model, std::string& error)
{
    const int n = static_cast<int>(in_fit.size());
    model = request == model_request::affine ? model_kind::affine
            : request == model_request::biquad ? model_kind::biquad
            : n >= biquad_points                ? model_kind::biquad
                                                : model_kind::affine;
    const int needed = model == model_kind::affine ? affine_points : biquad_points;
    if (n < needed) {
        error = std::to_string(n) + (n == 1 ? " point" : " points") + " in the fit: the " +
                model_name(model) + " model needs at least " + std::to_string(needed);
        if (model == model_kind::biquad && n >= affine_points)
            error += " (--model affine takes 3)";
        return false;
    }
    double low, high;
    if (crosses_the_antimeridian(points, in_fit, low, high)) {
        error = "the points lie on both sides of the 180th meridian (longitudes " +
                number_text("%g", low) + " to " + number_text("%g", high) +
                " going east): the block's longitudes cannot jump from 180 to -180 within the "
                "map; calibrate each side as a sheet of its own";
        return false;
    }
    if (surrounds_a_pole(points, in_fit)) {
        double lat_sum = 0;
        for (int i : in_fit)
            lat_sum += points[static_cast<std::size_t>(i)].lat;
        error = std::string("the points surround the ") + (lat_sum < 0 ? "South" : "North") +
                " Pole (their longitudes go all the way round it in the image): the block's "
                "polynomials cannot describe a region round a pole";
        return false;
    }
    double off_line = distance_from_line(points, in_fit);
    if (off_line < line_tolerance) {
        error = "the points lie on one line of the image (all within " +
                number_text("%.2f", off_line) +
                " pixel of it): they must span both directions of the map";
        return false;
    }
    return true;
}

// The sets of terms a polynomial may take, smallest first.
std::vector<term_set> candidate_sets(const fit_settings& settings, model_kind model, int n)
{
    if (model == model_kind::affine)
        return {term_set::affine};
    if (settings.all_terms || n == biquad_points)
        return {term_set::full};
    return {term_set::affine, term_set::second_order, term_set::full};
}

// Step 3: one polynomial, its set of terms chosen by leave-one-out error
// among those the block's digits can hold. False with error set when no set
// is acceptable.
bool fit_one_polynomial(const std::vector<point_reading>& points, const std::vector<bool>& used,
                        const fit_settings& settings, model_kind model, int poly, int n,
                        polynomial_fit& chosen, polynomial_summary& summary, std::string& error)
{
    polynomial_samples samples = polynomial_samples_of(points, used, poly, model);
    double largest_value = 0;
    for (double value : samples.value)
        largest_value = std::max(largest_value, std::fabs(value));
    std::vector<term_set> sets = candidate_sets(settings, model, n);

    // The affine terms, when a set or the tolerance needs them: for C_Long
    // and C_Lat their gradient turns the print tolerance into degrees.
    const bool geo = poly == poly_long || poly == poly_lat;
    polynomial_fit affine_fit;
    if (geo || sets.front() == term_set::affine)
        affine_fit = fit_polynomial(samples, model, term_set::affine);
    double pixel_change = geo && affine_fit.determined ? change_per_pixel(affine_fit) : 1.0;
    double tolerance = print_tolerance_pixels * pixel_change;

    std::vector<polynomial_fit> fits;
    for (term_set set : sets)
        fits.push_back(set == term_set::affine ? affine_fit : fit_polynomial(samples, model, set));
    auto acceptable = [&](const polynomial_fit& f) {
        return f.determined && f.print_shift <= tolerance;
    };

    int pick = -1;
    double best = infinite;
    for (const polynomial_fit& f : fits)
        if (acceptable(f) && f.loo_rms < best)
            best = f.loo_rms;
    for (std::size_t s = 0; s < fits.size() && pick < 0; ++s)
        if (acceptable(fits[s]) &&
            (std::isinf(best) ||
             fits[s].loo_rms <= best + tie_share * best + tie_floor_share * largest_value))
            pick = static_cast<int>(s);
    if (pick < 0) {
        error = why_not(fits.front(), poly, pixel_change);
        if (settings.all_terms && model == model_kind::biquad)
            error += "; leave out --terms all";
        else if (model == model_kind::biquad && n == biquad_points)
            error += "; add points or use --model affine";
        return false;
    }
    chosen = std::move(fits[static_cast<std::size_t>(pick)]);
    summary.terms = chosen.terms;
    summary.loo_rms = chosen.loo_rms;
    summary.condition = chosen.condition;
    for (std::size_t s = static_cast<std::size_t>(pick) + 1; s < fits.size() && summary.note.empty();
         ++s) {
        if (acceptable(fits[s]))
            continue;
        std::string set = term_set_name(fits[s].terms);
        if (!fits[s].determined)
            summary.note = set + " terms not determined by the points";
        else if (fits[s].loo_rms < chosen.loo_rms)
            summary.note = set + " terms fit better but need more digits than the block holds";
    }
    return true;
}

// The points' latitude-longitude box and pixel box.
struct point_box {
    double lat_min = infinite, lat_max = -infinite, lon_min = infinite;
    double x_min = infinite, x_max = -infinite, y_min = infinite, y_max = -infinite;
};

point_box box_of(const std::vector<point_reading>& points, const std::vector<int>& in_fit)
{
    point_box box;
    for (int i : in_fit) {
        const point_reading& p = points[static_cast<std::size_t>(i)];
        box.lat_min = std::min(box.lat_min, p.lat);
        box.lat_max = std::max(box.lat_max, p.lat);
        box.lon_min = std::min(box.lon_min, p.lon);
        box.x_min = std::min(box.x_min, p.x);
        box.x_max = std::max(box.x_max, p.x);
        box.y_min = std::min(box.y_min, p.y);
        box.y_max = std::max(box.y_max, p.y);
    }
    return box;
}

// Step 4, A: for the affine model the lean of a line of constant X against
// the meridians, atan(-C_X[2] / C_X[1]); for the biquadratic model the lean
// of the box's left edge in the image, from the model pixels of its
// bottom-left and top-left corners, plus the left longitude.
double angle_a(const calibration& block, model_kind model, const point_box& box)
{
    if (model == model_kind::affine)
        return angle_from_tangent(-block.c_x[2] / block.c_x[1]);
    double x_bottom = model_pixel_x(block, box.lat_min, box.lon_min);
    double y_bottom = model_pixel_y(block, box.lat_min, box.lon_min);
    double x_top = model_pixel_x(block, box.lat_max, box.lon_min);
    double y_top = model_pixel_y(block, box.lat_max, box.lon_min);
    return angle_from_tangent((x_top - x_bottom) / (y_bottom - y_top)) + box.lon_min;
}

// Step 5: the ground size of a pixel in the middle of the points' pixels,
// the square root of the area that the block gives it, in metres
// (central differences of C_Long and C_Lat over two pixels).
double metres_per_pixel(const calibration& block, const point_box& box)
{
    double cx = (box.x_min + box.x_max) / 2.0, cy = (box.y_min + box.y_max) / 2.0;
    double lat0 = model_latitude(block, cx, cy);
    double meridian, normal;
    wgs84_radii(lat0, meridian, normal);
    double north_per_degree = meridian * radians_per_degree;
    double east_per_degree = normal * std::cos(lat0 * radians_per_degree) * radians_per_degree;
    double east_x = (model_longitude(block, cx + 1, cy) - model_longitude(block, cx - 1, cy)) / 2.0 * east_per_degree;
    double east_y = (model_longitude(block, cx, cy + 1) - model_longitude(block, cx, cy - 1)) / 2.0 * east_per_degree;
    double north_x = (model_latitude(block, cx + 1, cy) - model_latitude(block, cx - 1, cy)) / 2.0 * north_per_degree;
    double north_y = (model_latitude(block, cx, cy + 1) - model_latitude(block, cx, cy - 1)) / 2.0 * north_per_degree;
    return std::sqrt(std::fabs(east_x * north_y - east_y * north_x));
}

// Step 6: every point, used or not, against the block as printed, with the
// leave-one-out figures of C_X and C_Y; then the RMS and maximum over the
// points used.
void measure_points(const std::vector<point_reading>& points, const std::vector<int>& in_fit,
                    const polynomial_fit& fit_x, const polynomial_fit& fit_y,
                    calibration_fit& result)
{
    const calibration& block = result.block;
    const int n = static_cast<int>(in_fit.size());
    result.points.assign(points.size(), point_fit{});
    std::vector<int> position_in_fit(points.size(), -1);
    for (int k = 0; k < n; ++k)
        position_in_fit[static_cast<std::size_t>(in_fit[static_cast<std::size_t>(k)])] = k;
    double sum_dx = 0, sum_dy = 0, sum_metres = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const point_reading& p = points[i];
        point_fit& f = result.points[i];
        f.dx = model_pixel_x(block, p.lat, p.lon) - p.x;
        f.dy = model_pixel_y(block, p.lat, p.lon) - p.y;
        f.distance = std::hypot(f.dx, f.dy);
        f.geo_metres = ground_distance(p.lat, p.lon, model_latitude(block, p.x, p.y),
                                       model_longitude(block, p.x, p.y));
        int k = position_in_fit[i];
        f.used = k >= 0;
        if (!f.used) {
            f.loo_dx = f.dx;
            f.loo_dy = f.dy;
            f.loo_distance = f.distance;
            f.loo_score = not_a_number;
            continue;
        }
        std::size_t at = static_cast<std::size_t>(k);
        f.loo_dx = fit_x.loo_residual[at];
        f.loo_dy = fit_y.loo_residual[at];
        f.loo_distance = std::hypot(f.loo_dx, f.loo_dy);
        double hx = fit_x.leverage[at], hy = fit_y.leverage[at];
        double rx = fit_x.residual[at], ry = fit_y.residual[at];
        f.loo_score = std::isnan(f.loo_distance)
                          ? not_a_number
                          : std::sqrt(rx * rx / (1.0 - hx) + ry * ry / (1.0 - hy));
        sum_dx += f.dx * f.dx;
        sum_dy += f.dy * f.dy;
        sum_metres += f.geo_metres * f.geo_metres;
        if (f.distance > result.max_distance || result.max_distance_point < 0) {
            result.max_distance = f.distance;
            result.max_distance_point = static_cast<int>(i);
        }
        if (f.geo_metres > result.max_metres || result.max_metres_point < 0) {
            result.max_metres = f.geo_metres;
            result.max_metres_point = static_cast<int>(i);
        }
    }
    result.rms_dx = std::sqrt(sum_dx / n);
    result.rms_dy = std::sqrt(sum_dy / n);
    result.rms_distance = std::sqrt((sum_dx + sum_dy) / n);
    result.rms_metres = std::sqrt(sum_metres / n);
}

}  // namespace

const char* polynomial_key(int index)
{
    static const char* const keys[polynomial_count] = {"C_X", "C_Y", "C_Long", "C_Lat"};
    return index >= 0 && index < polynomial_count ? keys[index] : "";
}

double ground_distance(double lat1, double lon1, double lat2, double lon2)
{
    double lat = (lat1 + lat2) / 2.0;
    double meridian, normal;
    wgs84_radii(lat, meridian, normal);
    double north = (lat2 - lat1) * radians_per_degree * meridian;
    double east = (lon2 - lon1) * radians_per_degree * normal * std::cos(lat * radians_per_degree);
    return std::hypot(north, east);
}

polynomial_samples polynomial_samples_of(const std::vector<point_reading>& points,
                                         const std::vector<bool>& used, int polynomial,
                                         model_kind model)
{
    const vector_roles r = roles_of(vector_named(polynomial),
                                    model == model_kind::affine ? affine_terms : biquad_terms);
    polynomial_samples samples;
    samples.u.reserve(points.size());
    samples.v.reserve(points.size());
    samples.value.reserve(points.size());
    for (std::size_t i = 0; i < points.size() && i < used.size(); ++i) {
        if (!used[i])
            continue;
        samples.u.push_back(take(points[i], r.u));
        samples.v.push_back(take(points[i], r.v));
        samples.value.push_back(take(points[i], r.value));
    }
    return samples;
}

std::string point_name(const std::vector<point_reading>& points, int index)
{
    return "point " + std::to_string(index + 1) + " (line " +
           std::to_string(points[static_cast<std::size_t>(index)].line) + ")";
}

bool fit_calibration(const std::vector<point_reading>& points, const std::vector<bool>& used,
                     const fit_settings& settings, calibration_fit& result, std::string& error)
{
    result = calibration_fit{};
    std::vector<int> in_fit = points_in_fit(points, used);
    const int n = static_cast<int>(in_fit.size());
    model_kind model;
    if (!check_point_set(points, in_fit, settings.model, model, error))
        return false;

    result.model = model;
    result.used = n;
    calibration& block = result.block;
    block.terms = model == model_kind::affine ? affine_terms : biquad_terms;
    polynomial_fit chosen[polynomial_count];
    for (int poly = 0; poly < polynomial_count; ++poly) {
        if (!fit_one_polynomial(points, used, settings, model, poly, n, chosen[poly],
                                result.polynomials[poly], error))
            return false;
        std::copy(chosen[poly].coefficients, chosen[poly].coefficients + max_terms,
                  vector_of(block, poly));
        if (term_count(chosen[poly].terms) == n)
            result.exact = true;
    }

    point_box box = box_of(points, in_fit);
    block.a = angle_a(block, model, box);
    result.centre_lat = (box.lat_min + box.lat_max) / 2.0;
    result.metres_per_pixel = metres_per_pixel(block, box);
    measure_points(points, in_fit, chosen[poly_x], chosen[poly_y], result);
    return true;
}

}  // namespace velorin
