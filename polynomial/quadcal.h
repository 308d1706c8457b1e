// The quadrant calibrator: biquadratic coefficients for a quadrant-type map,
// from a 3 x 3 pixel grid whose nine positions the user reads off the map.
#pragma once

namespace velorin::polynomial {

// The whole dialogue of quadcal: banner, pixel grid and coordinate entry,
// the fits of C_Long and C_Lat, the regular geographic grid and the
// searched pixels of its nodes, the fits of C_X and C_Y, the angle A, the
// test loops and the output file. Returns status_done, or status_failed
// after the failure message when a fit or a search fails or the model holds
// a value that is not finite.
int quadcal_dialogue();

}  // namespace velorin::polynomial
