#include "usable_area.h"

#include <cmath>

#include "pixel.h"

namespace velorin::tooling {

namespace {

// Block X (or Y) of sample i of area_samples across a side of size pixels:
// -0.5 .. size - 0.5, the image's edges.
double sample_at(int size, int i)
{
    return -pixel_centre_offset + size * (i / (area_samples - 1.0));
}

// Least span of the pixels that C_X and C_Y give, as a part of the image's.
constexpr double least_pixel_span = 1e-3;

}  // namespace

geo_box image_geo_box(const calibration& c, int width, int height)
{
    constexpr double widest_latitude = 4 * largest_latitude;     // twice the globe, degrees
    constexpr double widest_longitude = 4 * largest_longitude;  // twice round it, degrees
    geo_box box;
    box.lat_min = box.lon_min = INFINITY;
    box.lat_max = box.lon_max = -INFINITY;
    bool any_on_globe = false;
    for (int i = 0; i < area_samples; ++i) {
        double y = sample_at(height, i);
        for (int j = 0; j < area_samples; ++j) {
            double x = sample_at(width, j);
            double lat = model_latitude(c, x, y), lon = model_longitude(c, x, y);
            if (!std::isfinite(lat) || !std::isfinite(lon)) {
                box = geo_box{};
                box.fault = area_fault::not_finite;
                return box;
            }
            box.lat_min = std::fmin(box.lat_min, lat);
            box.lat_max = std::fmax(box.lat_max, lat);
            box.lon_min = std::fmin(box.lon_min, lon);
            box.lon_max = std::fmax(box.lon_max, lon);
            any_on_globe = any_on_globe || (std::fabs(lat) <= largest_latitude &&
                                            std::fabs(lon) <= largest_longitude);
        }
    }
    if (box.lat_max - box.lat_min > widest_latitude ||
        box.lon_max - box.lon_min > widest_longitude)
        box.fault = area_fault::too_wide;
    else if (!any_on_globe)
        box.fault = area_fault::off_the_globe;
    box.lat_min = std::fmax(box.lat_min, -largest_latitude);
    box.lat_max = std::fmin(box.lat_max, largest_latitude);
    box.lon_min = std::fmax(box.lon_min, -largest_longitude);
    box.lon_max = std::fmin(box.lon_max, largest_longitude);
    if (box.fault == area_fault::no_extent &&
        box.lat_max - box.lat_min >= least_span && box.lon_max - box.lon_min >= least_span)
        box.fault = area_fault::none;
    box.ok = box.fault == area_fault::none;
    return box;
}

area_fault geo_to_pixel_fault(const calibration& c, int width, int height)
{
    double x_min = INFINITY, x_max = -INFINITY, y_min = INFINITY, y_max = -INFINITY;
    bool any_near = false;
    for (int i = 0; i < area_samples; ++i) {
        double y = sample_at(height, i);
        for (int j = 0; j < area_samples; ++j) {
            double x = sample_at(width, j);
            double lat = model_latitude(c, x, y), lon = model_longitude(c, x, y);
            double back_x = model_pixel_x(c, lat, lon), back_y = model_pixel_y(c, lat, lon);
            if (!std::isfinite(back_x) || !std::isfinite(back_y))
                return area_fault::pixels_not_finite;
            x_min = std::fmin(x_min, back_x);
            x_max = std::fmax(x_max, back_x);
            y_min = std::fmin(y_min, back_y);
            y_max = std::fmax(y_max, back_y);
            any_near = any_near ||
                       (back_x >= -pixel_centre_offset - width &&
                        back_x <= 2.0 * width - pixel_centre_offset &&
                        back_y >= -pixel_centre_offset - height &&
                        back_y <= 2.0 * height - pixel_centre_offset);
        }
    }
    if (!any_near)
        return area_fault::pixels_off_the_map;
    if (!(x_max - x_min > least_pixel_span * width && y_max - y_min > least_pixel_span * height))
        return area_fault::pixels_no_extent;
    return area_fault::none;
}

std::string area_fault_text(area_fault fault)
{
    switch (fault) {
    case area_fault::none:
        break;
    case area_fault::not_finite:
        return "C_Long and C_Lat give positions over the image that are not finite";
    case area_fault::too_wide:
        return "C_Long and C_Lat spread the image over more than twice the globe";
    case area_fault::off_the_globe:
        return "C_Long and C_Lat put the whole image outside latitude -90..90 and longitude "
               "-180..180";
    case area_fault::no_extent:
        return "C_Long and C_Lat give the image no extent in latitude or longitude";
    case area_fault::pixels_not_finite:
        return "C_X and C_Y give pixels over the image that are not finite";
    case area_fault::pixels_off_the_map:
        return "C_X and C_Y take no position of the image back near the image";
    case area_fault::pixels_no_extent:
        return "C_X and C_Y shrink the image to a thousandth of its size or less";
    }
    return "";
}

std::string no_usable_area_message(const std::string& block_path, area_fault fault)
{
    return block_path + ": no usable area: " + area_fault_text(fault);
}

}  // namespace velorin::tooling
