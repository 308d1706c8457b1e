#include "calibration.h"

#include <cmath>

double model_pixel_x(const calibration& c, double lat, double lon)
{
    if (c.terms == affine_terms)
        return affine_value(c.c_x, lon, lat);
    return biquad_value(c.c_x, lat, lon);
}

double model_pixel_y(const calibration& c, double lat, double lon)
{
    if (c.terms == affine_terms)
        return affine_value(c.c_y, lat, lon);
    return biquad_value(c.c_y, lon, lat);
}

double model_longitude(const calibration& c, double x, double y)
{
    if (c.terms == affine_terms)
        return affine_value(c.c_long, x, y);
    return biquad_value(c.c_long, y, x);
}

double model_latitude(const calibration& c, double x, double y)
{
    if (c.terms == affine_terms)
        return affine_value(c.c_lat, y, x);
    return biquad_value(c.c_lat, x, y);
}

double round_trip_distance(const calibration& c, double x, double y)
{
    double lat = model_latitude(c, x, y);
    double lon = model_longitude(c, x, y);
    return std::hypot(model_pixel_x(c, lat, lon) - x, model_pixel_y(c, lat, lon) - y);
}
