#include "blunders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Hints named per blunder at most.
constexpr std::size_t max_hints = 2;
// A reading fits when it lies within this many median leave-one-out
// distances of the fit without the blunders (or blunder_floor, if larger).
constexpr double hint_spread = 3.0;
// Angles beyond this are written as plain numbers, not in D:M:S.
constexpr double largest_dms_degrees = 1e6;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(middle), values.end());
    double upper = values[middle];
    if (values.size() % 2 == 1)
        return upper;
    double lower = *std::max_element(values.begin(), values.begin() + static_cast<long>(middle));
    return (lower + upper) / 2.0;
}

std::string whole_pixel_text(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

std::string find_hint(const point_reading& p, const calibration& block, double tolerance)
{
    auto miss = [&](double lat, double lon, double x, double y) {
        return std::hypot(model_pixel_x(block, lat, lon) - x, model_pixel_y(block, lat, lon) - y);
    };
    const double ex = model_pixel_x(block, p.lat, p.lon);
    const double ey = model_pixel_y(block, p.lat, p.lon);
    const double lat_there = model_latitude(block, p.x, p.y);
    const double lon_there = model_longitude(block, p.x, p.y);
    std::vector<std::string> hints;
    if (miss(p.lat, p.lon, p.y, p.x) <= tolerance)
        hints.push_back("X and Y swapped?");
    if (std::fabs(p.lon) <= 90.0 && miss(p.lon, p.lat, p.x, p.y) <= tolerance)
        hints.push_back("latitude and longitude swapped?");
    if (p.lat != 0 && miss(-p.lat, p.lon, p.x, p.y) <= tolerance)
        hints.push_back("the latitude's sign or hemisphere letter wrong?");
    if (p.lon != 0 && miss(p.lat, -p.lon, p.x, p.y) <= tolerance)
        hints.push_back("the longitude's sign or hemisphere letter wrong?");
    if (hints.empty()) {
        if (std::fabs(ey - p.y) <= tolerance)
            hints.push_back("X mistyped? the other points put it near X = " +
                            whole_pixel_text(ex));
        if (std::fabs(ex - p.x) <= tolerance)
            hints.push_back("Y mistyped? the other points put it near Y = " +
                            whole_pixel_text(ey));
        if (miss(lat_there, p.lon, p.x, p.y) <= tolerance)
            hints.push_back("latitude wrong? this pixel lies near " +
                            dms_text(lat_there, angle_kind::latitude));
        if (miss(p.lat, lon_there, p.x, p.y) <= tolerance)
            hints.push_back("longitude wrong? this pixel lies near " +
                            dms_text(lon_there, angle_kind::longitude));
    }
    if (hints.empty())
        return "the other points put this position at X " + whole_pixel_text(ex) + ", Y " +
               whole_pixel_text(ey) + ", and this pixel at " +
               dms_text(lat_there, angle_kind::latitude) + " " +
               dms_text(lon_there, angle_kind::longitude);
    if (hints.size() > max_hints)
        hints.resize(max_hints);
    std::string text = hints.front();
    for (std::size_t i = 1; i < hints.size(); ++i)
        text += "; or " + hints[i];
    return text;
}

// The leave-one-out scores and distances (point_fit) of the points whose
// mask entry is true, under C_X and C_Y fitted to them with the given
// terms; index gets their places in the list. False when a fit is not
// determined or a point cannot be left out.
bool score_points(const std::vector<point_reading>& points, const std::vector<bool>& mask,
                  model_kind model, term_set x_terms, term_set y_terms, std::vector<int>& index,
                  std::vector<double>& scores, std::vector<double>& distances)
{
    polynomial_fit fx = fit_polynomial(polynomial_samples_of(points, mask, poly_x, model), model, x_terms);
    polynomial_fit fy = fit_polynomial(polynomial_samples_of(points, mask, poly_y, model), model, y_terms);
    if (!fx.determined || !fy.determined)
        return false;
    index.clear();
    scores.clear();
    distances.clear();
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!mask[i])
            continue;
        double distance = std::hypot(fx.loo_residual[k], fy.loo_residual[k]);
        if (std::isnan(distance))
            return false;
        double rx = fx.residual[k], ry = fy.residual[k];
        index.push_back(static_cast<int>(i));
        scores.push_back(std::sqrt(rx * rx / (1.0 - fx.leverage[k]) + ry * ry / (1.0 - fy.leverage[k])));
        distances.push_back(distance);
        ++k;
    }
    return !index.empty();
}

}  // namespace

std::string dms_text(double degrees, angle_kind kind)
{
    char text[48];
    if (!(std::fabs(degrees) <= largest_dms_degrees)) {  // a model far off the globe
        std::snprintf(text, sizeof text, "%g", degrees);
        return text;
    }
    char letter = kind == angle_kind::latitude ? (degrees < 0 ? 'S' : 'N')
                                               : (degrees < 0 ? 'W' : 'E');
    long seconds = std::lround(std::fabs(degrees) * 3600.0);
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld%c", seconds / 3600, seconds / 60 % 60,
                  seconds % 60, letter);
    return text;
}

std::vector<blunder> find_blunders(const std::vector<point_reading>& points,
                                   const std::vector<bool>& used, const fit_settings& settings,
                                   const calibration_fit& fit)
{
    std::vector<blunder> found;
    if (fit.exact)
        return found;
    // Refits keep the model and the terms of the fit with all points: the
    // question is how the points fit that calibration, and choosing afresh
    // each time would cost three fits per polynomial.
    fit_settings again = settings;
    again.model = fit.model == model_kind::affine ? model_request::affine : model_request::biquad;
    again.keep_terms = true;
    for (int p = 0; p < polynomial_count; ++p)
        again.terms[p] = fit.polynomials[p].terms;
    std::vector<bool> mask = used;
    std::vector<int> index;
    std::vector<double> scores, distances;
    while (static_cast<int>(found.size()) < max_blunders &&
           score_points(points, mask, fit.model, again.terms[poly_x], again.terms[poly_y], index,
                        scores, distances)) {
        std::size_t worst = 0;
        for (std::size_t k = 1; k < scores.size(); ++k)
            if (scores[k] > scores[worst])
                worst = k;
        if (!(scores[worst] > blunder_ratio * median(scores) && distances[worst] > blunder_floor))
            break;
        blunder b;
        b.point = index[worst];
        found.push_back(b);
        mask[static_cast<std::size_t>(b.point)] = false;
    }
    if (found.empty())
        return found;

    // The hints come from the whole calibration fitted without the blunders.
    calibration_fit without;
    std::string error;
    const calibration_fit& current =
        fit_calibration(points, mask, again, without, error) ? without : fit;
    std::vector<double> spread;
    for (const point_fit& f : current.points)
        if (f.used && !std::isnan(f.loo_distance))
            spread.push_back(f.loo_distance);
    double tolerance = std::max(blunder_floor, hint_spread * median(spread));
    for (blunder& b : found) {
        const point_reading& p = points[static_cast<std::size_t>(b.point)];
        b.expected_x = model_pixel_x(current.block, p.lat, p.lon);
        b.expected_y = model_pixel_y(current.block, p.lat, p.lon);
        b.distance = std::hypot(b.expected_x - p.x, b.expected_y - p.y);
        b.hint = find_hint(p, current.block, tolerance);
    }
    std::sort(found.begin(), found.end(),
              [](const blunder& a, const blunder& b) { return a.point < b.point; });
    return found;
}
