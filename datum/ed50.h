// ED50 to WGS84 conversion by a multiple-regression polynomial, and the
// converter's dialogue.
//
// The polynomial is the multiple regression equations (MRE) for the
// European Datum 1950 in Western Europe published by the U.S. Defense
// Mapping Agency in DMA TR 8350.2 (1987; EPSG carries them as transformation
// 1052, "From TR8350.2 MRE for onshore western Europe"): shifts in seconds
// of arc as a polynomial in the normalised coordinates U = K (lat - 52) and
// V = K (lon - 10), K = 0.05235988 per degree, with fixed published
// coefficients. The equations were fitted to onshore Western Europe and
// hold from 36 N to 71 N and from 10 W to 30 E; outside that area they are
// an extrapolation of no geodetic meaning, which the converter nonetheless
// computes without a limit.
#pragma once

namespace velorin {

// A geographic position in decimal degrees, latitude positive north,
// longitude positive east.
struct geo_position {
    double latitude;
    double longitude;
};

// Converts an ED50 position to WGS84 with the published regression
// equations in U = (lat - 52) * K and V = (lon - 10) * K, K = 0.05235988 per
// degree, which give the shifts in seconds of arc. Made for Europe around
// 52 N 10 E; any input is transformed, without limits or wrap-around.
//   52, 10 -> 51.999263, 9.998852 (shifts -2.65261" and -4.13447")
void ed50_to_wgs84(const geo_position& ed50, geo_position& wgs84);

// The dialogue of ed50conv: reads ED50 positions and shows the WGS84 ones
// until the exit answer or the end of input. Returns 0.
int ed50conv_dialogue();

}  // namespace velorin
