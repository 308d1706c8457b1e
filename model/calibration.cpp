#include "calibration.h"

#include <cmath>

#include "vector_roles.h"

namespace velorin {

double model_pixel_x(const calibration& c, double lat, double lon)
{
    return value_at_position(c.c_x, c.terms, coefficient_vector::c_x, lat, lon);
}

double model_pixel_y(const calibration& c, double lat, double lon)
{
    return value_at_position(c.c_y, c.terms, coefficient_vector::c_y, lat, lon);
}

double model_longitude(const calibration& c, double x, double y)
{
    return value_at_pixel(c.c_long, c.terms, coefficient_vector::c_long, x, y);
}

double model_latitude(const calibration& c, double x, double y)
{
    return value_at_pixel(c.c_lat, c.terms, coefficient_vector::c_lat, x, y);
}

double round_trip_distance(const calibration& c, double x, double y)
{
    double lat = model_latitude(c, x, y);
    double lon = model_longitude(c, x, y);
    return std::hypot(model_pixel_x(c, lat, lon) - x, model_pixel_y(c, lat, lon) - y);
}

}  // namespace velorin
