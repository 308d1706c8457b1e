// Points that the other points contradict: a typo, X and Y swapped, a point
// read off the wrong grid line. They show in the leave-one-out distances.
#pragma once

#include <string>
#include <vector>

#include "calibration_fit.h"
#include "point_list.h"

namespace velorin {

// A point is a blunder when its standardised leave-one-out distance
// (point_fit::loo_score) exceeds this many times the median of all points'
// and its leave-one-out distance exceeds blunder_floor. For reading noise
// alone, with equal variance in X and Y, the score's median is 1.18 sigma;
// five times that is passed by chance about once in 3e7 points.
constexpr double blunder_ratio = 5.0;
// Leave-one-out distance a blunder has at least, in pixels: less is within
// the reading of a whole pixel.
constexpr double blunder_floor = 1.5;
// Points named as blunders at most; the search stops earlier when a fit
// without them is no longer possible.
constexpr int max_blunders = 10;

struct blunder {
    int point = -1;  // index in the list
    // Where the fit without all blunders puts the point's position, and its
    // distance from the typed pixel; pixels.
    double expected_x = 0, expected_y = 0, distance = 0;
    // What may be wrong, in words: "X and Y swapped?", "X mistyped? the
    // other points put it near X = 1530", ...
    std::string hint;
};

// Finds the blunders among the used points of a fit, one at a time: the
// point with the largest score is named if it passes the test above, the
// calibration is fitted again without it (same model, its terms chosen
// afresh, since a blunder can make bent terms look best), and the search
// goes on with the next, so that one blunder does not make its neighbours
// look bad. A point whose removal leaves a list that cannot be fitted is
// not named. Then each named point is put back alone among the others and
// stays named only if it is again the worst and passes the test. The
// blunders are returned in the order of the list. Each hint is found by
// trying other readings of the point (X and Y swapped, latitude and
// longitude swapped, a sign or hemisphere changed, only X, only Y, only the
// latitude or only the longitude wrong) against the fit without the
// blunders: a reading is named when it lies within
// max(blunder_floor, 3 x the median leave-one-out distance) of that fit.
// Nothing is found in an exact fit (as many points as terms).
std::vector<blunder> find_blunders(const std::vector<point_reading>& points,
                                   const std::vector<bool>& used, const fit_settings& settings,
                                   const calibration_fit& fit);

// An angle in the point lists' D:M:S notation with its hemisphere letter,
// to the whole second: 48.25 latitude -> "48:15:00N"; -9.2501 longitude ->
// "9:15:00W"; 47.99999 -> "48:00:00N" (the seconds carry).
std::string dms_text(double degrees, angle_kind kind);

}  // namespace velorin
