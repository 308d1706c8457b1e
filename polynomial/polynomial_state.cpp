#include "polynomial_state.h"

namespace velorin::polynomial {

double C_X[biquad_terms];
double C_Y[biquad_terms];
double C_Long[biquad_terms];
double C_Lat[biquad_terms];

double grid_lat[grid_points];
double grid_lon[grid_points];
double grid_x[grid_points];
double grid_y[grid_points];

double A;

matrix_row biquad_line_matrix[grid_line_points];
matrix_row biquad_term_matrix[grid_line_points][grid_line_points];

char polynomial_result[polynomial_result_size];

}  // namespace velorin::polynomial
