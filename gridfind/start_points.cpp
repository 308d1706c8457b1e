/*
 * Converts each point of a point list to a graticule node by dividing its latitude and longitude
 * by the step and rounding. Points farther than node_tolerance from a multiple of the step, and
 * points repeating an accepted node, add one message each and are skipped. All bad points of a
 * list are therefore reported in one pass. The result is true only when errors is empty at the
 * end.
 */
#include "start_points.h"

#include <cmath>

#include "output.h"

namespace velorin::gridfind {

bool starts_from_points(const point_list& list, const graticule_step& step,
                        const std::string& name, std::vector<start_crossing>& starts,
                        std::vector<std::string>& errors)
{
    starts.clear();
    std::vector<long> lines;
    for (const point_reading& p : list.points) {
        std::string where = name + ":" + std::to_string(p.line) + ": ";
        // Example with step 0.25 and latitude 47.3: 47.3 / 0.25 = 189.2 rounds to 189, and 189 *
        // 0.25 = 47.25 lies 0.05 away, far over node_tolerance, so the point is refused.
        double row = std::round(p.lat / step.lat), col = std::round(p.lon / step.lon);
        if (std::fabs(row * step.lat - p.lat) > node_tolerance) {
            errors.push_back(where + "latitude " + degrees_text(p.lat) +
                             " is not a multiple of the step " + degrees_text(step.lat));
            continue;
        }
        if (std::fabs(col * step.lon - p.lon) > node_tolerance) {
            errors.push_back(where + "longitude " + degrees_text(p.lon) +
                             " is not a multiple of the step " + degrees_text(step.lon));
            continue;
        }
        node n{static_cast<long>(row), static_cast<long>(col)};
        bool repeated = false;
        // lines runs parallel to starts, so index i gives the file line of the accepted point at
        // that node. A third copy still names the first line.
        for (std::size_t i = 0; i < starts.size(); ++i)
            if (starts[i].at == n) {
                errors.push_back(where + "the crossing " + degrees_text(p.lat) + " " +
                                 degrees_text(p.lon) + " is given on line " +
                                 std::to_string(lines[i]) + " already");
                repeated = true;
                break;
            }
        if (repeated)
            continue;
        starts.push_back({n, p.x, p.y});
        lines.push_back(p.line);
    }
    return errors.empty();
}

}  // namespace velorin::gridfind
