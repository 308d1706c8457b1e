#include "grid.h"

#include "angle.h"
#include "biquad.h"
#include "block.h"
#include "block_format.h"
#include "polynomial_state.h"

namespace velorin::polynomial {

namespace {

// Fits one vector with biquad_fit and appends it under its key.
bool fit_and_append(const char* key, grid_lines lines, const double* t, const double* value,
                    const double* s, double* vector)
{
    if (biquad_fit(lines, t, value, s, vector) != 0)
        return false;
    block_append_vector(key, vector, biquad_terms);
    return true;
}

}  // namespace

const calibrated_model biquad_model = {
    biquad_pixel_x, biquad_pixel_y, biquad_longitude, biquad_latitude,
    C_X,            C_Y,            C_Long,           C_Lat,
    biquad_terms,
};

void fill_regular_grid(double* by_column, const double* column_values, double* by_row,
                       const double* row_values)
{
    for (int r = 0; r < grid_line_points; ++r) {
        for (int c = 0; c < grid_line_points; ++c) {
            by_column[grid_line_points * r + c] = column_values[c];
            by_row[grid_line_points * r + c] = row_values[r];
        }
    }
}

bool fit_geo_to_pixel()
{
    return fit_and_append(key_c_x, grid_lines::rows, grid_lon, grid_x, grid_lat, C_X)
           && fit_and_append(key_c_y, grid_lines::columns, grid_lat, grid_y, grid_lon, C_Y);
}

bool fit_pixel_to_geo()
{
    return fit_and_append(key_c_long, grid_lines::rows, grid_x, grid_lon, grid_y, C_Long)
           && fit_and_append(key_c_lat, grid_lines::columns, grid_y, grid_lat, grid_x, C_Lat);
}

double grid_edge_angle()
{
    double lean = (grid_x[grid_top_left] - grid_x[grid_bottom_left])
                  / (grid_y[grid_bottom_left] - grid_y[grid_top_left]);
    return angle_from_tangent(lean) + grid_lon[grid_bottom_left];
}

}  // namespace velorin::polynomial
