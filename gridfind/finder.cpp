#include "finder.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <initializer_list>
#include <map>
#include <utility>

namespace velorin::gridfind {

namespace {

constexpr double pi = 3.14159265358979323846;

// ---- Measuring one line --------------------------------------------------

// Ink at a point between pixel centres, by bilinear interpolation of the
// four pixels around it. False outside the pixel centres' rectangle.
bool sample(const image_view& image, double x, double y, double& value)
{
    if (!(x >= 0 && y >= 0 && x <= image.width - 1 && y <= image.height - 1))
        return false;
    int x0 = std::min(static_cast<int>(x), image.width - 2 < 0 ? 0 : image.width - 2);
    int y0 = std::min(static_cast<int>(y), image.height - 2 < 0 ? 0 : image.height - 2);
    int x1 = std::min(x0 + 1, image.width - 1);
    int y1 = std::min(y0 + 1, image.height - 1);
    double fx = x - x0, fy = y - y0;
    auto at = [&](int px, int py) {
        return static_cast<double>(
            image.ink[static_cast<std::size_t>(py) * static_cast<std::size_t>(image.width) +
                      static_cast<std::size_t>(px)]);
    };
    double top = at(x0, y0) + fx * (at(x1, y0) - at(x0, y0));
    double bottom = at(x0, y1) + fx * (at(x1, y1) - at(x0, y1));
    value = top + fy * (bottom - top);
    return true;
}

double median_of(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(middle), values.end());
    return values[middle];
}

// A straight line found near a predicted one: in the frame of the
// prediction (origin at the predicted crossing, t along the line, u across
// it) the line is u = a + b t.
struct line_fit {
    bool ok = false;
    miss_reason reason = miss_reason::no_line;
    std::string detail;
    double a = 0;
    double b = 0;
    double contrast = 0;  // ink of the line above the paper, median over the stations
    double width = 0;     // full width at half contrast, pixels
    double rms = 0;       // scatter of the stations about the line, pixels
    double sigma_a = 0;   // standard deviation of a, pixels
    double side_offset = 0;  // mean offset of one side's stations less the other's, pixels
    int stations = 0;     // stations that carried the fit
};

// Step across the line between profile samples, pixels.
constexpr double profile_step = 0.25;
// Pixels of paper beside the measuring window, for the paper's level.
constexpr double paper_ring = 3;
// Fewest stations that carry a line, and the least length they must span.
constexpr int min_stations = 6;
constexpr double min_station_span = 8;
// Least ink above the paper that counts as a line at all, and the least
// multiple of the paper's noise for a line that is measured.
constexpr double min_line_ink = 6;
constexpr double min_ink_to_noise = 2.5;
// Largest scatter of the stations about their line, pixels; largest angle
// between the predicted and the measured line, as a slope.
constexpr double max_station_rms = 0.45;
// Largest uncertainty of the line's position at the crossing, pixels.
constexpr double max_sigma = 0.1;
constexpr double max_slope = 0.105;  // about 6 degrees
// Half the width of the band about a trial line within which a station
// agrees with it, pixels.
constexpr double consensus_band = 0.4;
// Longest stretch of a line without ink that does not end it, pixels; and
// from the first station on: a line that does not start there (the collar
// side of a T-junction, with the degree labels beyond) is not there.
constexpr double max_gap = 6;
constexpr double max_start_gap = 2.5;
// Most ink beside the line (paper levels either side of the window
// differing, ink at the window's edge) at a station that is used, as a
// fraction of the line's own ink.
constexpr double max_side_ink = 0.15;
// Of two lines in the search window, the one whose ink starts this much
// nearer the crossing is the crossing's line, pixels.
constexpr double clearly_sooner = 4;
// A line with fewer stations than this on one side of the crossing is
// seen on one side only; its slope is then steadied by the predicted one,
// taken as good to prior_slope_sigma, against stations good to
// station_scatter pixels.
constexpr int one_side_least = 3;
constexpr double prior_slope_sigma = 0.003;
constexpr double station_scatter = 0.1;
// Least uncertainty of a line's place reported, pixels: what the finder
// reaches on clean drawn lines.
constexpr double sigma_floor = 0.03;
// Most ink across a station that is used, as a multiple of the line's
// usual: a road or lettering lying over the line pulls its centre.
constexpr double max_mass_ratio = 1.8;
// Stations beyond the first ones, pixels, that the second look at a
// line's coarse profile leaves out.
constexpr double near_stations = 8;
// Rounds of re-centring the measuring windows on the fitted line.
constexpr int centring_rounds = 5;

// Measures the line through origin (ox, oy) in direction (ex, ey) (unit),
// looking search pixels either side of it, at stations from t_min to t_max
// pixels either side of the origin along it; trusted (pixels, 0 for none)
// is how far from the origin a line is taken over a second one; final
// tells the last measurement, whose scatter and uncertainty are judged.
//
// First the mean ink across the line over all stations gives the line's
// position to a pixel and its contrast (or no line, two candidates, poor
// contrast). Then each station's profile across the line is measured in a
// window centred on the current line, u = a + b t: the centroid of the ink
// above the paper's level (the mean of paper_ring pixels either side of the
// window) is the station's centre; a straight line fitted through the
// centres, stations without the line (gaps, the end of a cross's arm) or
// with too much ink (a road or lettering across it) left out, gives the
// next a and b. A window centred on a symmetric line profile has its
// centroid at the centre, so the rounds settle on the line's middle.
line_fit measure_line(const image_view& image, double ox, double oy, double ex, double ey,
                      double search, double t_min, double t_max, double trusted, bool final,
                      double prior_b)
{
    line_fit fit;
    double nx = -ey, ny = ex;
    std::vector<double> ts;
    for (double t = t_min; t <= t_max; t += 1) {
        ts.push_back(t);
        ts.push_back(-t);
    }
    // The profile across the line: at each offset the ink that three
    // stations in four stay below, so that the line shows where a quarter
    // of the stations or more carry it (a cross's short arms) and a letter
    // or a road across a few stations does not.
    constexpr double coarse_margin = 10;
    double reach = search + coarse_margin;
    int coarse_count = static_cast<int>(std::floor(2 * reach / 0.5)) + 1;
    std::vector<std::vector<double>> columns(static_cast<std::size_t>(coarse_count));
    std::vector<double> coarse(static_cast<std::size_t>(coarse_count), 0.0);
    int used = 0;
    std::vector<double> station_values(static_cast<std::size_t>(coarse_count));
    // The same samples station by station, with each station's t.
    std::vector<double> rows, row_t;
    for (double t : ts) {
        bool inside = true;
        for (int k = 0; k < coarse_count && inside; ++k) {
            double u = -reach + 0.5 * k;
            inside = sample(image, ox + t * ex + u * nx, oy + t * ey + u * ny,
                            station_values[static_cast<std::size_t>(k)]);
        }
        if (!inside)
            continue;
        ++used;
        for (int k = 0; k < coarse_count; ++k)
            columns[static_cast<std::size_t>(k)].push_back(station_values[static_cast<std::size_t>(k)]);
        rows.insert(rows.end(), station_values.begin(), station_values.end());
        row_t.push_back(t);
    }
    if (used < min_stations) {
        fit.reason = miss_reason::outside_image;
        fit.detail = "the line runs off the image";
        return fit;
    }
    // The coarse profile from every station, and where that shows no line,
    // two, or one whose ink starts well out from the crossing, again from
    // the stations nearest the crossing alone (the first near_stations
    // pixels on each side): a tick on the neatline has its ink there, the
    // lettering of the collar beyond it does not. The reason of the first
    // attempt is the one given.
    int first = static_cast<int>(std::ceil(coarse_margin / 0.5));
    int last = coarse_count - 1 - first;
    int best = first, left = first, right = first;
    double paper = 0;
    std::vector<double> smooth;
    line_fit failed;
    bool settled = false;
    struct coarse_line {
        int best, left, right;
        double paper;
        std::vector<double> smooth;
        double starts;
    } late{};
    bool has_late = false;
    for (int attempt = 0; attempt < 2 && !settled; ++attempt) {
        if (attempt == 1) {
            int near = 0;
            for (std::size_t i = 0; i < row_t.size(); ++i)
                if (std::fabs(row_t[i]) <= t_min + near_stations)
                    ++near;
            if (near < min_stations)
                break;
            for (int k = 0; k < coarse_count; ++k) {
                std::vector<double>& column = columns[static_cast<std::size_t>(k)];
                column.clear();
                for (std::size_t i = 0; i < row_t.size(); ++i)
                    if (std::fabs(row_t[i]) <= t_min + near_stations)
                        column.push_back(rows[i * static_cast<std::size_t>(coarse_count) +
                                              static_cast<std::size_t>(k)]);
            }
        }
        line_fit this_attempt;
        // At each offset the ink three stations in four stay below; where that
        // shows no line, the ink of the inkiest twentieth (a cross's arms cover
        // a small part of the stations).
        auto percentile_profile = [&](int per_hundred) {
            for (int k = 0; k < coarse_count; ++k) {
                std::vector<double>& column = columns[static_cast<std::size_t>(k)];
                std::size_t at = column.size() * static_cast<std::size_t>(per_hundred) / 100;
                std::nth_element(column.begin(), column.begin() + static_cast<long>(at), column.end());
                coarse[static_cast<std::size_t>(k)] = column[at];
            }
        };
        percentile_profile(75);
        {
            double top = *std::max_element(coarse.begin(), coarse.end());
            if (top - median_of(coarse) < 2 * min_line_ink) {
                percentile_profile(95);
            } else if (trusted > 0) {
                // Where the prediction is trusted and the line that shows lies
                // well off it, a line of the inkiest twentieth on the
                // prediction is the crossing's: a cross's short arm beside a
                // long road. Else the profile stays.
                auto at = static_cast<std::size_t>(std::max_element(coarse.begin(), coarse.end()) -
                                                   coarse.begin());
                if (std::fabs(-reach + 0.5 * static_cast<double>(at)) > 2.5 * trusted) {
                    percentile_profile(95);
                    double floor = median_of(coarse);
                    double highest = *std::max_element(coarse.begin(), coarse.end()) - floor;
                    bool on_prediction = false;
                    for (int k = 1; k + 1 < coarse_count; ++k) {
                        double v = coarse[static_cast<std::size_t>(k)];
                        if (std::fabs(-reach + 0.5 * k) <= trusted &&
                            v >= coarse[static_cast<std::size_t>(k - 1)] &&
                            v >= coarse[static_cast<std::size_t>(k + 1)] && v - floor >= 0.6 * highest)
                            on_prediction = true;
                    }
                    if (!on_prediction)
                        percentile_profile(75);
                }
            }
        }
        paper = median_of(coarse);
        // Smoothed with (1 2 1) / 4 against single-sample noise.
        smooth = coarse;
        for (int k = 1; k + 1 < coarse_count; ++k)
            smooth[static_cast<std::size_t>(k)] =
                (coarse[static_cast<std::size_t>(k - 1)] + 2 * coarse[static_cast<std::size_t>(k)] +
                 coarse[static_cast<std::size_t>(k + 1)]) / 4;
        best = first;
        for (int k = first; k <= last; ++k)
            if (smooth[static_cast<std::size_t>(k)] > smooth[static_cast<std::size_t>(best)])
                best = k;
        double peak = smooth[static_cast<std::size_t>(best)] - paper;
        if (peak < min_line_ink) {
            if (attempt == 0)
                failed = this_attempt;
            continue;
        }
        // Width at half the peak.
        auto width_at = [&](int at, int& left, int& right) {
            double top = smooth[static_cast<std::size_t>(at)] - paper;
            left = at;
            right = at;
            while (left > 0 && smooth[static_cast<std::size_t>(left)] - paper > top / 2)
                --left;
            while (right + 1 < coarse_count && smooth[static_cast<std::size_t>(right)] - paper > top / 2)
                ++right;
        };
        width_at(best, left, right);
        // The least distance from the crossing of a station showing half the
        // ink of the profile at offset k, within a sample of it.
        auto ink_starts = [&](int k) {
            double half_ink = 0.5 * (smooth[static_cast<std::size_t>(k)] - paper);
            double nearest = 1e300;
            for (std::size_t i = 0; i < row_t.size(); ++i) {
                const double* row = &rows[i * static_cast<std::size_t>(coarse_count)];
                double v = std::max({row[k - 1], row[k], row[k + 1]});
                if (v - paper >= half_ink)
                    nearest = std::min(nearest, std::fabs(row_t[i]));
            }
            return nearest;
        };
        // A second line of like strength inside the search window: with paper
        // between the two, two lines, not one wide one. Where the prediction
        // is trusted (its neighbours on both lines found) and one of the two
        // lies on it, the other one away from it, that one is taken.
        for (int k = first; k <= last; ++k) {
            if (k >= left && k <= right)
                continue;
            double v = smooth[static_cast<std::size_t>(k)];
            bool local_max = v >= smooth[static_cast<std::size_t>(k - 1)] &&
                             v >= smooth[static_cast<std::size_t>(k + 1)];
            if (!local_max || v - paper < 0.6 * peak)
                continue;
            int from = std::min(k, best), to = std::max(k, best);
            double dip = v;
            for (int j = from; j <= to; ++j)
                dip = std::min(dip, smooth[static_cast<std::size_t>(j)]);
            if (dip - paper >= 0.5 * (v - paper))
                continue;
            double u_best = std::fabs(-reach + 0.5 * best), u_other = std::fabs(-reach + 0.5 * k);
            if (trusted > 0 && std::min(u_best, u_other) <= trusted &&
                std::max(u_best, u_other) >= 2.5 * trusted) {
                if (u_other < u_best) {
                    best = k;
                    peak = v - paper;
                    width_at(best, left, right);
                }
                continue;
            }
            // A line through the crossing has ink from the first stations on,
            // on one side at least; lettering beyond a neatline's tick, or a
            // stroke off to one side, starts farther out. The one that starts
            // clearly sooner is the line.
            double start_best = ink_starts(best), start_other = ink_starts(k);
            if (std::fabs(start_best - start_other) > clearly_sooner) {
                if (start_other < start_best) {
                    best = k;
                    peak = v - paper;
                    width_at(best, left, right);
                }
                continue;
            }
            this_attempt.reason = miss_reason::two_candidates;
            char text[80];
            std::snprintf(text, sizeof text, "lines %.1f px apart", std::fabs(0.5 * (k - best)));
            this_attempt.detail = text;
            break;
        }
        if (this_attempt.reason == miss_reason::two_candidates) {
            if (attempt == 0)
                failed = this_attempt;
            continue;
        }
        // One line, but its ink starts well out from the crossing: the
        // lettering of the collar beyond a tick rather than the tick. The
        // stations nearest the crossing are looked at too, and this line
        // kept where they show none.
        double starts = ink_starts(best);
        if (attempt == 0 && starts > t_min + clearly_sooner) {
            late = {best, left, right, paper, smooth, starts};
            has_late = true;
            continue;
        }
        // The nearest stations' line replaces the one of every station only
        // if its ink starts clearly sooner.
        settled = attempt == 0 || !has_late || starts < late.starts - clearly_sooner;
        break;
    }
    if (!settled && has_late) {
        best = late.best;
        left = late.left;
        right = late.right;
        paper = late.paper;
        smooth = late.smooth;
        settled = true;
    }
    if (!settled) {
        fit.reason = failed.reason;
        fit.detail = failed.detail;
        return fit;
    }
    fit.width = 0.5 * (right - left);

    // The fine rounds.
    double half = std::clamp(fit.width + 1.0, 3.0, 10.0);
    int half_steps = static_cast<int>(std::ceil(half / profile_step));
    int ring_steps = static_cast<int>(std::ceil(paper_ring / profile_step));
    // The final measurement starts on the line the first one found, which
    // runs through the origin: the coarse profile, a pixel apart and over
    // every station, is pulled by clutter close along a stretch of the line.
    double a = final ? 0.0 : -reach + 0.5 * best, b = 0;
    struct station {
        double t, centre, mass, ink;
        double imbalance;  // paper's level beyond one side of the window less the other's
        double rim;        // ink at the window's edges above the paper, the larger side
        bool valid;
    };
    std::vector<station> stations(ts.size());
    std::vector<double> noise_samples;
    std::vector<bool> used_station(ts.size());
    std::vector<bool> beyond(ts.size(), false);
    double rms = 0, sigma_a = 0, contrast = 0;
    bool one_sided = false;
    double side_offset = 0;
    int n_used = 0;
    for (int round = 0; round < centring_rounds; ++round) {
        bool last_round = round + 1 == centring_rounds;
        std::vector<double> masses, inks;
        for (std::size_t s = 0; s < ts.size(); ++s) {
            station& st = stations[s];
            st.t = ts[s];
            st.valid = false;
            double c = a + b * st.t;
            double cx = ox + st.t * ex + c * nx, cy = oy + st.t * ey + c * ny;
            double ring_sum = 0, ring_before = 0;
            int ring_n = 0;
            double values[2 * 64 + 1];
            int total = half_steps + ring_steps;
            if (total > 64)
                continue;
            bool inside = true;
            for (int k = -total; k <= total && inside; ++k) {
                double u = k * profile_step;
                inside = sample(image, cx + u * nx, cy + u * ny, values[k + total]);
                if (inside && std::abs(k) > half_steps) {
                    ring_sum += values[k + total];
                    if (k < 0)
                        ring_before += values[k + total];
                    ++ring_n;
                }
            }
            if (!inside)
                continue;
            double level = ring_sum / ring_n;
            st.imbalance = (ring_sum - 2 * ring_before) / (ring_n / 2);
            st.rim = std::max(values[total - half_steps], values[total + half_steps]) - level;
            double mass = 0, moment = 0, top = 0;
            for (int k = -half_steps; k <= half_steps; ++k) {
                double w = std::max(0.0, values[k + total] - level);
                if (std::abs(k) == half_steps)
                    w /= 2;
                mass += w;
                moment += w * k * profile_step;
                top = std::max(top, values[k + total] - level);
            }
            if (last_round)
                for (int k = half_steps + 1; k <= total; ++k) {
                    noise_samples.push_back(values[k + total] - level);
                    noise_samples.push_back(values[total - k] - level);
                }
            if (mass <= 0)
                continue;
            st.valid = true;
            st.mass = mass;
            st.ink = top;
            st.centre = c + moment / mass;
            masses.push_back(mass);
            inks.push_back(top);
        }
        if (static_cast<int>(masses.size()) < min_stations) {
            fit.reason = miss_reason::no_line;
            return fit;
        }
        // A station with other ink beside the line: paper of unlike levels
        // either side of the window, or ink at the window's edge (a road,
        // a river or lettering running close along the line) pulls the
        // centroid towards it, so it is left out.
        auto clean = [](const station& st, double line_ink) {
            double limit = std::max(max_side_ink * line_ink, min_line_ink);
            return std::fabs(st.imbalance) <= limit && st.rim <= limit;
        };
        // Stations that show the line: ink like that of the inkier
        // stations (a cross's arm may cover only a quarter of them), mass
        // neither a gap nor a road across it. The usual ink and mass are
        // taken again from the clean stations alone where there are enough
        // of them: a road beside a long stretch of the line lowers the ink
        // seen above the paper there.
        auto usual_ink_of = [](std::vector<double> values) {
            std::sort(values.begin(), values.end());
            double inkiest = values[values.size() * 19 / 20];
            std::vector<double> line_inks;
            for (double v : values)
                if (v >= 0.5 * inkiest)
                    line_inks.push_back(v);
            return median_of(line_inks);
        };
        double usual_ink = usual_ink_of(inks);
        std::vector<double> clean_inks;
        for (const station& st : stations)
            if (st.valid && clean(st, usual_ink))
                clean_inks.push_back(st.ink);
        bool enough_clean = static_cast<int>(clean_inks.size()) >= min_stations;
        if (enough_clean)
            usual_ink = usual_ink_of(clean_inks);
        std::vector<double> line_masses;
        for (const station& st : stations)
            if (st.valid && st.ink >= 0.4 * usual_ink && st.ink >= min_line_ink &&
                (!enough_clean || clean(st, usual_ink)))
                line_masses.push_back(st.mass);
        double usual_mass = median_of(line_masses);
        (void)masses;
        for (std::size_t s = 0; s < stations.size(); ++s) {
            const station& st = stations[s];
            used_station[s] = st.valid && st.ink >= 0.4 * usual_ink &&
                              st.ink >= min_line_ink && st.mass >= 0.4 * usual_mass &&
                              st.mass <= max_mass_ratio * usual_mass && clean(st, usual_ink);
        }
        // Where the line ends: on each side, the stations past the first
        // stretch of more than max_gap pixels without ink (max_start_gap
        // from the first station) are left out
        // from the first round on (the end of a cross's arm, a T-junction's
        // missing side); ts holds the stations from the crossing outward,
        // the two sides alternating.
        if (round == 0) {
            for (int side = 0; side < 2; ++side) {
                double last_ink_t = t_min;
                bool ended = false, started = false;
                for (std::size_t s = static_cast<std::size_t>(side); s < stations.size(); s += 2) {
                    const station& st = stations[s];
                    double at = std::fabs(st.t);
                    if (!ended && st.valid && st.ink >= 0.4 * usual_ink && st.ink >= min_line_ink) {
                        last_ink_t = at;
                        started = true;
                    } else if (!ended && at - last_ink_t > (started ? max_gap : max_start_gap)) {
                        ended = true;
                    }
                    if (ended)
                        beyond[s] = true;
                }
            }
        }
        for (std::size_t s = 0; s < stations.size(); ++s)
            if (beyond[s])
                used_station[s] = false;
        // The straight line most stations agree with, within
        // consensus_band pixels, tried through pairs of stations: stations
        // on lettering or on a line running off elsewhere drop out.
        {
            std::vector<std::size_t> candidates;
            for (std::size_t s = 0; s < stations.size(); ++s)
                if (used_station[s])
                    candidates.push_back(s);
            std::size_t m = candidates.size();
            std::size_t stride = std::max<std::size_t>(1, m / 16);
            int best_count = -1;
            double best_a = a, best_b = b;
            for (std::size_t i = 0; i < m; i += stride)
                for (std::size_t j = i + 1; j < m; j += stride) {
                    const station& p = stations[candidates[i]];
                    const station& q = stations[candidates[j]];
                    if (std::fabs(q.t - p.t) < 4)
                        continue;
                    double cb = (q.centre - p.centre) / (q.t - p.t);
                    double ca = p.centre - cb * p.t;
                    if (std::fabs(cb) > max_slope)
                        continue;
                    int count = 0;
                    for (std::size_t k : candidates)
                        if (std::fabs(stations[k].centre - (ca + cb * stations[k].t)) <=
                            consensus_band)
                            ++count;
                    if (count > best_count) {
                        best_count = count;
                        best_a = ca;
                        best_b = cb;
                    }
                }
            if (best_count >= 0)
                for (std::size_t k : candidates)
                    if (std::fabs(stations[k].centre - (best_a + best_b * stations[k].t)) >
                        2 * consensus_band)
                        used_station[k] = false;
        }
        // Fit u = a + b t, then again without the stations far off it.
        for (int pass = 0; pass < 3; ++pass) {
            double sw = 0, st_ = 0, su = 0, stt = 0, stu = 0;
            int count = 0, count_ahead = 0, count_behind = 0;
            double t_lo = 1e300, t_hi = -1e300;
            for (std::size_t s = 0; s < stations.size(); ++s) {
                if (!used_station[s])
                    continue;
                const station& st = stations[s];
                sw += 1;
                st_ += st.t;
                su += st.centre;
                stt += st.t * st.t;
                stu += st.t * st.centre;
                ++count;
                (st.t > 0 ? count_ahead : count_behind) += 1;
                t_lo = std::min(t_lo, st.t);
                t_hi = std::max(t_hi, st.t);
            }
            if (count < min_stations || t_hi - t_lo < min_station_span) {
                fit.reason = miss_reason::no_line;
                fit.detail = "too little of the line";
                return fit;
            }
            double tm = st_ / sw, um = su / sw;
            double stt_c = stt - sw * tm * tm;
            double new_b = stt_c > 1e-9 ? (stu - sw * tm * um) / stt_c : 0;
            double new_a = um - new_b * tm;
            // The line seen on one side only (a tick on the neatline, a
            // line ending at it): its place at the crossing is an
            // extrapolation, which the direction predicted from the
            // neighbours steadies, as one more observation of the slope.
            one_sided = std::min(count_ahead, count_behind) < one_side_least;
            double weight = 0, det = 0;
            if (one_sided) {
                weight = (station_scatter / prior_slope_sigma) * (station_scatter / prior_slope_sigma);
                det = sw * (stt + weight) - st_ * st_;
                if (det > 1e-9) {
                    new_a = ((stt + weight) * su - st_ * (stu + weight * prior_b)) / det;
                    new_b = (sw * (stu + weight * prior_b) - st_ * su) / det;
                }
            }
            std::vector<double> residuals;
            double rss = 0;
            for (std::size_t s = 0; s < stations.size(); ++s) {
                if (!used_station[s])
                    continue;
                double r = stations[s].centre - (new_a + new_b * stations[s].t);
                residuals.push_back(std::fabs(r));
                rss += r * r;
            }
            rms = std::sqrt(rss / count);
            sigma_a = one_sided && det > 1e-9
                          ? rms * std::sqrt((stt + weight) / det)
                          : rms * std::sqrt(1.0 / count + (stt_c > 1e-9 ? tm * tm / stt_c : 0));
            n_used = count;
            a = new_a;
            b = new_b;
            double spread = 1.4826 * median_of(residuals);
            double limit = std::max(3 * spread, 0.3);
            bool dropped = false;
            for (std::size_t s = 0; s < stations.size(); ++s) {
                if (!used_station[s])
                    continue;
                double r = stations[s].centre - (a + b * stations[s].t);
                if (std::fabs(r) > limit) {
                    used_station[s] = false;
                    dropped = true;
                }
            }
            if (!dropped)
                break;
        }
        // How far the stations of the two sides lie, on average, either
        // side of the line: a road or lettering still pulling one side
        // shows here, not in the scatter.
        side_offset = 0;
        if (!one_sided) {
            double sum[2] = {0, 0};
            int n[2] = {0, 0};
            for (std::size_t s = 0; s < stations.size(); ++s)
                if (used_station[s]) {
                    int side = stations[s].t > 0 ? 1 : 0;
                    sum[side] += stations[s].centre - (a + b * stations[s].t);
                    n[side] += 1;
                }
            if (n[0] > 0 && n[1] > 0)
                side_offset = sum[1] / n[1] - sum[0] / n[0];
        }
        contrast = usual_ink;
        if (std::fabs(a) > search + 1 || std::fabs(b) > max_slope) {
            fit.reason = miss_reason::no_line;
            fit.detail = "the line found runs elsewhere";
            return fit;
        }
    }
    double noise = 1.4826 * median_of([&] {
        std::vector<double> magnitudes;
        for (double v : noise_samples)
            magnitudes.push_back(std::fabs(v));
        return magnitudes;
    }());
    // The scatter and the uncertainty judge the final measurement only:
    // the first, from afar, may see little of a short line.
    if (contrast < min_ink_to_noise * noise ||
        (final && (rms > max_station_rms || sigma_a > max_sigma))) {
        fit.reason = miss_reason::poor_contrast;
        char text[80];
        std::snprintf(text, sizeof text, "ink %.0f over paper noise %.1f, scatter %.2f px",
                      contrast, noise, rms);
        fit.detail = text;
        return fit;
    }
    fit.ok = true;
    fit.a = a;
    fit.b = b;
    fit.contrast = contrast;
    fit.rms = rms;
    fit.sigma_a = sigma_a;
    fit.side_offset = side_offset;
    fit.stations = n_used;
    return fit;
}

// The uncertainty of a line's place at the crossing, as reported: the
// stations' own (neighbouring stations are not independent: the blur
// and the interpolation spread a pixel's noise over the line's width),
// what the two sides' disagreement leaves open, and the finder's floor.
double reported_sigma(const line_fit& f)
{
    double stations = f.sigma_a * f.sigma_a * std::max(1.0, f.width);
    double sides = 0.5 * f.side_offset;
    return std::sqrt(stations + sides * sides + sigma_floor * sigma_floor);
}

void normalise(double& x, double& y)
{
    double length = std::hypot(x, y);
    if (length > 0) {
        x /= length;
        y /= length;
    }
}

// ---- Predicting crossings ------------------------------------------------

// Most unknowns of the small least-squares fits.
constexpr int max_unknowns = 9;
using normal_equations = double[max_unknowns][max_unknowns + 1];

// A least-squares solve of the small normal equations (n <= max_unknowns)
// by Gaussian elimination with partial pivoting. False for a singular
// system.
bool solve(normal_equations& m, int n, double* x)
{
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c]))
                pivot = r;
        if (std::fabs(m[pivot][c]) < 1e-9)
            return false;
        if (pivot != c)
            for (int k = 0; k <= n; ++k)
                std::swap(m[c][k], m[pivot][k]);
        for (int r = 0; r < n; ++r) {
            if (r == c)
                continue;
            double f = m[r][c] / m[c][c];
            for (int k = c; k <= n; ++k)
                m[r][k] -= f * m[c][k];
        }
    }
    for (int c = 0; c < n; ++c)
        x[c] = m[c][n] / m[c][c];
    return true;
}

// Weighted polynomial fit of values v at (r, c) offsets: terms 1, r, c
// (affine) or also r^2, r c, c^2 (quadratic). Evaluates it at 0, 0.
struct sample_point {
    double r, c, vx, vy, w;
};
bool fit_at_origin(const std::vector<sample_point>& points, int terms, double& x, double& y)
{
    normal_equations mx = {}, my = {};
    for (const sample_point& p : points) {
        double f[6] = {1, p.r, p.c, p.r * p.r, p.r * p.c, p.c * p.c};
        for (int i = 0; i < terms; ++i) {
            for (int j = 0; j < terms; ++j) {
                mx[i][j] += p.w * f[i] * f[j];
                my[i][j] += p.w * f[i] * f[j];
            }
            mx[i][terms] += p.w * f[i] * p.vx;
            my[i][terms] += p.w * f[i] * p.vy;
        }
    }
    double cx[6], cy[6];
    if (!solve(mx, terms, cx) || !solve(my, terms, cy))
        return false;
    x = cx[0];
    y = cy[0];
    return true;
}

struct node_less {
    bool operator()(const node& a, const node& b) const
    {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    }
};

struct record {
    crossing result;
    bool attempted = false;
    int neighbours_at_attempt = 0;
    int attempts = 0;
};

// What the whole search shares.
struct search_state {
    const image_view& image;
    const find_request& request;
    double affine_x[3] = {};  // x = c0 + c1 row + c2 col, fitted to the starts
    double affine_y[3] = {};
    std::map<node, record, node_less> records;
    // A biquadratic in row and column (about fit_row, fit_col) through
    // the crossings found, once there are enough of them: it follows a
    // conic sheet's bending, so that what is left for the neighbours to
    // correct is small.
    bool fitted = false;
    double fit_row = 0, fit_col = 0;
    double fit_x[max_unknowns] = {}, fit_y[max_unknowns] = {};
    int fitted_on = 0;

    void refit()
    {
        std::vector<const crossing*> found;
        for (const auto& [n, rec] : records)
            if (rec.result.found)
                found.push_back(&rec.result);
        std::vector<long> rows, cols;
        double mean_row = 0, mean_col = 0;
        for (const crossing* c : found) {
            if (std::find(rows.begin(), rows.end(), c->at.row) == rows.end())
                rows.push_back(c->at.row);
            if (std::find(cols.begin(), cols.end(), c->at.col) == cols.end())
                cols.push_back(c->at.col);
            mean_row += static_cast<double>(c->at.row);
            mean_col += static_cast<double>(c->at.col);
        }
        if (found.size() < 12 || rows.size() < 3 || cols.size() < 3)
            return;
        double r0 = mean_row / static_cast<double>(found.size());
        double c0 = mean_col / static_cast<double>(found.size());
        normal_equations mx = {}, my = {};
        for (const crossing* p : found) {
            double r = static_cast<double>(p->at.row) - r0, c = static_cast<double>(p->at.col) - c0;
            double f[max_unknowns] = {1, r, r * r, c, r * c, r * r * c, c * c, r * c * c, r * r * c * c};
            for (int i = 0; i < max_unknowns; ++i) {
                for (int j = 0; j < max_unknowns; ++j) {
                    mx[i][j] += f[i] * f[j];
                    my[i][j] += f[i] * f[j];
                }
                mx[i][max_unknowns] += f[i] * p->x;
                my[i][max_unknowns] += f[i] * p->y;
            }
        }
        double cx[max_unknowns], cy[max_unknowns];
        if (!solve(mx, max_unknowns, cx) || !solve(my, max_unknowns, cy))
            return;
        fitted = true;
        fit_row = r0;
        fit_col = c0;
        std::copy(cx, cx + max_unknowns, fit_x);
        std::copy(cy, cy + max_unknowns, fit_y);
        fitted_on = static_cast<int>(found.size());
    }

    // The first guess of a crossing's pixel: the block, or the affine fit
    // of the starts.
    void global(double row, double col, double& x, double& y) const
    {
        if (fitted) {
            double r = row - fit_row, c = col - fit_col;
            double f[max_unknowns] = {1, r, r * r, c, r * c, r * r * c, c * c, r * c * c, r * r * c * c};
            x = y = 0;
            for (int i = 0; i < max_unknowns; ++i) {
                x += fit_x[i] * f[i];
                y += fit_y[i] * f[i];
            }
        } else if (request.use_block) {
            double lat = row * request.step.lat, lon = col * request.step.lon;
            x = model_pixel_x(request.block, lat, lon);
            y = model_pixel_y(request.block, lat, lon);
        } else {
            x = affine_x[0] + affine_x[1] * row + affine_x[2] * col;
            y = affine_y[0] + affine_y[1] * row + affine_y[2] * col;
        }
    }

    bool is_found(const node& n) const
    {
        auto it = records.find(n);
        return it != records.end() && it->second.result.found;
    }

    // Found crossings within radius rows and columns of n (n itself left out).
    std::vector<sample_point> neighbourhood(const node& n, long radius) const
    {
        std::vector<sample_point> points;
        for (long dr = -radius; dr <= radius; ++dr)
            for (long dc = -radius; dc <= radius; ++dc) {
                if (dr == 0 && dc == 0)
                    continue;
                node m{n.row + dr, n.col + dc};
                auto it = records.find(m);
                if (it == records.end() || !it->second.result.found)
                    continue;
                double gx, gy;
                global(static_cast<double>(m.row), static_cast<double>(m.col), gx, gy);
                double d2 = static_cast<double>(dr * dr + dc * dc);
                points.push_back({static_cast<double>(dr), static_cast<double>(dc),
                                  it->second.result.x - gx, it->second.result.y - gy,
                                  1.0 / (1.0 + d2)});
            }
        return points;
    }

    static bool spread(const std::vector<sample_point>& points, int need_rows)
    {
        std::vector<double> rows, cols;
        for (const sample_point& p : points) {
            if (std::find(rows.begin(), rows.end(), p.r) == rows.end())
                rows.push_back(p.r);
            if (std::find(cols.begin(), cols.end(), p.c) == cols.end())
                cols.push_back(p.c);
        }
        if (static_cast<int>(rows.size()) < need_rows || static_cast<int>(cols.size()) < need_rows)
            return false;
        // Not all on one line: some point off the line of the first two.
        for (std::size_t i = 2; i < points.size(); ++i) {
            double cross = (points[1].r - points[0].r) * (points[i].c - points[0].c) -
                           (points[1].c - points[0].c) * (points[i].r - points[0].r);
            if (std::fabs(cross) > 1e-9)
                return true;
        }
        return false;
    }

    // The correction to the global guess at n, from the found crossings
    // around it: an affine (or, with enough of them, quadratic) fit of
    // their corrections, else their weighted mean. False when none is near.
    bool correction(const node& n, double& dx, double& dy, int& support) const
    {
        for (long radius = 2; radius <= 6; radius += 2) {
            std::vector<sample_point> points = neighbourhood(n, radius);
            support = static_cast<int>(points.size());
            if (points.empty())
                continue;
            if (points.size() >= 10 && spread(points, 3) && fit_at_origin(points, 6, dx, dy))
                return true;
            if (points.size() >= 3 && spread(points, 2) && fit_at_origin(points, 3, dx, dy))
                return true;
            double sw = 0;
            dx = dy = 0;
            for (const sample_point& p : points) {
                sw += p.w;
                dx += p.w * p.vx;
                dy += p.w * p.vy;
            }
            dx /= sw;
            dy /= sw;
            return true;
        }
        return false;
    }

    // The predicted pixel of n and the directions of its two lines, from the
    // corrected guess at n and at its four neighbours' places.
    bool predict(const node& n, double& x, double& y, double (&parallel)[2],
                 double (&meridian)[2], double& spacing_par, double& spacing_mer, int& support) const
    {
        double dx, dy;
        if (!correction(n, dx, dy, support))
            return false;
        double gx, gy;
        global(static_cast<double>(n.row), static_cast<double>(n.col), gx, gy);
        x = gx + dx;
        y = gy + dy;
        // The directions from the guess itself (the correction varies
        // slowly from one crossing to the next).
        double ex0, ey0, ex1, ey1, nx0, ny0, nx1, ny1;
        global(static_cast<double>(n.row), n.col - 0.5, ex0, ey0);
        global(static_cast<double>(n.row), n.col + 0.5, ex1, ey1);
        global(n.row - 0.5, static_cast<double>(n.col), nx0, ny0);
        global(n.row + 0.5, static_cast<double>(n.col), nx1, ny1);
        parallel[0] = ex1 - ex0;
        parallel[1] = ey1 - ey0;
        meridian[0] = nx1 - nx0;
        meridian[1] = ny1 - ny0;
        spacing_par = std::hypot(parallel[0], parallel[1]);
        spacing_mer = std::hypot(meridian[0], meridian[1]);
        // Measured directions of found neighbours on the same lines, where
        // there are any, replace the guess's; failing those, the
        // neighbours' across them (a parallel turns little from one
        // parallel to the next at the same meridian, a meridian from one
        // meridian to the next), which a line seen on one side only
        // leans on.
        auto direction_of = [&](std::initializer_list<node> from, bool of_parallel,
                                double spacing, double (&d)[2]) {
            for (const node& m : from) {
                auto it = records.find(m);
                if (it != records.end() && it->second.result.found) {
                    double angle = (of_parallel ? it->second.result.parallel_angle
                                                : it->second.result.meridian_angle) * pi / 180;
                    d[0] = std::cos(angle) * spacing;
                    d[1] = std::sin(angle) * spacing;
                    return;
                }
            }
        };
        direction_of({node{n.row, n.col - 1}, node{n.row, n.col + 1}, node{n.row - 1, n.col},
                      node{n.row + 1, n.col}},
                     true, spacing_par, parallel);
        direction_of({node{n.row - 1, n.col}, node{n.row + 1, n.col}, node{n.row, n.col - 1},
                      node{n.row, n.col + 1}},
                     false, spacing_mer, meridian);
        return std::isfinite(x) && std::isfinite(y) && spacing_par > 0 && spacing_mer > 0;
    }

    int found_neighbours(const node& n) const
    {
        int count = 0;
        for (long dr = -1; dr <= 1; ++dr)
            for (long dc = -1; dc <= 1; ++dc)
                if ((dr != 0 || dc != 0) && is_found(node{n.row + dr, n.col + dc}))
                    ++count;
        return count;
    }
};

bool node_allowed(const node& n, const graticule_step& step)
{
    return std::fabs(n.row * step.lat) <= 90 + 1e-9 && std::fabs(n.col * step.lon) <= 180 + 1e-9;
}

// Longest arm of line looked at either side of a crossing, pixels.
constexpr double max_arm = 80;
// How far a prediction from neighbours on both lines is trusted to lie
// from its line, pixels.
constexpr double trusted_prediction = 1.5;
// Search either side of a prediction made from found neighbours, pixels.
constexpr double grow_search = 7;
// Largest distance of a crossing from where its neighbours put it, pixels:
// with an affine fit of what the biquadratic through all crossings leaves
// at the neighbours, and (too few crossings for the biquadratic) with an
// affine fit of the neighbours alone.
constexpr double max_off_fitted = 0.6;
constexpr double max_off_affine = 2.5;
// Most attempts at one crossing as more of its neighbours are found.
constexpr int max_attempts = 3;

void measure_at(search_state& state, const node& n, double search)
{
    record& rec = state.records[n];
    crossing& c = rec.result;
    c.at = n;
    c.lat = n.row * state.request.step.lat;
    c.lon = n.col * state.request.step.lon;
    rec.attempted = true;
    rec.attempts += 1;
    rec.neighbours_at_attempt = state.found_neighbours(n);
    double x, y, par[2], mer[2], sp, sm;
    int support = 0;
    if (!state.predict(n, x, y, par, mer, sp, sm, support)) {
        c.found = false;
        c.reason = miss_reason::no_line;
        c.detail = "no prediction";
        return;
    }
    c.x = x;
    c.y = y;
    const image_view& image = state.image;
    if (!(x >= -0.5 && y >= -0.5 && x <= image.width - 0.5 && y <= image.height - 0.5)) {
        c.found = false;
        c.reason = miss_reason::outside_image;
        c.detail.clear();
        return;
    }
    measure_settings settings;
    settings.search = search;
    settings.arm = std::min(max_arm, 0.5 * std::min(sp, sm) - 2);
    // Three or more found neighbours around it: the prediction is good to
    // a pixel or two across each line.
    if (state.found_neighbours(n) >= 3)
        settings.trusted = trusted_prediction;
    crossing measured;
    bool ok = measure_crossing(image, x, y, par[0], par[1], mer[0], mer[1], settings, measured);
    measured.at = c.at;
    measured.lat = c.lat;
    measured.lon = c.lon;
    if (!ok) {
        measured.x = x;
        measured.y = y;
    }
    c = measured;
}

}  // namespace

const char* reason_text(miss_reason reason)
{
    switch (reason) {
    case miss_reason::outside_image: return "outside the image";
    case miss_reason::no_line: return "no line there";
    case miss_reason::two_candidates: return "two candidates";
    case miss_reason::poor_contrast: return "poor contrast";
    default: return "off from its neighbours";
    }
}

bool measure_crossing(const image_view& image, double x, double y, double parallel_dx,
                      double parallel_dy, double meridian_dx, double meridian_dy,
                      const measure_settings& settings, crossing& result)
{
    result.found = false;
    result.x = x;
    result.y = y;
    double e1x = parallel_dx, e1y = parallel_dy, e2x = meridian_dx, e2y = meridian_dy;
    normalise(e1x, e1y);
    normalise(e2x, e2y);
    double sine = std::fabs(e1x * e2y - e1y * e2x);
    if (!(sine > 0.2) || image.width < 2 || image.height < 2) {
        result.reason = miss_reason::no_line;
        result.detail = "the lines do not cross";
        return false;
    }
    double px = x, py = y;
    double search = settings.search;
    // The predicted directions, whose slope in the frame of each pass
    // steadies a line seen on one side only.
    const double p1x = e1x, p1y = e1y, p2x = e2x, p2y = e2y;
    auto slope_in = [](double dx, double dy, double fx, double fy) {
        double along = dx * fx + dy * fy;
        return along > 1e-9 ? (dx * -fy + dy * fx) / along : 0.0;
    };
    line_fit f1, f2;
    // Two passes: the first finds the crossing within the search window,
    // the second measures again centred on it, the stations placed
    // symmetrically about the crossing and clear of the other line.
    for (int pass = 0; pass < 2; ++pass) {
        double other_width = pass == 0 ? 4 : std::max(f1.width, f2.width);
        double t_min = (pass == 0 ? 0.6 * search : 1.5) + std::clamp(other_width, 2.0, 10.0) + 4;
        double t_max = settings.arm;
        if (t_max < t_min + min_station_span) {
            result.reason = miss_reason::no_line;
            result.detail = "crossings too close together";
            return false;
        }
        f1 = measure_line(image, px, py, e1x, e1y, search, t_min, t_max,
                          pass == 0 ? settings.trusted : 1.0, pass == 1, slope_in(p1x, p1y, e1x, e1y));
        if (!f1.ok) {
            result.reason = f1.reason;
            result.detail = "parallel: " + (f1.detail.empty() ? std::string(reason_text(f1.reason))
                                                              : f1.detail);
            return false;
        }
        f2 = measure_line(image, px, py, e2x, e2y, search, t_min, t_max,
                          pass == 0 ? settings.trusted : 1.0, pass == 1, slope_in(p2x, p2y, e2x, e2y));
        if (!f2.ok) {
            result.reason = f2.reason;
            result.detail = "meridian: " + (f2.detail.empty() ? std::string(reason_text(f2.reason))
                                                              : f2.detail);
            return false;
        }
        // Line 1: P1 + s d1 with P1 = p + a1 n1, d1 = e1 + b1 n1; the same
        // for line 2. Their intersection is the crossing.
        double n1x = -e1y, n1y = e1x, n2x = -e2y, n2y = e2x;
        double p1x = px + f1.a * n1x, p1y = py + f1.a * n1y;
        double d1x = e1x + f1.b * n1x, d1y = e1y + f1.b * n1y;
        double p2x = px + f2.a * n2x, p2y = py + f2.a * n2y;
        double d2x = e2x + f2.b * n2x, d2y = e2y + f2.b * n2y;
        double det = d1x * (-d2y) - d1y * (-d2x);
        if (std::fabs(det) < 1e-6) {
            result.reason = miss_reason::no_line;
            result.detail = "the lines do not cross";
            return false;
        }
        double rx = p2x - p1x, ry = p2y - p1y;
        double s = (rx * (-d2y) - ry * (-d2x)) / det;
        double qx = p1x + s * d1x, qy = p1y + s * d1y;
        if (std::hypot(qx - x, qy - y) > settings.search * 1.5 + 1) {
            result.reason = miss_reason::no_line;
            result.detail = "the lines found cross elsewhere";
            return false;
        }
        px = qx;
        py = qy;
        e1x = d1x;
        e1y = d1y;
        e2x = d2x;
        e2y = d2y;
        normalise(e1x, e1y);
        normalise(e2x, e2y);
        sine = std::fabs(e1x * e2y - e1y * e2x);
        search = 2;
    }
    result.found = true;
    result.x = px;
    result.y = py;
    result.contrast = std::min(f1.contrast, f2.contrast);
    result.parallel_angle = std::atan2(e1y, e1x) * 180 / pi;
    result.meridian_angle = std::atan2(e2y, e2x) * 180 / pi;
    result.sigma = std::hypot(reported_sigma(f1), reported_sigma(f2)) / sine;
    result.detail.clear();
    return true;
}

bool find_crossings(const image_view& image, const find_request& request, find_result& result,
                    std::string& error)
{
    result = find_result{};
    const graticule_step& step = request.step;
    if (!(step.lat > 0 && step.lon > 0 && step.lat <= 90 && step.lon <= 180)) {
        error = "the step must be above 0 and at most 90 degrees of latitude, 180 of longitude";
        return false;
    }
    search_state state{image, request, {}, {}, {}};
    std::vector<start_crossing> starts = request.starts;
    if (request.use_block) {
        // The crossings nearest the image's centre, as the block puts them.
        double cx = (image.width - 1) / 2.0, cy = (image.height - 1) / 2.0;
        double lat = model_latitude(request.block, cx, cy);
        double lon = model_longitude(request.block, cx, cy);
        if (!std::isfinite(lat) || !std::isfinite(lon)) {
            error = "the block gives no position for the image's centre";
            return false;
        }
        node centre{std::lround(lat / step.lat), std::lround(lon / step.lon)};
        constexpr long start_radius = 2;
        for (long dr = -start_radius; dr <= start_radius; ++dr)
            for (long dc = -start_radius; dc <= start_radius; ++dc) {
                node n{centre.row + dr, centre.col + dc};
                if (!node_allowed(n, step))
                    continue;
                double x, y;
                state.global(static_cast<double>(n.row), static_cast<double>(n.col), x, y);
                if (x >= 0 && y >= 0 && x <= image.width - 1 && y <= image.height - 1)
                    starts.push_back({n, x, y});
            }
        if (starts.empty()) {
            error = "the block places no crossing of the step on the image";
            return false;
        }
    } else {
        if (starts.size() < 3) {
            error = "at least three start crossings are needed, " + std::to_string(starts.size()) +
                    " given";
            return false;
        }
        normal_equations mx = {}, my = {};
        for (const start_crossing& s : starts) {
            double f[3] = {1, static_cast<double>(s.at.row), static_cast<double>(s.at.col)};
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    mx[i][j] += f[i] * f[j];
                    my[i][j] += f[i] * f[j];
                }
                mx[i][3] += f[i] * s.x;
                my[i][3] += f[i] * s.y;
            }
        }
        if (!solve(mx, 3, state.affine_x) || !solve(my, 3, state.affine_y)) {
            error = "the start crossings lie on one line of the graticule; give three not on one line";
            return false;
        }
    }
    // The spacing of the crossings and their number on the image.
    {
        const start_crossing& s = starts.front();
        double x0, y0, x1, y1, x2, y2;
        state.global(static_cast<double>(s.at.row), static_cast<double>(s.at.col), x0, y0);
        state.global(static_cast<double>(s.at.row + 1), static_cast<double>(s.at.col), x1, y1);
        state.global(static_cast<double>(s.at.row), static_cast<double>(s.at.col + 1), x2, y2);
        double d_row = std::hypot(x1 - x0, y1 - y0), d_col = std::hypot(x2 - x0, y2 - y0);
        result.spacing = std::min(d_row, d_col);
        if (!(result.spacing >= min_spacing)) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "neighbouring crossings of this step lie %.1f px apart; at least %.0f "
                          "px are needed",
                          result.spacing, min_spacing);
            error = text;
            return false;
        }
        double count = static_cast<double>(image.width) * image.height / (d_row * d_col);
        if (count > max_crossings) {
            error = "this step puts about " + std::to_string(static_cast<long>(count)) +
                    " crossings on the image; at most " + std::to_string(max_crossings) +
                    " are measured";
            return false;
        }
    }
    // The starts, each measured where it was given.
    for (const start_crossing& s : starts) {
        record& rec = state.records[s.at];
        crossing& c = rec.result;
        c.at = s.at;
        c.lat = s.at.row * step.lat;
        c.lon = s.at.col * step.lon;
        c.x = s.x;
        c.y = s.y;
        rec.attempted = true;
        rec.attempts = 1;
        double gx0, gy0, gx1, gy1, mx0, my0, mx1, my1;
        double r = static_cast<double>(s.at.row), k = static_cast<double>(s.at.col);
        state.global(r, k - 0.5, gx0, gy0);
        state.global(r, k + 0.5, gx1, gy1);
        state.global(r - 0.5, k, mx0, my0);
        state.global(r + 0.5, k, mx1, my1);
        if (!(s.x >= -0.5 && s.y >= -0.5 && s.x <= image.width - 0.5 && s.y <= image.height - 0.5)) {
            c.reason = miss_reason::outside_image;
            continue;
        }
        measure_settings settings;
        settings.search = request.start_search;
        settings.arm = std::min(max_arm, 0.5 * result.spacing - 2);
        crossing measured;
        bool ok = measure_crossing(image, s.x, s.y, gx1 - gx0, gy1 - gy0, mx1 - mx0, my1 - my0,
                                   settings, measured);
        measured.at = c.at;
        measured.lat = c.lat;
        measured.lon = c.lon;
        if (!ok) {
            measured.x = s.x;
            measured.y = s.y;
        }
        c = measured;
    }
    // Growing: the crossings beside found ones, those with the most found
    // neighbours first, until a round finds nothing new.
    for (bool grew = true; grew;) {
        grew = false;

        std::vector<std::pair<int, node>> candidates;
        std::map<node, bool, node_less> seen;
        for (const auto& [n, rec] : state.records) {
            if (!rec.result.found)
                continue;
            for (auto [dr, dc] : {std::pair{-1L, 0L}, {1L, 0L}, {0L, -1L}, {0L, 1L}}) {
                node m{n.row + dr, n.col + dc};
                if (seen.count(m) || !node_allowed(m, step))
                    continue;
                seen[m] = true;
                auto it = state.records.find(m);
                int count = state.found_neighbours(m);
                if (it != state.records.end()) {
                    const record& other = it->second;
                    if (other.result.found || other.attempts >= max_attempts ||
                        other.result.reason == miss_reason::outside_image ||
                        count < other.neighbours_at_attempt + 2)
                        continue;
                }
                candidates.push_back({count, m});
            }
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const auto& p, const auto& q) { return p.first > q.first; });
        for (const auto& [count, m] : candidates) {
            (void)count;
            measure_at(state, m, grow_search);
            if (state.records[m].result.found)
                grew = true;
        }
    }
    // Crossings off from where their neighbours put them, the worst first,
    // measured against the biquadratic through all of them.
    state.refit();
    for (bool removed = true; removed;) {
        removed = false;
        double worst = 0;
        node worst_node{};
        for (const auto& [n, rec] : state.records) {
            if (!rec.result.found)
                continue;
            std::vector<sample_point> points = state.neighbourhood(n, 2);
            double px, py, limit;
            if (points.size() >= 4 && search_state::spread(points, 2) &&
                fit_at_origin(points, 3, px, py))
                limit = state.fitted ? max_off_fitted : max_off_affine;
            else
                continue;
            double gx, gy;
            state.global(static_cast<double>(n.row), static_cast<double>(n.col), gx, gy);
            double off = std::hypot(rec.result.x - gx - px, rec.result.y - gy - py);
            if (off > limit && off / limit > worst) {
                worst = off / limit;
                worst_node = n;
            }
        }
        if (worst > 0) {
            crossing& c = state.records[worst_node].result;
            double gx, gy;
            state.global(static_cast<double>(worst_node.row), static_cast<double>(worst_node.col),
                         gx, gy);
            c.found = false;
            c.reason = miss_reason::inconsistent;
            char text[80];
            std::snprintf(text, sizeof text, "measured at %.1f %.1f", c.x, c.y);
            c.detail = text;
            removed = true;
        }
    }
    // North to south, west to east.
    for (auto& [n, rec] : state.records) {
        (void)n;
        result.crossings.push_back(rec.result);
        if (rec.result.found)
            ++result.found;
    }
    std::stable_sort(result.crossings.begin(), result.crossings.end(),
                     [](const crossing& p, const crossing& q) {
                         return p.at.row != q.at.row ? p.at.row > q.at.row : p.at.col < q.at.col;
                     });
    return true;
}

}  // namespace velorin::gridfind
