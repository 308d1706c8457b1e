#include "affine_calibration.h"

#include "affine.h"
#include "block.h"
#include "block_format.h"
#include "rectangular_state.h"

namespace velorin::rectangular {

const calibrated_model affine_model = {
    affine_pixel_x, affine_pixel_y, affine_longitude, affine_latitude,
    C_X,            C_Y,            C_Long,           C_Lat,
    affine_terms,
};

int finish_affine_calibration(bool fitted)
{
    if (fitted) {
        block_begin(rectangular_result, rectangular_result_size);
        block_append_vector(key_c_x, C_X, affine_terms);
        block_append_vector(key_c_y, C_Y, affine_terms);
        affine_invert();
        block_append_vector(key_c_long, C_Long, affine_terms);
        block_append_vector(key_c_lat, C_Lat, affine_terms);
        block_append_a(A);
    }
    return finish_calibration(fitted, affine_model, A, position_closing::standard);
}

}  // namespace velorin::rectangular
