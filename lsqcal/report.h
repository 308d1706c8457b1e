// The report of a fit on standard output: per point its residuals and its
// leave-one-out distance, the RMS and maximum, the blunders, and the block;
// as text for a person, or as CSV or JSON for other tools.
#pragma once

#include <string>
#include <vector>

#include "blunders.h"
#include "calibration_fit.h"
#include "point_list.h"

namespace velorin {

struct report_input {
    std::string source;  // the point file's name, or "standard input"
    const std::vector<point_reading>& points;
    const calibration_fit& fit;
    const std::vector<blunder>& blunders;
    std::string block;        // the coefficient block, LF line ends
    std::string output_path;  // where the block was written; empty: nowhere
    // The -o file not written because points were named as blunders; empty
    // otherwise.
    std::string withheld_path;
};

// The report for a person: a head (points, model, terms chosen), a table
// with one line per point, RMS and maximum, warnings, and the block:
//   point   line    latitude    longitude          X          Y      dX      dY      px       m   loo px
//       1      2   48.000000     9.000000        100       1100    0.20    0.00    0.20    14.9     0.67
// (dX, dY, px: geo to pixel residual in pixels; m: pixel to geo residual in
// metres; loo px: leave-one-out distance; a point not used or named as a
// blunder has "excluded" or "blunder" after it).
std::string text_report(const report_input& in);

// The same as CSV: "#" lines with the head, the summary and the warnings,
// then a header and one row per point:
//   point,line,latitude,longitude,x,y,dx,dy,distance_px,geo_m,loo_dx,loo_dy,loo_px,status,hint
// status is used, excluded or blunder; an undefined leave-one-out value is
// an empty field.
std::string csv_report(const report_input& in);

// The same as one JSON object: source, model, points_used, metres_per_pixel,
// exact, polynomials (key, terms, loo_rms in pixels or metres, note),
// points (as the CSV rows; null for undefined values), rms, max, blunders
// (point, line, distance_px, expected_x, expected_y, hint), output and
// block.
std::string json_report(const report_input& in);

}  // namespace velorin
