// The point files of the QGIS Georeferencer (.points): an optional "#CRS:"
// line, a header naming the columns, one row per point.
#pragma once

#include <string_view>
#include <vector>

#include "point_list.h"
#include "point_text.h"

namespace velorin {

// Whether the lines are a QGIS point file: the first line that is not
// blank starts with "#CRS:", or the first line that is neither blank nor a
// comment has a comma-separated field "mapX".
bool looks_like_qgis(const std::vector<std::string_view>& lines);

// Reads the points of a QGIS point file into list (see read_point_list for
// the form and the pixel convention); every bad line goes to log. Returns
// log.finish().
bool read_qgis_list(const std::vector<std::string_view>& lines, point_list& list,
                    point_text::error_log& log);

}  // namespace velorin
