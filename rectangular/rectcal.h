// The rectangular calibrator with standard calibration points: the affine
// model from the corners bottom-left, bottom-right and top-left of a
// latitude/longitude rectangle.
#pragma once

namespace velorin::rectangular {

// The whole dialogue of rectcal: banner, rectangle and corner entry, the
// fit of C_X and C_Y, the angle A of the left edge, the block, the test
// loops and the output file. Returns status_done, or status_failed after
// the failure message when a system has no solution or the model holds a
// value that is not finite; a lost standard input ends the program with
// status 1 from inside the entry routines.
int rectcal_dialogue();

}  // namespace velorin::rectangular
