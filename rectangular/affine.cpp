#include "affine.h"

#include "evaluation.h"
#include "pixel.h"
#include "rectangular_state.h"
#include "vector_roles.h"

namespace velorin::rectangular {

// Which variable each vector takes first is the model's table (vector_roles.h).

int32_t affine_pixel_x(double lat, double lon)
{
    return round_to_pixel(value_at_position(C_X, affine_terms, coefficient_vector::c_x, lat, lon));
}

int32_t affine_pixel_y(double lat, double lon)
{
    return round_to_pixel(value_at_position(C_Y, affine_terms, coefficient_vector::c_y, lat, lon));
}

double affine_longitude(double x, double y)
{
    return value_at_pixel(C_Long, affine_terms, coefficient_vector::c_long, x, y);
}

double affine_latitude(double x, double y)
{
    return value_at_pixel(C_Lat, affine_terms, coefficient_vector::c_lat, x, y);
}

void affine_invert()
{
    const double cx0 = C_X[0], cx1 = C_X[1], cx2 = C_X[2];
    const double cy0 = C_Y[0], cy1 = C_Y[1], cy2 = C_Y[2];

    if (cx2 == 0.0) {  // pixel X does not depend on latitude
        C_Long[0] = -cx0 / cx1;
        C_Long[1] = 1.0 / cx1;
        C_Long[2] = 0.0;
    } else {
        const double d = cx1 / cx2 - cy2 / cy1;
        C_Long[0] = (cy0 / cy1 - cx0 / cx2) / d;
        C_Long[1] = (1.0 / cx2) / d;
        C_Long[2] = (-1.0 / cy1) / d;
    }

    if (cy2 == 0.0) {  // pixel Y does not depend on longitude
        C_Lat[0] = -cy0 / cy1;
        C_Lat[1] = 1.0 / cy1;
        C_Lat[2] = 0.0;
    } else {
        const double d = cx2 / cx1 - cy1 / cy2;
        C_Lat[0] = (cy0 / cy2 - cx0 / cx1) / d;
        C_Lat[1] = (-1.0 / cy2) / d;
        C_Lat[2] = (1.0 / cx1) / d;
    }
}

}  // namespace velorin::rectangular
