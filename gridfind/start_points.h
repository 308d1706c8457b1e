// The start crossings of gridfind from an lsqcal point list.
#pragma once

#include <string>
#include <vector>

#include "finder.h"
#include "point_list.h"

namespace velorin::gridfind {

// Largest distance in degrees of a start's latitude or longitude from a
// multiple of the step (about 0.4 m on the ground): more is a typo or a
// wrong step.
constexpr double node_tolerance = 4e-6;

// The crossings of the points: each point's latitude and longitude must be
// multiples of the step, and no two points the same crossing. False with
// one line per bad point in errors, "NAME:LINE: what is wrong":
//   "starts.txt:3: 47.3 is not a multiple of the step 0.25"
//   "starts.txt:5: the crossing 47.5 9 is given on line 2 already"
bool starts_from_points(const point_list& list, const graticule_step& step,
                        const std::string& name, std::vector<start_crossing>& starts,
                        std::vector<std::string>& errors);

}  // namespace velorin::gridfind
