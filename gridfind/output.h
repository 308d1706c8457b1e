// The texts gridfind writes: the point lines for lsqcal and the reports.
#pragma once

#include <string>
#include <vector>

#include "finder.h"

namespace velorin::gridfind {

// A degree value of a crossing as the point lines carry it: at most nine
// decimals, trailing zeros dropped, never "-0".
//   47.5 -> "47.5"   48 -> "48"   0.1 + 0.2 -> "0.3"   -0.0 -> "0"
std::string degrees_text(double degrees);

// The point lines: a first comment line naming the image and the counts,
// then per crossing, north to south and west to east, either
//   LAT LON X Y                   X and Y to 0.001 px
// or, for one not found,
//   # not found: LAT LON near X Y: REASON (DETAIL)
std::string point_lines(const find_result& result, const std::string& image_name,
                        const graticule_step& step);

// The report of every crossing, as CSV (a header line, then one row each:
// lat,lon,found,x,y,contrast,parallel_angle,meridian_angle,sigma,reason)
// or as one JSON object.
std::string csv_report(const find_result& result);
std::string json_report(const find_result& result, const std::string& image_name,
                        const graticule_step& step);

}  // namespace velorin::gridfind
