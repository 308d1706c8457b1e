// What rectcal and rectfree share once their fit is done: the block of the
// affine model and the end of the dialogue.
#pragma once

#include "frame.h"

namespace velorin::rectangular {

// The affine model of rectangular_state.h as the end of the dialogue takes
// it (finish_calibration).
extern const calibrated_model affine_model;

// The rest of a rectangular calibration, from the fit of C_X and C_Y and
// the angle A as they stand. When fitted: the block, in this order, C_X and
// C_Y, then C_Long and C_Lat derived by affine_invert, then the A line;
// then the end of the dialogue (finish_calibration, standard position
// form). Returns the dialogue's status.
int finish_affine_calibration(bool fitted);

}  // namespace velorin::rectangular
