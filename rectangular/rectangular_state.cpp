#include "rectangular_state.h"

namespace velorin::rectangular {

double C_X[affine_terms];
double C_Y[affine_terms];
double C_Long[affine_terms];
double C_Lat[affine_terms];

double point_lat[calibration_points];
double point_lon[calibration_points];
double point_x[calibration_points];
double point_y[calibration_points];

double A;

char rectangular_result[rectangular_result_size];

}  // namespace velorin::rectangular
