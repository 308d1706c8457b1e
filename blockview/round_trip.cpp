/*
 * Samples a calibration's round-trip distance on at most 100 by 100 cells and sorts each distance
 * into a shading class. Sampling also keeps the largest finite distance and whether any distance
 * was not finite, both for the legend.
 */
#include "round_trip.h"

#include <algorithm>
#include <cmath>

#include "calibration.h"
#include "pixel.h"

namespace velorin {

round_trip_grid sample_round_trip(const calibration& c, int width, int height)
{
    round_trip_grid grid;
    // Width and height must be positive; a narrow image gets one cell per pixel, e.g. width 40
    // gives 40 columns of width 1.
    grid.columns = std::min(round_trip_cells, width);
    grid.rows = std::min(round_trip_cells, height);
    grid.cell_width = static_cast<double>(width) / grid.columns;
    grid.cell_height = static_cast<double>(height) / grid.rows;
    grid.distance.resize(static_cast<std::size_t>(grid.columns) * grid.rows);
    for (int row = 0; row < grid.rows; ++row) {
        // Block pixel of the cell centre: the image starts half a pixel
        // before the first pixel's centre.
        double y = (row + 0.5) * grid.cell_height - pixel_centre_offset;
        for (int column = 0; column < grid.columns; ++column) {
            double x = (column + 0.5) * grid.cell_width - pixel_centre_offset;
            double d = round_trip_distance(c, x, y);
            grid.distance[static_cast<std::size_t>(row) * grid.columns + column] = d;
            if (std::isfinite(d))
                grid.largest = std::max(grid.largest, d);
            else
                grid.any_not_finite = true;
        }
    }
    return grid;
}

int round_trip_class(double distance)
{
    int k = 0;
    // Walks the bounds upward, e.g. 3 passes 0.5, 1 and 2 and stops at 5, giving 3. NaN fails
    // every comparison and stops at 0, hence the check below.
    while (k < round_trip_classes - 1 && distance >= round_trip_bounds[k])
        ++k;
    if (std::isnan(distance))
        return round_trip_classes - 1;
    return k;
}

}  // namespace velorin
