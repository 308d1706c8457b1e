#include "blunders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velorin {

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

// The used point of a fit with the largest standardised leave-one-out
// distance, if it passes the blunder test; -1 when none does or when a point
// cannot be left out (nothing can then be judged).
int worst_point(const calibration_fit& fit)
{
    std::vector<double> scores;
    int worst = -1;
    for (std::size_t i = 0; i < fit.points.size(); ++i) {
        const point_fit& f = fit.points[i];
        if (!f.used)
            continue;
        if (std::isnan(f.loo_score) || std::isnan(f.loo_distance))
            return -1;
        scores.push_back(f.loo_score);
        if (worst < 0 || f.loo_score > fit.points[static_cast<std::size_t>(worst)].loo_score)
            worst = static_cast<int>(i);
    }
    if (worst < 0)
        return -1;
    const point_fit& w = fit.points[static_cast<std::size_t>(worst)];
    return w.loo_score > blunder_ratio * median(scores) && w.loo_distance > blunder_floor ? worst
                                                                                         : -1;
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
    // Each refit keeps the model but chooses its terms afresh: a blunder can
    // make bent terms look best, and under those the good points near the
    // edges would look wrong once it is gone.
    fit_settings again = settings;
    again.model = fit.model == model_kind::affine ? model_request::affine : model_request::biquad;
    std::vector<bool> mask = used;
    std::vector<int> named;
    calibration_fit current = fit;
    std::string error;
    while (static_cast<int>(named.size()) < max_blunders) {
        int worst = worst_point(current);
        if (worst < 0)
            break;
        mask[static_cast<std::size_t>(worst)] = false;
        calibration_fit without;
        if (!fit_calibration(points, mask, again, without, error)) {
            // The others alone cannot be fitted: nothing to set the point
            // against, so it is not named.
            mask[static_cast<std::size_t>(worst)] = true;
            break;
        }
        named.push_back(worst);
        current = std::move(without);
    }
    if (named.empty())
        return found;

    // Each named point put back alone among the others: one whose score
    // does not pass the test there was named only while a later blunder
    // bent the fit, and is taken back. (A single point put back gives the
    // first fit, where it was named.)
    std::vector<int> confirmed;
    if (named.size() == 1)
        confirmed = named;
    for (std::size_t k = 0; k < named.size() && named.size() > 1; ++k) {
        int b = named[k];
        std::vector<bool> with_it = mask;
        with_it[static_cast<std::size_t>(b)] = true;
        calibration_fit trial;
        if (!fit_calibration(points, with_it, again, trial, error) ||
            worst_point(trial) == b)
            confirmed.push_back(b);
    }
    if (confirmed.size() != named.size()) {
        std::vector<bool> retry = used;
        for (int b : confirmed)
            retry[static_cast<std::size_t>(b)] = false;
        calibration_fit refit;
        if (!fit_calibration(points, retry, again, refit, error))
            confirmed = named;  // keep the first answer: the fit without them worked
        else {
            mask = retry;
            current = std::move(refit);
        }
    }

    // The hints come from the whole calibration fitted without the blunders.
    std::vector<double> spread;
    for (const point_fit& f : current.points)
        if (f.used && !std::isnan(f.loo_distance))
            spread.push_back(f.loo_distance);
    double tolerance = std::max(blunder_floor, hint_spread * median(spread));
    for (int index : confirmed) {
        blunder b;
        b.point = index;
        const point_reading& p = points[static_cast<std::size_t>(index)];
        b.expected_x = model_pixel_x(current.block, p.lat, p.lon);
        b.expected_y = model_pixel_y(current.block, p.lat, p.lon);
        b.distance = std::hypot(b.expected_x - p.x, b.expected_y - p.y);
        b.hint = find_hint(p, current.block, tolerance);
        found.push_back(b);
    }
    std::sort(found.begin(), found.end(),
              [](const blunder& a, const blunder& b) { return a.point < b.point; });
    return found;
}

}  // namespace velorin
