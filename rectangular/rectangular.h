// Entry functions of the rectangular calibrators. Each runs its whole
// dialogue once (banner, calibration entry, fit, test loops, output file)
// and returns status_done, or status_failed after the failure message when
// a system has no solution or the model holds a value that is not finite;
// a lost standard input ends the program with status 1 from inside the
// entry routines.
#pragma once

// rectcal: the affine model from the three corners bottom-left,
// bottom-right and top-left of a latitude/longitude rectangle.
int rectcal_dialogue();

// rectfree: the affine model from three freely chosen points.
int rectfree_dialogue();
