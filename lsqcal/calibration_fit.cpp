#include "calibration_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "angle.h"

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();
// Degrees to radians with the full value of pi (pi_rounded is only for A).
constexpr double radians_per_degree = 3.14159265358979323846 / 180.0;
constexpr double wgs84_a = 6378137.0;               // metres
constexpr double wgs84_f = 1.0 / 298.257223563;
constexpr double wgs84_e2 = wgs84_f * (2.0 - wgs84_f);
// Two points closer than this in the image are one point typed twice.
constexpr double same_pixel_distance = 1.0;  // pixels
// Points all within this of one straight line span only one direction.
constexpr double line_tolerance = 1.0;  // pixels
// Leave-one-out errors this close count as equal, and the smaller set of
// terms is taken (relative share, and share of the largest value).
constexpr double tie_share = 1e-6;
constexpr double tie_floor_share = 1e-12;
// Points a biquadratic fit needs at least.
constexpr int biquad_points = biquad_terms;
constexpr int affine_points = affine_terms;

enum class source { lat, lon, x, y };

struct roles {
    source u, v, value;
};

// The variables of each polynomial, as in the table of calibration_fit.h.
roles roles_of(int polynomial, model_kind model)
{
    bool affine = model == model_kind::affine;
    switch (polynomial) {
    case poly_x:
        return affine ? roles{source::lon, source::lat, source::x}
                      : roles{source::lat, source::lon, source::x};
    case poly_y:
        return affine ? roles{source::lat, source::lon, source::y}
                      : roles{source::lon, source::lat, source::y};
    case poly_long:
        return affine ? roles{source::x, source::y, source::lon}
                      : roles{source::y, source::x, source::lon};
    default:
        return affine ? roles{source::y, source::x, source::lat}
                      : roles{source::x, source::y, source::lat};
    }
}

double take(const point_reading& p, source s)
{
    switch (s) {
    case source::lat:
        return p.lat;
    case source::lon:
        return p.lon;
    case source::x:
        return p.x;
    default:
        return p.y;
    }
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

// Pixel coordinates as typed: whole numbers without a fraction.
std::string pixel_text(double value)
{
    std::string text = number_text("%.3f", value);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

// The first pair (by the first point, then the second) of points closer
// than same_pixel_distance in the image; false when there is none. Points
// are sorted by pixel column (whole part) and row, so that only points in
// the same or the next column within a pixel's rows are compared.
bool find_close_pixels(const std::vector<point_reading>& points, const std::vector<int>& used,
                       int& first, int& second)
{
    struct entry {
        double column;
        double y;
        int index;
    };
    std::vector<entry> sorted;
    sorted.reserve(used.size());
    for (int i : used)
        sorted.push_back({std::floor(points[static_cast<std::size_t>(i)].x),
                          points[static_cast<std::size_t>(i)].y, i});
    auto before = [](const entry& a, const entry& b) {
        return a.column != b.column ? a.column < b.column : a.y < b.y;
    };
    std::sort(sorted.begin(), sorted.end(), before);
    first = second = -1;
    for (const entry& e : sorted) {
        const point_reading& p = points[static_cast<std::size_t>(e.index)];
        for (double column = e.column - 1; column <= e.column + 1; column += 1) {
            entry low{column, e.y - same_pixel_distance, -1};
            for (auto it = std::lower_bound(sorted.begin(), sorted.end(), low, before);
                 it != sorted.end() && it->column == column && it->y < e.y + same_pixel_distance;
                 ++it) {
                if (it->index == e.index)
                    continue;
                const point_reading& q = points[static_cast<std::size_t>(it->index)];
                if (std::hypot(p.x - q.x, p.y - q.y) >= same_pixel_distance)
                    continue;
                int a = std::min(e.index, it->index), b = std::max(e.index, it->index);
                if (first < 0 || a < first || (a == first && b < second)) {
                    first = a;
                    second = b;
                }
            }
        }
    }
    return first >= 0;
}

// The first pair of points with exactly the same position.
bool find_same_positions(const std::vector<point_reading>& points, const std::vector<int>& used,
                         int& first, int& second)
{
    std::vector<int> sorted = used;
    std::sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        const point_reading& p = points[static_cast<std::size_t>(a)];
        const point_reading& q = points[static_cast<std::size_t>(b)];
        if (p.lat != q.lat)
            return p.lat < q.lat;
        if (p.lon != q.lon)
            return p.lon < q.lon;
        return a < b;
    });
    first = second = -1;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const point_reading& p = points[static_cast<std::size_t>(sorted[i - 1])];
        const point_reading& q = points[static_cast<std::size_t>(sorted[i])];
        if (p.lat != q.lat || p.lon != q.lon)
            continue;
        int a = sorted[i - 1], b = sorted[i];
        if (first < 0 || a < first || (a == first && b < second)) {
            first = a;
            second = b;
        }
    }
    return first >= 0;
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

const char* model_name(model_kind model)
{
    return model == model_kind::affine ? "affine" : "biquadratic";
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
    return key + ": the 11 digits of the block cannot hold its " + set +
           " fit over so small an area (the printed coefficients move a point by " +
           number_text("%.2g", pixels) + " pixels)";
}

}  // namespace

const char* polynomial_key(int index)
{
    static const char* const keys[polynomial_count] = {"C_X", "C_Y", "C_Long", "C_Lat"};
    return index >= 0 && index < polynomial_count ? keys[index] : "";
}

double ground_distance(double lat1, double lon1, double lat2, double lon2)
{
    double lat = (lat1 + lat2) / 2.0 * radians_per_degree;
    double s = std::sin(lat);
    double w = 1.0 - wgs84_e2 * s * s;
    double meridian = wgs84_a * (1.0 - wgs84_e2) / (w * std::sqrt(w));
    double normal = wgs84_a / std::sqrt(w);
    double north = (lat2 - lat1) * radians_per_degree * meridian;
    double east = (lon2 - lon1) * radians_per_degree * normal * std::cos(lat);
    return std::hypot(north, east);
}

polynomial_samples polynomial_samples_of(const std::vector<point_reading>& points,
                                         const std::vector<bool>& used, int polynomial,
                                         model_kind model)
{
    roles r = roles_of(polynomial, model);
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
    std::vector<int> in_fit;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (i < used.size() && used[i])
            in_fit.push_back(static_cast<int>(i));
    const int n = static_cast<int>(in_fit.size());

    model_kind model = settings.model == model_request::affine ? model_kind::affine
                       : settings.model == model_request::biquad ? model_kind::biquad
                       : n >= biquad_points                       ? model_kind::biquad
                                                                  : model_kind::affine;
    const int needed = model == model_kind::affine ? affine_points : biquad_points;
    if (n < needed) {
        error = std::to_string(n) + (n == 1 ? " point" : " points") + " in the fit: the " +
                model_name(model) + " model needs at least " + std::to_string(needed);
        if (model == model_kind::biquad && n >= affine_points)
            error += " (--model affine takes 3)";
        return false;
    }

    int a, b;
    if (find_close_pixels(points, in_fit, a, b)) {
        const point_reading& p = points[static_cast<std::size_t>(a)];
        const point_reading& q = points[static_cast<std::size_t>(b)];
        error = point_name(points, a) + " and " + point_name(points, b) +
                " lie within a pixel of each other (X " + pixel_text(p.x) + ", Y " +
                pixel_text(p.y) + " and X " + pixel_text(q.x) + ", Y " + pixel_text(q.y) +
                "): a point typed twice? Leave one out with --exclude";
        return false;
    }
    if (find_same_positions(points, in_fit, a, b)) {
        const point_reading& p = points[static_cast<std::size_t>(a)];
        error = point_name(points, a) + " and " + point_name(points, b) +
                " have the same position (" + number_text("%.6f", p.lat) + ", " +
                number_text("%.6f", p.lon) + ") at different pixels: one of them is mistyped";
        return false;
    }
    double off_line = distance_from_line(points, in_fit);
    if (off_line < line_tolerance) {
        error = "the points lie on one line of the image (all within " +
                number_text("%.2f", off_line) +
                " pixel of it): they must span both directions of the map";
        return false;
    }

    result.model = model;
    result.used = n;
    calibration& block = result.block;
    block.terms = model == model_kind::affine ? affine_terms : biquad_terms;

    polynomial_fit chosen[polynomial_count];
    for (int poly = 0; poly < polynomial_count; ++poly) {
        polynomial_samples samples = polynomial_samples_of(points, used, poly, model);
        double largest_value = 0;
        for (double value : samples.value)
            largest_value = std::max(largest_value, std::fabs(value));

        std::vector<term_set> sets;
        if (model == model_kind::affine)
            sets = {term_set::affine};
        else if (settings.keep_terms)
            sets = {settings.terms[poly]};
        else if (settings.all_terms || n == biquad_points)
            sets = {term_set::full};
        else
            sets = {term_set::affine, term_set::second_order, term_set::full};

        // The affine terms, when a set or the tolerance needs them: for
        // C_Long and C_Lat their gradient turns the print tolerance into
        // degrees.
        const bool geo = poly == poly_long || poly == poly_lat;
        polynomial_fit affine_fit;
        if (geo || sets.front() == term_set::affine)
            affine_fit = fit_polynomial(samples, model, term_set::affine);
        double pixel_change = geo && affine_fit.determined ? change_per_pixel(affine_fit) : 1.0;
        double tolerance = print_tolerance_pixels * pixel_change;

        std::vector<polynomial_fit> fits;
        for (term_set set : sets)
            fits.push_back(set == term_set::affine ? affine_fit
                                                    : fit_polynomial(samples, model, set));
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
                (std::isinf(best) || fits[s].loo_rms <= best + tie_share * best +
                                                            tie_floor_share * largest_value))
                pick = static_cast<int>(s);
        if (pick < 0) {
            error = why_not(fits.front(), poly, pixel_change);
            if (settings.all_terms && model == model_kind::biquad)
                error += "; leave out --terms all";
            else if (model == model_kind::biquad && n == biquad_points)
                error += "; add points or use --model affine";
            return false;
        }
        chosen[poly] = fits[static_cast<std::size_t>(pick)];
        polynomial_summary& summary = result.polynomials[poly];
        summary.terms = chosen[poly].terms;
        summary.loo_rms = chosen[poly].loo_rms;
        summary.condition = chosen[poly].condition;
        for (std::size_t s = static_cast<std::size_t>(pick) + 1;
             s < fits.size() && summary.note.empty(); ++s) {
            if (acceptable(fits[s]))
                continue;
            std::string set = term_set_name(fits[s].terms);
            if (!fits[s].determined)
                summary.note = set + " terms not determined by the points";
            else if (fits[s].loo_rms < chosen[poly].loo_rms)
                summary.note = set + " terms fit better but need more digits than the block holds";
        }
        std::copy(chosen[poly].coefficients, chosen[poly].coefficients + max_terms,
                  vector_of(block, poly));
        if (term_count(chosen[poly].terms) == n)
            result.exact = true;
    }

    // The points' latitude-longitude box, and their pixels' middle.
    double lat_min = infinite, lat_max = -infinite, lon_min = infinite;
    double x_min = infinite, x_max = -infinite, y_min = infinite, y_max = -infinite;
    for (int i : in_fit) {
        const point_reading& p = points[static_cast<std::size_t>(i)];
        lat_min = std::min(lat_min, p.lat);
        lat_max = std::max(lat_max, p.lat);
        lon_min = std::min(lon_min, p.lon);
        x_min = std::min(x_min, p.x);
        x_max = std::max(x_max, p.x);
        y_min = std::min(y_min, p.y);
        y_max = std::max(y_max, p.y);
    }

    // A: for the affine model the lean of a line of constant X against the
    // meridians, atan(-C_X[2] / C_X[1]); for the biquadratic model the lean
    // of the box's left edge in the image, from the model pixels of its
    // bottom-left and top-left corners, plus the left longitude.
    if (model == model_kind::affine) {
        block.a = angle_from_tangent(-block.c_x[2] / block.c_x[1]);
    } else {
        double x_bottom = model_pixel_x(block, lat_min, lon_min);
        double y_bottom = model_pixel_y(block, lat_min, lon_min);
        double x_top = model_pixel_x(block, lat_max, lon_min);
        double y_top = model_pixel_y(block, lat_max, lon_min);
        block.a = angle_from_tangent((x_top - x_bottom) / (y_bottom - y_top)) + lon_min;
    }

    // Ground size of a pixel in the middle of the points.
    result.centre_lat = (lat_min + lat_max) / 2.0;
    {
        double cx = (x_min + x_max) / 2.0, cy = (y_min + y_max) / 2.0;
        double lat0 = model_latitude(block, cx, cy);
        double s = std::sin(lat0 * radians_per_degree);
        double w = 1.0 - wgs84_e2 * s * s;
        double north_per_degree = wgs84_a * (1.0 - wgs84_e2) / (w * std::sqrt(w)) * radians_per_degree;
        double east_per_degree = wgs84_a / std::sqrt(w) * std::cos(lat0 * radians_per_degree) *
                                 radians_per_degree;
        double east_x = (model_longitude(block, cx + 1, cy) - model_longitude(block, cx - 1, cy)) / 2.0 * east_per_degree;
        double east_y = (model_longitude(block, cx, cy + 1) - model_longitude(block, cx, cy - 1)) / 2.0 * east_per_degree;
        double north_x = (model_latitude(block, cx + 1, cy) - model_latitude(block, cx - 1, cy)) / 2.0 * north_per_degree;
        double north_y = (model_latitude(block, cx, cy + 1) - model_latitude(block, cx, cy - 1)) / 2.0 * north_per_degree;
        result.metres_per_pixel = std::sqrt(std::fabs(east_x * north_y - east_y * north_x));
    }

    // Every point, used or not, against the block as printed.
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
        f.loo_dx = chosen[poly_x].loo_residual[at];
        f.loo_dy = chosen[poly_y].loo_residual[at];
        f.loo_distance = std::hypot(f.loo_dx, f.loo_dy);
        double hx = chosen[poly_x].leverage[at], hy = chosen[poly_y].leverage[at];
        double rx = chosen[poly_x].residual[at], ry = chosen[poly_y].residual[at];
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
    return true;
}
