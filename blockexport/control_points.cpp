/*
 * Places the control points of each side at sine-spaced positions and evaluates the calibration's
 * longitude and latitude model at every crossing of those positions, converting each GDAL pixel
 * and line to model coordinates by subtracting the pixel-centre offset.
 */
#include "control_points.h"

#include "pixel.h"
#include "portable_math.h"

namespace velorin {

namespace {

constexpr double half_pi = 1.57079632679489661923;  // radians

}  // namespace

std::vector<double> side_positions(int size, int per_side)
{
    std::vector<double> positions;
    double half = size / 2.0, last = per_side - 1.0;
    for (int k = 0; k < per_side; ++k)
        positions.push_back(half + half * tooling::sine(half_pi * ((2 * k - (per_side - 1)) / last)));
    return positions;
}

std::vector<ground_control_point> sample_control_points(const calibration& c, int width,
                                                        int height, int per_side)
{
    std::vector<double> across = side_positions(width, per_side);
    std::vector<double> down = side_positions(height, per_side);
    std::vector<ground_control_point> points;
    points.reserve(across.size() * down.size());
    for (double line : down) {
        for (double pixel : across) {
            ground_control_point p;
            p.pixel = pixel;
            p.line = line;
            double x = pixel - pixel_centre_offset, y = line - pixel_centre_offset;
            p.longitude = model_longitude(c, x, y);
            p.latitude = model_latitude(c, x, y);
            points.push_back(p);
        }
    }
    return points;
}

}  // namespace velorin
