#include "biquad.h"

#include <cmath>

#include "evaluation.h"
#include "pixel.h"
#include "polynomial_state.h"
#include "solver.h"
#include "vector_roles.h"

namespace velorin::polynomial {

namespace {

// Unknowns of each fit system: a quadratic has three coefficients.
constexpr int quadratic_unknowns = 3;
// Column of the right-hand side in a fit system.
constexpr int right_hand_side = quadratic_unknowns;

// Grid point at position q (0, 1, 2) along line l: rows run left to right,
// columns bottom to top.
int point_of_line(grid_lines lines, int l, int q)
{
    return lines == grid_lines::rows ? grid_line_points * l + q : l + grid_line_points * q;
}

// Fills the coefficients of one row of a fit system with 1, w, w^2.
void fill_quadratic_row(matrix_row& row, double w)
{
    row[0] = 1.0;
    row[1] = w;
    row[2] = w * w;
}

}  // namespace

// biquad_value (evaluation.h) fixes the order of the operations, and the
// model's table (vector_roles.h) which variable is u and which v.

int32_t biquad_pixel_x(double latitude, double longitude)
{
    return round_to_pixel(value_at_position(C_X, biquad_terms, coefficient_vector::c_x, latitude, longitude));
}

int32_t biquad_pixel_y(double latitude, double longitude)
{
    return round_to_pixel(value_at_position(C_Y, biquad_terms, coefficient_vector::c_y, latitude, longitude));
}

double biquad_longitude(double x, double y)
{
    return value_at_pixel(C_Long, biquad_terms, coefficient_vector::c_long, x, y);
}

double biquad_latitude(double x, double y)
{
    return value_at_pixel(C_Lat, biquad_terms, coefficient_vector::c_lat, x, y);
}

int biquad_fit(grid_lines lines, const double* t, const double* value, const double* s,
               double* vector)
{
    // Stage 1: a quadratic in t along each line; its unknowns become the
    // right-hand sides of row l of the three stage-2 systems.
    for (int l = 0; l < grid_line_points; ++l) {
        for (int q = 0; q < grid_line_points; ++q) {
            int p = point_of_line(lines, l, q);
            fill_quadratic_row(biquad_line_matrix[q], t[p]);
            biquad_line_matrix[q][right_hand_side] = value[p];
        }
        if (solve_system(biquad_line_matrix, quadratic_unknowns) != 0)
            return 1;
        for (int k = 0; k < grid_line_points; ++k)
            biquad_term_matrix[k][l][right_hand_side] = solution[k];
    }
    // Stage 2: each stage-1 unknown k as a quadratic in s, s taken at the
    // first point of each line.
    for (int k = 0; k < grid_line_points; ++k) {
        for (int l = 0; l < grid_line_points; ++l)
            fill_quadratic_row(biquad_term_matrix[k][l], s[point_of_line(lines, l, 0)]);
        if (solve_system(biquad_term_matrix[k], quadratic_unknowns) != 0)
            return 1;
        for (int j = 0; j < grid_line_points; ++j)
            vector[grid_line_points * k + j] = solution[j];
    }
    return 0;
}

void halve_step(double& step)
{
    if (step > smallest_halved_step)
        step = step / 2.0;
}

namespace {

// A model value as the step search sees it: at the first and the second
// unknown, in the search's order.
using model_value = double (*)(double first, double second);

// What one step search inverts, and its constants (see biquad.h).
struct step_search {
    model_value first_value;   // grows with the first unknown
    model_value second_value;  // falls as the second unknown grows
    double start_step;         // for both unknowns, in their unit
    double tolerance;          // for both values, in their unit
};

// The step search of biquad.h: moves first by the error of first_value,
// then second by the error of second_value, until both lie within the
// tolerance or search_iterations have passed.
search_status run_step_search(const step_search& search, double first_target,
                              double second_target, double& first, double& second)
{
    double first_step = search.start_step;
    double second_step = search.start_step;
    for (int iteration = 0; iteration < search_iterations; ++iteration) {
        double first_now = search.first_value(first, second);
        double second_now = search.second_value(first, second);

        // The first unknown by the error of the first value, which grows
        // with it.
        if (first_now < first_target) {
            double moved = first + first_step;
            first_now = search.first_value(moved, second);
            if (first_now > first_target)
                halve_step(first_step);
            first = moved;
        } else if (first_now > first_target) {
            double moved = first - first_step;
            first_now = search.first_value(moved, second);
            if (first_now < first_target)
                halve_step(first_step);
            first = moved;
        }

        // The second unknown by the error of the second value, which falls
        // as it grows, at the moved first unknown.
        if (second_now > second_target) {
            double moved = second + second_step;
            second_now = search.second_value(first, moved);
            if (second_now < second_target)
                halve_step(second_step);
            second = moved;
        } else if (second_now < second_target) {
            double moved = second - second_step;
            second_now = search.second_value(first, moved);
            if (second_now > second_target)
                halve_step(second_step);
            second = moved;
        }

        if (std::fabs(first_target - first_now) <= search.tolerance
            && std::fabs(second_target - second_now) <= search.tolerance)
            return search_status::found;
    }
    return search_status::not_found;
}

// The position search: longitude first (X grows with it), then latitude
// (Y falls as it grows).
double pixel_x_at(double longitude, double latitude)
{
    return biquad_pixel_x(latitude, longitude);
}

double pixel_y_at(double longitude, double latitude)
{
    return biquad_pixel_y(latitude, longitude);
}

constexpr double position_search_start_step_degrees = 0.1;
// Pixels are whole numbers: within 0.5 of a whole target means equal to it.
constexpr double position_search_tolerance_pixels = 0.5;
constexpr step_search position_search = {pixel_x_at, pixel_y_at,
                                         position_search_start_step_degrees,
                                         position_search_tolerance_pixels};

// The pixel search: X first (longitude grows with it), then Y (latitude
// falls as it grows).
constexpr double pixel_search_start_step_pixels = 4.0;
constexpr double pixel_search_tolerance_degrees = 0.00005;
constexpr step_search pixel_search = {biquad_longitude, biquad_latitude,
                                      pixel_search_start_step_pixels,
                                      pixel_search_tolerance_degrees};

}  // namespace

search_status biquad_search_position(double target_x, double target_y, double& latitude,
                                     double& longitude)
{
    return run_step_search(position_search, target_x, target_y, longitude, latitude);
}

search_status biquad_search_pixel(double target_latitude, double target_longitude, double& x,
                                  double& y)
{
    return run_step_search(pixel_search, target_longitude, target_latitude, x, y);
}

}  // namespace velorin::polynomial
