// The rectangular calibrator with freely selected calibration points: the
// affine model from three points anywhere on the map.
#pragma once

namespace velorin::rectangular {

// The whole dialogue of rectfree: banner, entry of the three points, the
// fit of C_X and C_Y, the block with the angle A from C_X, the test loops
// and the output file. Returns status_done, or status_failed after the
// failure message when a system has no solution or the model holds a value
// that is not finite; a lost standard input ends the program with status 1
// from inside the entry routines.
int rectfree_dialogue();

}  // namespace velorin::rectangular
